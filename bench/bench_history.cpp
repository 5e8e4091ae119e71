// The history of changes: a revaluation Apply and its undo beside the same Apply on the catalogue
// without its history, and a book's add, save and delete as the store records them.
#include "BenchSupport.h"

#include "catalogue/CollectionFigures.h"
#include "exchange/CsvExchange.h"
#include "history/History.h"
#include "history/HistoryTables.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/Recordset.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTextStream>

namespace {

// Every price raised by 5 % and lowered back, so each run starts from the same prices.
double plainApply(Connection& catalogue)
{
    // Starts far above real timings, so the first run replaces it and the fastest of the three is
    // returned.
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        // Only the raise is timed. The lowering further down runs between timings and so never
        // counts.
        best = std::min(best, Bench::bestOf(1, [&] {
                            catalogue.execute(
                                QStringLiteral("Update tblBook set bookPrice = round(bookprice * ?, 4)"),
                                {1.05});
                        }));
        // Puts back a price of up to four decimals exactly: 12.3457 goes up to 12.962985, kept as
        // 12.963, and 12.963 / 1.05 = 12.3457 after rounding. The rounding of the raise is off by
        // at most 0.00005, which the division shrinks, so the second rounding lands on the old
        // price.
        catalogue.execute(QStringLiteral("Update tblBook set bookPrice = round(bookprice / ?, 4)"), {1.05});
    }
    return best;
}

qint64 lastBook(const Connection& catalogue)
{
    // An aggregate yields one row even for an empty table, where max is null and the result 0. The
    // caller reads this right after its own insert and takes the highest id for the new book's, so
    // no other insert may come between.
    QSqlQuery last = catalogue.select(QStringLiteral("select max(BookID) from tblBook"));
    last.next();
    return last.value(0).toLongLong();
}

