#pragma once

#include "store/BookFields.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The statement of a book search, built from the ticked criteria. Every value enters it
// safely: text as a string literal with its quotes doubled, bounds as numbers the program
// converted. The words and their order are those the catalogue's other tools expect, so a
// statement can be read back and compared.
namespace SearchStatement {

// One of the title, author, topic and publisher criteria: the text chosen in its lookup
// list (none for the title) and the fragment typed into its box, "*" standing for any run
// of characters.
struct TextCriterion
{
    bool ticked = false;
    QString lookupText;
    QString fragment;
};

struct Range
{
    bool ticked = false;
    qint64 from = 0;
    qint64 to = 0;
};

// A criterion on a book field of its own (ISBN, series, location, ...), compared as the
// field's description says.
struct FieldCriterion
{
    QString column; // a column of the field descriptions
    BookFields::Search compare = BookFields::Search::Contains;
    QString typed; // the text or ISBN typed
    // A range's bounds as the column keeps them (FieldValues::stored), null where the range is
    // open; a yes/no field's answer.
    QVariant from;
    QVariant to;
    bool yes = true;
};

struct Criteria
{
    TextCriterion title;
    TextCriterion author;
    TextCriterion topic;
    TextCriterion publisher;
    Range price;
    Range date;
    QList<FieldCriterion> fields; // after the six, in their order
};

// "Select distinct tblBook.BookID from tblBook ..." with the joins and conditions of the
// ticked criteria; with none ticked, every book.
QString build(const Criteria& criteria);

// The comparison for a typed fragment: "like '...'" when it holds a "*" (each one becoming
// "%"), otherwise "= '...'".
QString comparison(const QString& fragment);

// The condition of a field criterion: " and tblBook.BookSeries like '%penguin%' escape '\'"
// (the typed text anywhere in the field, "*" as any run of characters, % and _ as
// themselves); an ISBN in either of its forms; a value between two bounds, numbers written by
// the program; a flag set or not.
QString fieldCondition(const FieldCriterion& criterion);

// The key filter of the four text boxes: a letter A-Z or a-z, "*" and Backspace pass;
// every other character comes back as 0, which discards it.
int lettersKeyFilter(int keyAscii);

// True when every character of `text` would have passed lettersKeyFilter: text pasted past
// the filter must not reach the statement (a pasted "%" or "_" would act as a wildcard).
bool passesLettersFilter(const QString& text);

// A bound typed into a price or year box: digits only (what the digit key filter lets
// through), converted by the program. Empty, pasted non-digits or an out-of-range number
// give no value.
std::optional<qint64> wholeNumber(const QString& text);

} // namespace SearchStatement
