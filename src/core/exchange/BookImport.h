#pragma once

#include "BookCsv.h"
#include "CellValues.h"
#include "Csv.h"
#include "DuplicateBooks.h"
#include "ImportSources.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class Connection;

// "Books from CSV": a file of books, one per row under a header row, read into the open
// catalogue. The columns are matched to the book's fields by their names (letter case, blanks
// and punctuation aside, and the usual other names such as "Author", "Year" or "Purchase
// Price"); the caller may correct that mapping. Every row is checked before anything is
// written; rows that cannot be stored are refused with their line and reason, and a book the
// catalogue holds already (same title, publisher and year) is a duplicate, skipped unless the
// caller asks for it. Authors, topics and publishers are found by name, without regard to
// letter case, or created. The writing is one transaction: nothing or everything.
namespace BookImport {

using Column = BookCsv::Column;
// What each column of the file holds (by position); none for a column that is not read.
using Mapping = QList<std::optional<Column>>;

// How the file writes what its cells hold, told from the file: its separator, and the program
// that wrote it (ImportSources) with the columns that give more authors, topics or notes.
struct Conventions
{
    CellValues::Decimal decimal = CellValues::Decimal::Point; // for "1,250"
    ImportSources::Origin origin = ImportSources::Origin::Spreadsheet;
    QList<int> moreAuthors; // the columns, by position
    QList<int> moreTopics;
    QList<int> moreNotes;
    // The column whose "to-read" marks a book wanted rather than owned (Goodreads' exclusive
    // shelf); -1 when none does.
    int wantedShelf = -1;
    int publication = -1; // the column of a publication line, if any
    QStringList header;   // the names of those columns
};
// A file separated by semicolons comes from a spreadsheet whose decimal sign is the comma; the
// program is told by the header unless given.
Conventions conventionsOf(QChar separator, const QStringList& header = {},
                          std::optional<ImportSources::Origin> origin = std::nullopt);

struct Source
{
    QStringList header;
    QList<Csv::Record> rows; // the data rows, blank lines left out
    QStringList warnings;    // what the reading noticed: "line 12: the byte 0xE9 is not UTF-8; ..."
    Conventions conventions;
};

// Reads a file (UTF-8, UTF-16, Windows-1252 from older programs or another code page, as
// Csv::EncodingGuess tells;
// comma, semicolon or tab separated).
// Returns false with the reason when it cannot be read or holds no header row.
bool readFile(const QString& path, Source* source, QString* error);
bool readText(const QString& text, Source* source, QString* error);

// The fields a column can be taken as: every column of "Books as CSV" except BookID, which
// the catalogue gives its books itself.
QList<Column> importableColumns(const BookFields::Table& fields = BookFields::builtIn());
// A column name without letter case, blanks or punctuation: "Purchase Price" -> "purchaseprice".
QString normalised(const QString& name);
// The field a header name stands for, if any.
std::optional<Column> columnForName(const QString& name,
                                    const BookFields::Table& fields = BookFields::builtIn());
// Each header name's field, as the program that wrote the file names them (originOf) or else by
// the usual names; a field claimed by an earlier column is not taken twice.
Mapping guessMapping(const QStringList& header, const BookFields::Table& fields = BookFields::builtIn());
Mapping guessMapping(const QStringList& header, const BookFields::Table& fields,
                     ImportSources::Origin origin);
// Makes source column `index` hold `column`; a column that held that field before holds none.
void assign(Mapping& mapping, int index, std::optional<Column> column);
// Why the mapping cannot be imported ("No column holds the title."), empty when it can.
QString mappingProblem(const Mapping& mapping);

enum class Duplicate
{
    None,
    InCatalogue, // the catalogue holds a book of the same title, publisher and year
    InFile       // an earlier row of the file is the same book
};

// What tells a duplicate: the ISBN first, then the title and an author (letter case, accents,
// articles and punctuation aside), then the title, publisher and year (DuplicateBooks).
using DuplicateMatch = DuplicateBooks::Match;
using DuplicateBooks::comparableTitle;

// What becomes of a row that is a book the catalogue or the file holds already.
enum class DuplicateChoice : quint8
{
    Skip,
    ImportAnyway,
    FillEmptyFields // the catalogue's book is given the row's values for the fields it lacks
};

struct Row
{
    int line = 0;
    BookCsv::Book book;       // as it will be stored
    QString authorsAsWritten; // the authors' cells as the file has them ("Gabriel García Márquez")
    QStringList reasons;      // why it cannot be stored; empty when it can
    Duplicate duplicate = Duplicate::None;
    int sameAsLine = 0;       // for a duplicate within the file: the earlier row's line
    qlonglong sameAsBook = 0; // for a duplicate in the catalogue: its book
    DuplicateMatch matchedBy = DuplicateMatch::TitlePublisherYear;
    bool wanted = false; // on the file's "to-read" shelf: a book wanted, not owned

