#pragma once

#include "store/BookFields.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

// What a user types for a book field, as the field's column keeps it: the book screen's boxes
// and the search's criteria read typed text the same way.
namespace FieldValues {

// A day typed as 2024-03-31 or 31/03/2024; invalid when it is neither.
QDate dayOf(const QString& typed);

// Why `typed` cannot be a value of a field of `kind` ("31/13/2024 is not a date: please type
// it as 2024-03-31."), empty when it can or nothing is typed.
QString problem(BookFields::Kind kind, const QString& typed);

// `typed` as the column keeps it: numbers as numbers, a money amount rounded as the store
// keeps it, a day as yyyy-MM-dd, an ISBN as its digits, nothing typed as null (0 for the
// number kinds); none for text that is no value of the kind.
std::optional<QVariant> stored(BookFields::Kind kind, const QString& typed);

} // namespace FieldValues
