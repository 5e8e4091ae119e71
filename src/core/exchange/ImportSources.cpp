/*
 * Works out from a header row which program wrote a list of books, then answers for that program
 * how its columns and cells are to be read. originOf comes first, and the Origin it gives is
 * passed to the other functions, which keep no state beyond constant tables and patterns built
 * once. Column names are looked up in normalised form, so a caller has to put a header through
 * BookImport::normalised before asking knownColumn or isWantedShelfColumn. Cells with several
 * authors or topics are split by the habits of the origin, as the same comma divides topics in one
 * program and belongs to a topic in another.
 */
#include "ImportSources.h"

#include "BookImport.h"

#include "catalogue/AuthorName.h"

#include <QHash>
#include <QRegularExpression>

namespace ImportSources {
namespace {

using C = BookCsv::Column;

// The column of an added field (ISBN, Series, ...), found by its header so that its place
// after the built-in columns need not be known here.
C addedColumn(const char* header)
{
    // The header must match BookCsv's spelling exactly, letter case included: indexOf gives -1 for
    // a text it does not find, and the cast would carry that on as a column.
    return C(BookCsv::header().indexOf(QLatin1String(header)));
}

using Table = QHash<QString, Known>;

// The first call builds all four tables whatever the origin, as control passes each static before
// the switch; later calls only pick one. The reference stays valid for the rest of the run.
const Table& tableOf(Origin origin)
{
    // An entry of `none` is not the same as a missing entry: it says that the name is known and
    // its cells are to be left unread, while a missing name is left to the usual names.
    const auto none = Known{std::nullopt, Extra::None};
    const auto to = [](C column) { return Known{column, Extra::None}; };
    const auto more = [](Extra extra) { return Known{std::nullopt, extra}; };
    // A name that needs no special reading, such as the title, has no entry in any of these
    // tables. Keys must be in normalised form ("authorlf" for "Author l-f"), or the lookup never
    // finds them.
    static const Table goodreads{
        {"bookid", none},
        {"author", none}, // "Author l-f" holds the same name as we keep it
        {"authorlf", to(C::Authors)},
        {"additionalauthors", more(Extra::Authors)},
        {"isbn", none}, // ISBN13 holds the same book's number
        {"isbn13", to(addedColumn("ISBN"))},
        {"myrating", none},
        {"averagerating", none},
        {"binding", to(C::Cover)},
        {"numberofpages", to(C::Pages)},
        {"yearpublished", to(C::Published)},
        {"originalpublicationyear", none},
        {"dateread", none},
        {"dateadded", to(C::Purchased)},
        {"bookshelves", to(C::Topics)},
        {"bookshelveswithpositions", none},
        {"exclusiveshelf", more(Extra::Topics)},
        {"myreview", more(Extra::Notes)},
        {"spoiler", none},
        {"privatenotes", to(C::Notes)},
        {"readcount", none},
        {"ownedcopies", none},
    };
    // Singular and plural spellings stand side by side ("comment" and "comments", "pagecount" and
    // "pages") and lead to the same column.
    static const Table libraryThing{
        {"bookid", none},
        {"sortcharacter", none},
        {"primaryauthor", to(C::Authors)},
        {"primaryauthorrole", none},
        {"secondaryauthor", more(Extra::Authors)},
        {"secondaryauthors", more(Extra::Authors)},
        {"secondaryauthorroles", none},
        {"publication", more(Extra::Publication)}, // the publisher and year where no column gives them
        {"date", to(C::Published)},
        {"review", more(Extra::Notes)},
        {"rating", none},
        {"comment", to(C::Notes)},
        {"comments", to(C::Notes)},
        {"privatecomment", more(Extra::Notes)},
        {"summary", none},
        {"media", to(C::Cover)},
        {"pagecount", to(C::Pages)},
        {"pages", to(C::Pages)},
        {"acquired", to(C::Purchased)},
        {"barcode", none},
        {"bcid", none},
        {"tags", more(Extra::Topics)},
        {"collections", none},
        {"isbn", to(addedColumn("ISBN"))},
        {"isbns", none},
        {"subjects", to(C::Topics)},
        {"fromwhere", to(addedColumn("Acquired From"))},
        {"listprice", none},
        {"purchaseprice", to(C::Price)},
        {"value", none},
        {"workid", none},
        {"entrydate", none},
        {"source", none},
    };
    static const Table tellico{
        {"author", to(C::Authors)},
        {"authors", to(C::Authors)},
        {"binding", to(C::Cover)},
        {"copyrightyear", none},
        {"publicationyear", to(C::Published)},
        {"isbn", to(addedColumn("ISBN"))},
        {"lccn", none},
        {"genre", to(C::Topics)},
        {"genres", to(C::Topics)},
        {"keywords", more(Extra::Topics)},
        {"purchaseprice", to(C::Price)},
        {"purchasedate", to(C::Purchased)},
        {"comments", to(C::Notes)},
        {"seriesnumber", to(addedColumn("Number in Series"))},
        {"rating", none},
        {"read", none},
        {"gift", none},
        {"loaned", none},
        {"frontcover", none},
        {"id", none},
        {"datecreated", none},
        {"datemodified", none},
    };
    // The sort form is read because it has the surname first; "authors" holds the same people, so
    // it is left unread rather than tried under the usual names.
    static const Table calibre{
        {"authorsort", to(C::Authors)}, // "Pratchett, Terry & Gaiman, Neil"
        {"authors", none},
        {"comments", to(C::Notes)},
        {"cover", none}, // the path of a picture
        {"formats", none},
        {"id", none},
        {"identifiers", none},
        {"isbn", to(addedColumn("ISBN"))},
        {"languages", none},
        {"libraryname", none},
        {"pubdate", to(C::Published)},
        {"rating", none},
        {"seriesindex", to(addedColumn("Number in Series"))},
        {"size", none},
        {"tags", to(C::Topics)},
        {"timestamp", none},
        {"titlesort", none},
        {"uuid", none},
        {"ondevice", none},
    };
    // Our own files and plain spreadsheets get this empty table, so knownColumn returns nothing
    // for every name of theirs.
    static const Table nothing;
    switch (origin) {
    case Origin::Goodreads:
        return goodreads;
    case Origin::LibraryThing:
        return libraryThing;
    case Origin::Tellico:
        return tellico;
    case Origin::Calibre:
        return calibre;
    default:
        return nothing;
    }
}

// The wanted names are compared as they stand, so they must be written in normalised form.
bool hasAll(const QSet<QString>& names, std::initializer_list<const char*> wanted)
{
    return std::all_of(wanted.begin(), wanted.end(),
                       [&names](const char* name) { return names.contains(QLatin1String(name)); });
}

} // namespace

// There is no default case, so that a compiler can warn when a new Origin has no name here.
QString nameOf(Origin origin)
{
    switch (origin) {
    case Origin::Tomekeep:
        return QStringLiteral("Tomekeep's own books CSV");
    case Origin::Goodreads:
        return QStringLiteral("Goodreads");
    case Origin::LibraryThing:
        return QStringLiteral("LibraryThing");
    case Origin::Tellico:
        return QStringLiteral("Tellico");
    case Origin::Calibre:
        return QStringLiteral("Calibre");
    case Origin::Spreadsheet:
        break;
    }
    return QStringLiteral("a spreadsheet");
}

// The tests run from the strictest to the loosest and the first match wins. Beyond our own header,
// order and repeats do not matter, since the names are held as a set.
Origin originOf(const QStringList& header)
{
    QSet<QString> names;
    for (const QString& name : header)
        names.insert(BookImport::normalised(name));
    // Only the built-in columns are compared, by exact text and order. Whatever follows them is
    // ignored, so a file with other added columns is still ours; a header shorter than the
    // built-in part can't match.
    const QStringList ours = BookCsv::header().mid(0, BookCsv::ColumnCount);
    if (header.mid(0, ours.size()) == ours)
        return Origin::Tomekeep;
    // One telling name is not enough: a list with "Author l-f" but neither of the other two
    // columns goes on to the later tests.
    if (hasAll(names, {"authorlf", "exclusiveshelf"}) || hasAll(names, {"authorlf", "additionalauthors"}))
        return Origin::Goodreads;
    if (hasAll(names, {"primaryauthor", "sortcharacter"}) ||
        hasAll(names, {"primaryauthor", "secondaryauthor"}))
        return Origin::LibraryThing;
    if (hasAll(names, {"authorsort", "titlesort"}) || hasAll(names, {"authorsort", "uuid"}))
        return Origin::Calibre;
    // "ISBN" and "Binding" alone are common headings, so "LCCN" must join them; without it the
    // file counts as a spreadsheet.
    if (hasAll(names, {"copyrightyear", "binding"}) || hasAll(names, {"isbn", "lccn", "binding"}))
        return Origin::Tellico;
    return Origin::Spreadsheet;
}

// The result has three outcomes: nothing (try the usual names), a Known without a column (skip the
// cells, or use them only as its Extra says), and a Known with a column.
std::optional<Known> knownColumn(Origin origin, const QString& normalisedName)
{
    const Table& table = tableOf(origin);
    if (const auto found = table.constFind(normalisedName); found != table.constEnd())
        return *found;
    return std::nullopt;
}

QList<BookCsv::Author> authorsOf(Origin origin, const QString& text)
{
    // Our own format has its own reader, so neither the turning round of names nor the rule for
    // doubled names below touches it.
    if (origin == Origin::Tomekeep)
        return BookCsv::authorsFrom(text);
    QList<BookCsv::Author> authors;
    for (const AuthorName& name : AuthorName::splitList(text)) {
        // Goodreads writes a one-word name twice in its "l-f" form: "Brom, Brom", "Ryōkan, Ryōkan".
        const bool nameTwice = origin == Origin::Goodreads && name.forenames == name.surname;
        // A name with just one part is kept; only an entry with both parts empty is dropped.
        // "Brom, Brom" from Goodreads becomes surname "Brom" with no forenames.
        if (!name.surname.isEmpty() || !name.forenames.isEmpty())
            authors.append({name.surname, nameTwice ? QString() : name.forenames});
    }
    return authors;
}

// From Goodreads, "Fantasy, fantasy; Art" gives "Fantasy" and "Art"; from a spreadsheet, "Art,
// Modern; Art" gives "Art, Modern" and "Art". `tags` changes nothing for our own files, whose test
// comes first.
QStringList topicsOf(Origin origin, const QString& text, bool tags)
{
    // Static, so that the patterns are not made anew for each cell.
    static const QRegularExpression lists(QStringLiteral("[;|]"));
    static const QRegularExpression commas(QStringLiteral("[;|,]"));
    // Goodreads' shelves, Calibre's and LibraryThing's tags are divided by commas; a spreadsheet
    // may name a topic with a comma in it ("Art, Modern"), and LibraryThing's subjects have
    // them ("Baggins, Frodo (Fictitious character)"), so there only ; and | divide.
    const bool byCommas = tags || origin == Origin::Goodreads || origin == Origin::Calibre;
    // Our own files divide by semicolons alone, split on the character itself: a pattern costs
    // more than the rest of the row's reading.
    const QStringList parts = origin == Origin::Tomekeep
                                  ? text.split(u';', Qt::SkipEmptyParts)
                                  : text.split(byCommas ? commas : lists, Qt::SkipEmptyParts);
    QStringList topics;
    for (const QString& part : parts) {
        const QString topic = part.trimmed();
        // Parts that are only spaces survive SkipEmptyParts and are dropped here. Of topics that
        // differ only in letter case the first spelling stays, and the order of the cell is kept.
        if (!topic.isEmpty() && !topics.contains(topic, Qt::CaseInsensitive))
            topics << topic;
    }
    return topics;
}

bool writesHtmlNotes(Origin origin)
{
    return origin == Origin::Calibre || origin == Origin::Goodreads;
}

// The same column is also listed in the Goodreads table as Extra::Topics, so being the wanted
// shelf does not take it out of the topics.
bool isWantedShelfColumn(Origin origin, const QString& normalisedName)
{
    return origin == Origin::Goodreads && normalisedName == u"exclusiveshelf";
}

// The whole cell must be the shelf's name, apart from outer spaces and letter case: " To-Read "
// counts, "to-read, fantasy" and an empty cell do not.
bool isWantedShelf(const QString& cell)
{
    return cell.trimmed().compare(u"to-read", Qt::CaseInsensitive) == 0;
}

} // namespace ImportSources
