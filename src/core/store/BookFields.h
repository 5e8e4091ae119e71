#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Connection;

// Every column of tblBook described once. The schema's statements, the shape check, the
// migrations, the Jet conversion, both CSVs and their import, the listing and the search
// read these descriptions, so a new field is one entry here and one migration step.
namespace BookFields {

enum class Kind
{
    Key,         // the book's number, given by the catalogue
    Publisher,   // the number of the book's publisher
    Text,        // one line of text
    Notes,       // several lines of text
    WholeNumber, // a count, 0 when not recorded
    Money,       // pounds and pence, four decimals kept
    Year,        // a four-digit year, 0 when not recorded
    Flag,        // yes/no, stored as 0 or 1
    Choice,      // text, normally one of the field's choices
    Isbn,        // an ISBN-10 or ISBN-13, stored as its digits
    Date         // a day, stored as yyyy-MM-dd
};

// How the search compares a criterion with the field.
enum class Search
{
    None,     // not a criterion of its own
    Contains, // the text holds what is typed, letter case aside; "*" as a wildcard
    Range,    // the value lies from one bound to the other (a number, an amount, a year, a day)
    YesNo,    // the flag is set, or not
    Isbn      // the ISBN typed in either form, hyphens aside
};

struct Field
{
    QString column; // the column of tblBook
    Kind kind = Kind::Text;
    int limit = 0;       // the characters a box takes; 0: as many as are typed
    int since = 1;       // the catalogue version that brought the column
    QString csvHeader;   // its header in "Books as CSV"; empty: not a column there
    QStringList aliases; // further header names an import takes it by
    QString caption;     // on the book screen's group and in the listing's chooser
    bool listed = false; // the listing shows it until the user chooses otherwise
    Search search = Search::None;
    // An older catalogue, a Jet file or a whole-catalogue CSV folder made before `since` may
    // lack the column; the book then has it null (a flag: No).
    bool olderFilesMayLack = false;
    QStringList choices; // a choice list's usual values, in the order offered
    bool notNull = false;
    bool offersKnownValues = false; // its box offers the values other books have, as typed
    QString thenBy;                 // the listing sorted by it sorts equal values by this column
};

using Table = QList<Field>;

// tblBook's columns in their order in the table: the first catalogue's, then each one a
// migration added, in the order it added them.
const Table& builtIn();

// The built-in fields, then the catalogue's own fields in their order (OwnFields).
// Throws DbError.
Table ofCatalogue(const Connection& catalogue);

// The field of `column` (letter case aside), or null.
const Field* find(const Table& table, QStringView column);

// The fields the first catalogue had, and those a later one added ("the collector's fields").
Table original(const Table& table);
Table added(const Table& table);
bool isAdded(const Field& field);

// Column names in table order.
QStringList columns(const Table& table);

// How the store declares a field's column: "BookSeries TEXT COLLATE NOCASE".
QString definition(const Field& field);
// CREATE TABLE tblBook with the columns of `table` that a catalogue of `version` holds.
QString createTable(const Table& table, int version = 1);

// The column without its table's stem, as the screens name the field's controls:
// "ISBN" for BookISBN (txtISBN, chkISBN).
QString stemOf(const Field& field);

} // namespace BookFields
