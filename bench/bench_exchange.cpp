// CSV exchange and backups: Books as CSV, the whole catalogue as CSV files, the book import
// (100,000 rows within 10 s), and a dated copy of the open catalogue.
#include "BenchSupport.h"

#include "backup/Backups.h"
#include "exchange/BookCsv.h"
#include "exchange/BookImport.h"
#include "exchange/CatalogueCsv.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>

namespace {

constexpr int importTargetBooks = 100000;
constexpr double importTargetMs = 10000;

void benchExchange(const Bench::Context& context, Bench::Report& report)
{
    const QString copy = context.freshCopy(QStringLiteral("exchange"));
    const QDir work(context.workDir);
    const QString books = work.filePath(QStringLiteral("books.csv"));
    {
        Connection catalogue(CurrentCatalogue::connectionStringFor(copy));
        catalogue.open();
        QString error;
        const double exportBooks = Bench::bestOf(3, [&] { BookCsv::write(catalogue, books, &error); });
        const double sqliteBooks = Bench::sqliteTime(
            copy,
            QStringLiteral(
                "select * from tblBook b left join tblPublisher p on p.PublisherID = b.BookPublisherId"));
        report.add(QStringLiteral("export Books as CSV"), context.books, exportBooks, sqliteBooks);

        const QString folder = work.filePath(QStringLiteral("all"));
        const double exportAll = Bench::bestOf(3, [&] { CatalogueCsv::exportTo(catalogue, folder, &error); });
        report.add(QStringLiteral("export whole catalogue as CSV files"), context.books, exportAll);

        const double backup = Bench::bestOf(3, [&] { Backups::backUp(catalogue, Backups::Reason::Manual); });
        report.add(QStringLiteral("back up the open catalogue"), context.books, backup);
    }

    // The import of every book of the export into an empty catalogue: read, check, write.
    const QString target = work.filePath(QStringLiteral("import/Tomekeep2000.mdb"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    Schema::createCatalogue(target, QStringLiteral("Import"));
    Connection empty(CurrentCatalogue::connectionStringFor(target));
    empty.open();
    BookImport::Result result;
    const double import = Bench::bestOf(1, [&] {
        BookImport::Source source;
        QString error;
        BookImport::readFile(books, &source, &error);
        const BookImport::Plan plan =
            BookImport::plan(empty, source, BookImport::guessMapping(source.header));
        result = BookImport::run(empty, plan);
    });
    // Generated books may repeat a title, publisher and year: those are skipped as duplicates.
    if (result.imported + result.duplicatesSkipped != context.books)
        qWarning("the import stored %d of %d books", result.imported, context.books);
    report.add(QStringLiteral("import Books as CSV into an empty catalogue"), context.books, import, -1,
               context.books == importTargetBooks ? importTargetMs : -1);
}

const Bench::Registrar registrar("exchange", benchExchange);

} // namespace
