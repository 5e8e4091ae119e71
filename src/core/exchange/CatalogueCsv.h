#pragma once

#include <QString>
#include <QStringList>

class Connection;

// "Whole catalogue as CSV files": a folder with one file per table ("tblBook.csv", ...), every
// column under its own name, keys included, and the key counters in "sqlite_sequence.csv": a
// lossless, open copy of the catalogue. An empty field is a value that was never recorded
// (null); empty text is written as "".
namespace CatalogueCsv {

// The tables in the order they are written and read back (parents before children).
const QStringList& tables();
QString fileNameOf(const QString& table);
// True when `folder` holds a whole-catalogue export (its book table's file at least).
bool isExportFolder(const QString& folder);

// Writes every table into `folder` (created when missing). Returns false with the reason.
bool exportTo(const Connection& catalogue, const QString& folder, QString* error);

// Reads a folder written by exportTo() into `catalogue`, which must hold no books, authors or
// topics (a new, empty catalogue): its rows are replaced by the folder's, keys and counters
// included, in one transaction. Returns false with the reason (the file and line) and leaves
// the catalogue as it was.
bool importFrom(Connection& catalogue, const QString& folder, QString* error);

} // namespace CatalogueCsv
