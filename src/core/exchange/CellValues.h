#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The values of a spreadsheet's or another program's cells in the file's own convention: money
// with a decimal comma or point, thousands separators and a currency sign or code; whole numbers
// grouped; years within dates; page counts with their roman-numbered introduction; ISBNs
// wrapped as the exports write them; yes and no in the languages the headers come in; comments
// written as HTML.
namespace CellValues {

// How the file writes the amounts a lone separator makes ambiguous ("1,250"): a file separated
// by semicolons comes from a spreadsheet whose decimal separator is the comma.
enum class Decimal
{
    Point,
    Comma
};

// "12.50", "€3,75", "1.250,00", "£45.50", "1 250,00 EUR", "$1,234.50", "8.4915": the amount; no
// value for text that is not one. Signs before or after, blanks (also no-break ones) aside.
std::optional<double> amountOf(const QString& text, Decimal decimal = Decimal::Point);

// "1136", "1,136", "1.136" (grouped thousands), "+3": the number; no value for anything else.
std::optional<qlonglong> wholeNumberOf(const QString& text);

// "1954", "1954-07-29", "2009-05-01T00:00:00+00:00", "29/07/1954", "c1954", "[1954]", "1954?":
// the year; no value for text that holds no year (or several different ones).
std::optional<int> yearOf(const QString& text);

struct Pages
{
    int pages = 0;
    QString introduction; // the roman-numbered pages before them: "xxxviii"
};
// "1136", "xxxviii; 1136", "xii, 345 p.", "xii + 345", "345 pages", "[8], 320 S.": the pages
// and the introduction's; no value when the text holds no page count.
std::optional<Pages> pagesOf(const QString& text);

// The ISBNs a cell holds, each compacted (Isbn::compact): `="0241951445"`, `[0345339681]`,
// `isbn:9780345339683, isbn:0345339681`, "0-345-33968-1 9780345339683". Empty for an empty cell.
QStringList isbnsOf(const QString& text);

// Where and by whom a book was published, as one line gives it.
struct Publication
{
    QString place;
    QString publisher;
    int year = 0; // 0 when the line names none
};
// "Allen & Unwin (1954), Edition: 1st, Hardcover, 423 pages" (LibraryThing's "Publication"),
// "London: Allen & Unwin, 1954", "New York : Ballantine Books (c1965)": the publisher, its place
// before a colon and the year. Empty for an empty line.
Publication publicationOf(const QString& text);

// Yes or no as the cell writes it: yes/no, y/n, true/false, 1/0, x, and ja/nein, oui/non, sí/no,
// sì, ja/nee, wahr/falsch, vrai/faux. Empty is no. No value for anything else.
std::optional<bool> flagOf(const QString& text);

// A comment written as HTML (as Calibre and Goodreads keep them) as plain text: paragraphs and
// line breaks as line breaks, tags dropped, entities read. Text that is not HTML is returned as
// it is.
QString plainTextOf(const QString& text);

} // namespace CellValues