    bool isRefused() const { return !reasons.isEmpty(); }
    bool isDuplicate() const { return !isRefused() && duplicate != Duplicate::None; }
    // Only a book of the catalogue has fields to fill in.
    bool canFill() const { return isDuplicate() && duplicate == Duplicate::InCatalogue && sameAsBook > 0; }
};

// One data row as it would be stored, or the reasons it cannot be.
Row parseRow(const Csv::Record& record, const Mapping& mapping, qsizetype headerSize,
             const BookFields::Table& fields = BookFields::builtIn(), const Conventions& conventions = {});

struct Problem
{
    int line;
    QString reason;
};

struct Plan
{
    QList<Row> rows;
    int refused() const;
    int duplicates() const;
    // The refused rows and the duplicates, in line order, one reason each.
    QList<Problem> problems() const;
};

// Checks every row of the source against the mapping and the catalogue's books, the
// catalogue's own fields included. Throws DbError.
Plan plan(const Connection& catalogue, const Source& source, const Mapping& mapping);

struct Options
{
    // Every duplicate without a choice of its own below is imported as well.
    bool importDuplicates = false;
    // Every duplicate of a catalogue's book without a choice of its own fills in the empty
    // fields of that book, instead of making a second book.
    bool fillEmptyFields = false;
    // Each duplicate's own choice, by its line.
    QHash<int, DuplicateChoice> choices;
    // The rows on a "to-read" shelf (Row::wanted) go into the wish list, not the catalogue's
    // books; a wish of the same title and author already listed is not listed twice.
    bool wantedIntoWishList = false;
    // Told how many of the rows to write are written; returning false cancels (nothing is kept).
    std::function<bool(int done, int total)> progress;

    // What becomes of `row`, a duplicate: its own choice, else the one for every duplicate; a
    // fill where there is no catalogue's book to fill skips the row.
    DuplicateChoice choiceFor(const Row& row) const;
};

struct Result
{
    int imported = 0;
    int duplicatesSkipped = 0;
    int refused = 0;
    int authorsCreated = 0;
    int topicsCreated = 0;
    int publishersCreated = 0;
    int booksFilledIn = 0; // books of the catalogue whose empty fields were filled in
    int wishesAdded = 0;   // rows on a "to-read" shelf put into the wish list
    int wishesListed = 0;  // such rows whose wish was in the list already
    bool cancelled = false;
};

// What the import does with a row under the options.
enum class RowAction
{
    Refuse,
    Write,
    Skip,
    Fill, // the catalogue's book it duplicates is filled in
    Wish  // into the wish list
};
RowAction actionOf(const Row& row, const Options& options);

// Writes the plan's rows that can be stored, in one transaction; refused rows never. A cancel
// or an error leaves the catalogue as it was (an error throws DbError).
Result run(Connection& catalogue, const Plan& plan, const Options& options = {});

// ---- a file too large to hold ----

// What the check of a file found: its rows, and only those it has something to say of.
struct Checked
{
    int rows = 0;
    QList<Problem> problems; // the refused rows and the duplicates, in line order
    int refused = 0;
    int duplicates = 0;
    QStringList warnings; // as Source::warnings
};

// A file of books imported in two passes over it, for files of any size: the first reads and
// checks every row, keeping only the problems, the keys that find duplicates (for that pass)
// and what becomes of each row; the second reads the file again and writes the rows, one
// at a time. The rows, the checks and the writing are those of plan() and run().
class FileImport final
{
public:
    // Reads the header; false, with the reason, when the file cannot be read or has none.
    bool open(const QString& path, QString* error);
    const QStringList& header() const { return m_header; }
    // How the file is read, told from it when it was opened; may be corrected before check().
    const Conventions& conventions() const { return m_conventions; }
    void setConventions(const Conventions& conventions) { m_conventions = conventions; }
    // The first pass. False, with the reason, when the file cannot be read to its end.
    // Throws DbError.
    bool check(const Connection& catalogue, const Mapping& mapping, Checked* checked, QString* error);
    // The second pass: the rows checked that can be stored, in one transaction. Throws DbError,
    // writing nothing, when the file is no longer the one checked.
    Result run(Connection& catalogue, const Options& options = {});

private:
    enum class Fate : quint8
    {
        Written,
        Refused,
        Duplicate
    };
    // The file's rows after its header, blank lines left out.
    struct Rows
    {
        bool open(const QString& path, QString* error);
        bool next(Csv::Record& record);
        QString error() const { return m_reader ? m_reader->error() : QString(); }
        QStringList warnings() const { return m_text.warnings(); }
        QChar separator() const { return m_reader ? m_reader->separator() : u','; }
        QStringList header;

    private:
        Csv::FileText m_text;
        std::optional<Csv::Reader> m_reader;
    };

    // What the check found a duplicate row to be.
    struct Duplicated
    {
        int line;
        Duplicate duplicate;
        qlonglong book; // Row::sameAsBook
    };
    // The row `index` as the check left it, for what becomes of it: refused or not, what it
    // duplicates, whether it is wanted; its book is read again when it is written.
    Row checkedRow(qsizetype index) const;

    QString m_path;
    QStringList m_header;
    Mapping m_mapping;
    Conventions m_conventions;
    BookFields::Table m_fields;                // the catalogue's, as checked
    std::vector<Fate> m_fates;                 // of each row, in file order
    QHash<qsizetype, Duplicated> m_duplicates; // by the row's index: only the duplicates
    QSet<qsizetype> m_wanted;                  // the rows on a "to-read" shelf
};

// The titles of the catalogue's books `ids` (those duplicates were found to be), "Title (book 42)".
QHash<qlonglong, QString> catalogueBooks(const Connection& catalogue, const QList<qlonglong>& ids);

// "line 4: no title", one line each.
QStringList problemLines(const QList<Problem>& problems);
QStringList problemLines(const Plan& plan);
// "Imported 117 books; 3 duplicates skipped; created 2 authors, 1 topic and no publisher."
QString summary(const Result& result);

} // namespace BookImport
