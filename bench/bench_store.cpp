// The database layer: the book screen's static recordset, a Find of the last book, opening.
#include "BenchSupport.h"

#include "store/CatalogueShape.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/Recordset.h"

namespace {

// One connection serves the recordset, the Find and the whole-file check; only the opening is
// timed on connections of its own.
void benchStore(const Bench::Context& context, Bench::Report& report)
{
    const QString books = QStringLiteral("select * from tblBook order by bookdescription");
    Connection connection(CurrentCatalogue::connectionStringFor(context.catalogPath));
    connection.open();
    Recordset recordset;
    // Each run reopens the same Recordset, so the rows of the last run are still there for the
    // Find below.
    const double open = Bench::bestOf(3, [&] { recordset.open(books, connection); });
    const double sqlite = Bench::sqliteTime(context.catalogPath, books);
    // The target scales with SQLite's own time at every catalogue size: 40 ms there allows 60 ms
    // here.
    report.add(QStringLiteral("static recordset on tblBook by title"), context.books, open, sqlite,
               sqlite * 1.5);

    recordset.moveLast();
    const QString lastId = recordset.value(QStringLiteral("BookID")).toString();
    const double find = Bench::bestOf(3, [&] {
        // Without going back to the first row, the second and third runs would start on the book
        // they are looking for.
        recordset.moveFirst();
        recordset.find(QStringLiteral("BookID = ") + lastId);
    });
    report.add(QStringLiteral("Find of the last book"), context.books, find);

    // The connection is built inside the timed function, so each run also pays for closing it.
    const double opening = Bench::bestOf(3, [&] {
        Connection fresh(CurrentCatalogue::connectionStringFor(context.catalogPath));
        fresh.open();
    });
    report.add(QStringLiteral("open a catalogue connection"), context.books, opening);

    // What opening a catalogue adds to that: the whole-file check that refuses a damaged one.
    const double check = Bench::bestOf(3, [&] { CatalogueShape::checkWhole(connection); });
    report.add(QStringLiteral("check the whole file at open (PRAGMA quick_check)"), context.books, check,
               Bench::sqliteTime(context.catalogPath, QStringLiteral("PRAGMA quick_check")));
}

const Bench::Registrar registrar("store", benchStore);

} // namespace
