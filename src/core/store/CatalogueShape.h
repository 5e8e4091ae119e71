#pragma once

#include "BookFields.h"

#include <QList>
#include <QString>
#include <QStringList>

class Connection;

// What the program reads of a catalogue file, checked when it is opened: a file that lacks a
// table, stored query or column is refused at once with a clear message, never with "no such
// column" from some screen later; a damaged file is refused before anything is shown from it.
namespace CatalogueShape {

struct Table
{
    QString name;
    QStringList columns;
};

// Every table and stored query the program reads, with the columns it reads of each.
const QList<Table>& tables();
// The same with tblBook's columns those of `bookFields`.
QList<Table> tables(const BookFields::Table& bookFields);

// Throws DbError::InvalidFormat ("... is not a Tomekeep catalogue: the column tblBook.BookPrice
// is missing.") for the first table, stored query or column of tables() the file lacks. A
// schema that has passed once in this process is not checked again.
void checkShape(Connection& connection);
// The same check against `expected`, made every time.
void checkShape(const Connection& connection, const QList<Table>& expected);

// PRAGMA quick_check over the whole file but the books' pictures: throws DbError::Damaged when
// it finds a fault.
void checkWhole(const Connection& connection);

} // namespace CatalogueShape
