#pragma once

#include "BookFields.h"

#include <QList>
#include <QString>
#include <QStringList>

class Connection;

// The book fields of the collector's own. Each is a row of tblBookField (its caption, kind,
// choices and place among them) and a column of tblBook named BookOwn and the row's number;
// numbers are never given twice, so a removed field's values never come back under another.
// Their descriptions join the built-in ones (BookFields::ofCatalogue), so the book screen, the
// search, the listing and both CSVs show them as they show the built-in fields.
namespace OwnFields {

struct Definition
{
    qint64 id = 0;
    QString column; // BookOwn7
    QString caption;
    BookFields::Kind kind = BookFields::Kind::Text;
    QStringList choices; // a choice list's values, in order
};

// The kinds a field of one's own may be, and their names ("Text", "Whole number", ...).
const QList<BookFields::Kind>& kinds();
QString kindName(BookFields::Kind kind);
// A kind as tblBookField keeps it ("text", "whole number", ...) and back.
QString storedKind(BookFields::Kind kind);
BookFields::Kind kindFromStored(const QString& stored);

// The catalogue's own fields in their order; none in a catalogue without tblBookField.
QList<Definition> read(const Connection& catalogue);
// A field's description: shown after the built-in fields, exported under its caption.
BookFields::Field describe(const Definition& definition);

// Why `caption` cannot name a field (empty, too long, or the caption of another field),
// empty when it can. `except` is the field being renamed.
QString captionProblem(const Connection& catalogue, const QString& caption, qint64 except = 0);

// The changes, each in one transaction. Throw DbError.
Definition add(Connection& catalogue, const QString& caption, BookFields::Kind kind,
               const QStringList& choices = {});
void rename(Connection& catalogue, qint64 id, const QString& caption);
void setChoices(Connection& catalogue, qint64 id, const QStringList& choices);
// Moves a field one place up (-1) or down (+1) among the fields of one's own.
void move(Connection& catalogue, qint64 id, int step);
// How many books hold a value in the field (a flag: Yes).
int booksWithValue(const Connection& catalogue, const Definition& definition);
// Removes the field and every book's value in it.
void remove(Connection& catalogue, const Definition& definition);

// The column of tblBook a row of tblBookField describes (an import adds it).
QString columnDefinition(const Definition& definition);

} // namespace OwnFields