void benchHistory(const Bench::Context& context, Bench::Report& report)
{
    const int n = context.books;
    // The goals are set for 100,000 books. Other sizes pass -1 as the target, and the report then
    // prints none.
    const bool atTarget = n == 100000;
    // Without the history: the same catalogue with its recording triggers and tables gone.
    double without = 0;
    {
        // Works on a copy in its own folder, so dropping the history touches neither the generated
        // catalogue nor the copy used below. The block ends this connection before the second one
        // opens.
        Connection plain(
            CurrentCatalogue::connectionStringFor(context.freshCopy(QStringLiteral("nohistory"))));
        plain.open();
        // Triggers and tables go in one transaction. A recording trigger left without its tables
        // would make the price updates of plainApply fail.
        plain.inTransaction([&] {
            HistoryTables::dropTriggers(plain);
            plain.execute(QStringLiteral("drop table tblHistoryRow"));
            plain.execute(QStringLiteral("drop table tblHistoryAction"));
        });
        plain.close();
        plain.open(Connection::Older::LeaveAsIs);
        without = plainApply(plain);
    }
    report.add(QStringLiteral("Apply +5 % without the history"), n, without, -1, -1);

    Connection catalogue(CurrentCatalogue::connectionStringFor(context.freshCopy(QStringLiteral("history"))));
    catalogue.open();
    double apply = 1e300;
    double undo = 1e300;
    // Each Apply is undone before the next, so all three raise the same prices, as plainApply
    // does.
    for (int run = 0; run < 3; ++run) {
        apply = std::min(apply, Bench::bestOf(1, [&] { CollectionFigures::applyIncrease(catalogue, 5); }));
        // The id is looked up between the two timings, so neither includes the search. The
        // dereference relies on the Apply just made being there to undo.
        const qint64 done = History::nextUndo(catalogue)->id;
        undo = std::min(undo, Bench::bestOf(1, [&] { History::undo(catalogue, done); }));
    }
    // The time without the history goes in the column meant for SQLite's time, so the printed
    // "sqlite" figure and ratio are against the plain Apply. With 200 ms without and 280 ms with,
    // the ratio is 1.40 and the target 300 ms.
    report.add(QStringLiteral("Apply +5 % with the history (goal: 1.5 x without)"), n, apply, without,
               atTarget ? without * 1.5 : -1);
    report.add(QStringLiteral("undo of the Apply (goal: 1.5 x Apply without)"), n, undo, without,
               atTarget ? without * 1.5 : -1);

    // A book added, saved and deleted as the book screen's data control writes them.
    double add = 1e300;
    double save = 1e300;
    double remove = 1e300;
    for (int run = 0; run < 3; ++run) {
        add = std::min(add, Bench::bestOf(1, [&] {
                           catalogue.execute(
                               QStringLiteral("insert into tblBook (BookDescription, BookPublisherId,"
                                              " BookPrice) values ('Bench book', 1, 12.5)"));
                       }));
        // Finding the new id and opening its row stay outside the timings. The save below measures
        // row.update() alone.
        const qint64 book = lastBook(catalogue);
        Recordset row;
        row.open(QStringLiteral("select * from tblBook where BookID = %1").arg(book), catalogue);
        // Gives 13.75, 14.75 and 15.75, which all differ from the inserted 12.5, so the save has a
        // changed price to write.
        row.setValue(QStringLiteral("BookPrice"), 13.75 + run);
        save = std::min(save, Bench::bestOf(1, [&] { row.update(); }));
        row.close();
        // Deleting the book just added keeps the number of books the same for the next run.
        remove =
            std::min(remove, Bench::bestOf(1, [&] {
                         catalogue.execute(QStringLiteral("delete from tblBook where BookID = ?"), {book});
                     }));
    }
    report.add(QStringLiteral("history: add a book"), n, add, -1, atTarget ? 20 : -1);
    report.add(QStringLiteral("history: save a book"), n, save, -1, atTarget ? 20 : -1);
    report.add(QStringLiteral("history: delete a book"), n, remove, -1, atTarget ? 20 : -1);
    // An import of 1,000 books (from the command line), then its undo: every row checked and put back.
    const QString csv = QDir(context.workDir).filePath(QStringLiteral("history-import.csv"));
    {
        // The block's end destroys the file object, which writes out its buffer and closes it
        // before importCsv reads the path.
        QFile file(csv);
        file.open(QIODevice::WriteOnly);
        file.write("Title,Author,Price\n");
        // Titles are all different, while authors repeat after 97 and prices after 50: book 100
        // gets Author 3 and price 0.
        for (int i = 0; i < 1000; ++i)
            file.write(
                QStringLiteral("Imported book %1,Author %2,%3\n").arg(i).arg(i % 97).arg(i % 50).toUtf8());
    }
    QString errors;
    QTextStream stream(&errors);
    // The import is given the file's path, not the open connection. The next line then finds its
    // action through the connection that stayed open.
    CsvExchange::importCsv({csv, catalogue.databasePath()}, stream);
    const qint64 imported = History::nextUndo(catalogue)->id;
    // Timed once, because the same import can't be undone a second time without being imported
    // again.
    const double undoImport = Bench::bestOf(1, [&] { History::undo(catalogue, imported); });
    report.add(QStringLiteral("undo of an import of 1,000 books"), n, undoImport, -1, -1);
    // Taken last, so it covers what all the runs above left in the history. MB here means a
    // million bytes.
    const History::Size size = History::sizeOf(catalogue);
    report.addMeasure(QStringLiteral("history kept after these"), n, size.bytes / 1e6, QStringLiteral("MB"));
}

QString emptyCatalogue(const Bench::Context& context, const QString& name)
{
    const QDir folder(QDir(context.workDir).filePath(name));
    // Clears what an earlier call with the same name left, so the catalogue is created in an empty
    // folder.
    QDir(folder.path()).removeRecursively();
    QDir().mkpath(folder.path());
    const QString path = folder.filePath(QStringLiteral("Tomekeep2000.mdb"));
    Schema::createCatalogue(path, QStringLiteral("Undo bench"));
    return path;
}

