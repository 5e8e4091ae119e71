// The database layer: the book screen's static recordset, a Find of the last book, opening.
#include "BenchSupport.h"

#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/Recordset.h"

namespace {

void benchStore(const Bench::Context& context, Bench::Report& report)
{
    const QString books = QStringLiteral("select * from tblBook order by bookdescription");
    Connection connection(CurrentCatalogue::connectionStringFor(context.catalogPath));
    connection.open();
    Recordset recordset;
    const double open = Bench::bestOf(3, [&] { recordset.open(books, connection); });
    const double sqlite = Bench::sqliteTime(context.catalogPath, books);
    report.add(QStringLiteral("static recordset on tblBook by title"), context.books, open, sqlite,
               sqlite * 1.5);

    recordset.moveLast();
    const QString lastId = recordset.value(QStringLiteral("BookID")).toString();
    const double find = Bench::bestOf(3, [&] {
        recordset.moveFirst();
        recordset.find(QStringLiteral("BookID = ") + lastId);
    });
    report.add(QStringLiteral("Find of the last book"), context.books, find);

    const double opening = Bench::bestOf(3, [&] {
        Connection fresh(CurrentCatalogue::connectionStringFor(context.catalogPath));
        fresh.open();
    });
    report.add(QStringLiteral("open a catalogue connection"), context.books, opening);
}

const Bench::Registrar registrar("store", benchStore);

} // namespace
