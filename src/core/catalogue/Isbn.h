#pragma once

#include <QString>
#include <QStringList>

// International Standard Book Numbers: ISBN-10 (nine digits and a check digit, 0-9 or X) and
// ISBN-13 (the EAN-13 of a book, 978 or 979 and ten digits, the last a check digit). The
// catalogue keeps an ISBN as its digits alone, in the form it was typed (ten or thirteen),
// and finds it by either form.
namespace Isbn {

// What was typed with hyphens, blanks, a leading "ISBN" and the ="..." quoting of some
// exports taken away, an x made X: "isbn 0-306-40615-2" -> "0306406152".
QString compact(const QString& typed);

// Why `typed` is not an ISBN ("The ISBN 0306406153 has a wrong check digit: it would end in
// 2."), empty when it is one or is empty.
QString problem(const QString& typed);
bool isValid(const QString& typed);

// The ISBN-13 of a valid ISBN of either form; the ISBN-10 of one that has one (979 numbers
// have none), else empty.
QString toIsbn13(const QString& typed);
QString toIsbn10(const QString& typed);

// The stored forms a search for `typed` matches: its ten- and thirteen-digit forms (only what
// was typed, compacted, when it is not a valid ISBN).
QStringList storedForms(const QString& typed);

// A valid ISBN with hyphens where its registration group, registrant and publication end, as
// the International ISBN Agency's ranges place them: "978-0-306-40615-7", "0-306-40615-2".
// An ISBN of a range the table does not know, or anything that is no valid ISBN, comes back
// as it was given.
QString grouped(const QString& isbn);
// The date of the International ISBN Agency's ranges the grouping follows.
QString rangesDate();

} // namespace Isbn
