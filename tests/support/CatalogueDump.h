#pragma once

#include <QMap>
#include <QStringList>

class Connection;

namespace TestSupport {

// Every row of every table of the catalogue as text, table by table in key order, with the
// tables' columns and the AUTOINCREMENT counters: two dumps are equal when the catalogues hold
// the same rows. The history's own tables and the word index (remade from the books) are left
// out, as they are not the collector's rows.
QMap<QString, QStringList> dumpCatalogue(const Connection& catalogue);
// The first difference between two dumps, for a failure's message ("" when equal).
QString firstDifference(const QMap<QString, QStringList>& expected, const QMap<QString, QStringList>& actual);

} // namespace TestSupport