// One large action beside its undo and the redo of that undo.
void benchLargeAction(Bench::Report& report, int n, const QString& what, const QString& path,
                      const std::function<void()>& action)
{
    // The action runs once and opens the catalogue for itself. It must leave its change as the
    // next one to undo, since the lines below take that as the action to time.
    const double done = Bench::bestOf(1, action);
    Connection catalogue(CurrentCatalogue::connectionStringFor(path));
    catalogue.open();
    const qint64 actionId = History::nextUndo(catalogue)->id;
    qint64 undoId = 0;
    // The undo's own id is kept because the redo is asked for by the undo, not by the first
    // action.
    const double undone = Bench::bestOf(1, [&] { undoId = History::undo(catalogue, actionId); });
    const double redone = Bench::bestOf(1, [&] { History::redo(catalogue, undoId); });
    report.add(what, n, done, -1, -1);
    // Undo and redo are compared with the action through the SQLite column: an action of 2,000 ms
    // and an undo of 2,400 ms print a ratio of 1.20.
    report.add(QStringLiteral("  its undo (goal: about the action's own time)"), n, undone, done, -1);
    report.add(QStringLiteral("  the redo of that undo"), n, redone, done, -1);
}

// The generated catalogue's books read from our books CSV into an empty catalogue, and the
// whole catalogue read from its CSV folder into another: every book with its author and topic
// links, then both undone and redone. And a tenth of the books deleted with their links.
void benchLargeUndo(const Bench::Context& context, Bench::Report& report)
{
    const int n = context.books;
    QString errors;
    QTextStream stream(&errors);
    const QString csv = QDir(context.workDir).filePath(QStringLiteral("undo-books.csv"));
    // The exports only prepare the input, so they run outside the timed actions.
    CsvExchange::exportCsv({QStringLiteral("books"), context.catalogPath, csv}, stream);
    const QString books = emptyCatalogue(context, QStringLiteral("undo-import"));
    benchLargeAction(report, n, QStringLiteral("history: --import-csv of the books"), books, [&] {
        CsvExchange::importCsv({csv, books}, stream);
    });

    const QString folder = QDir(context.workDir).filePath(QStringLiteral("undo-all"));
    QDir(folder).removeRecursively();
    CsvExchange::exportCsv({QStringLiteral("all"), context.catalogPath, folder}, stream);
    const QString whole = emptyCatalogue(context, QStringLiteral("undo-whole"));
    benchLargeAction(report, n, QStringLiteral("history: --import-csv of the whole catalogue"), whole, [&] {
        CsvExchange::importCsv({folder, whole}, stream);
    });

    // Unlike the two imports, this starts from a full copy, as there must be books and links to
    // delete.
    const QString copy = context.freshCopy(QStringLiteral("undo-delete"));
    // Opening the connection counts in the action's time. It closes when the lambda returns,
    // before benchLargeAction opens its own.
    benchLargeAction(report, n, QStringLiteral("history: delete every tenth book with its links"), copy, [&] {
        Connection catalogue(CurrentCatalogue::connectionStringFor(copy));
        catalogue.open();
        catalogue.inTransaction([&] {
            // The links are found through tblBook, so the books must go last. Were they deleted
            // first, the subquery would find no tenth book and the links would stay.
            const QString tenth = QStringLiteral(" IN (SELECT BookID FROM tblBook WHERE BookID % 10 = 0)");
            catalogue.execute(QStringLiteral("DELETE FROM tblBookAuthor WHERE BookID") + tenth);
            catalogue.execute(QStringLiteral("DELETE FROM tblBookTopic WHERE BookID") + tenth);
            catalogue.execute(QStringLiteral("DELETE FROM tblBook WHERE BookID % 10 = 0"));
        });
    });
    // Messages from all the exports and imports gather in one string and are shown once the
    // timings are done.
    if (!errors.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(errors));
}

// Built before main runs, which puts the action in the registry under the name that --only
// matches.
const Bench::Registrar registrar("history", benchHistory);
const Bench::Registrar largeUndo("undo", benchLargeUndo);

} // namespace
