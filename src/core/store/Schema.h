#pragma once

#include <QString>
#include <QStringList>

// The catalogue store: every table, relationship and stored query of a catalogue file.
namespace Schema {

// The statements that create an empty catalogue, one statement per entry.
QStringList createStatements();

// Writes a new catalogue file at `path` (replacing none: the file must not exist) holding
// every table and stored query, the one control row named `catalogueName` and the
// publisher "UnKnown". Throws DbError.
void createCatalogue(const QString& path, const QString& catalogueName);

} // namespace Schema
