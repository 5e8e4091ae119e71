// Find Duplicates: every pair of the catalogue's books that may be one book, its keys made once
// for each book, beside SQLite's own time to read the books and their authors.
#include "BenchSupport.h"

#include "catalogue/ScreenStatements.h"
#include "exchange/DuplicateBooks.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"

namespace {

// The window opens within a second on the largest catalogues.
constexpr double findTargetMs = 1000;
constexpr int findTargetBooks = 100000;

void benchDuplicates(const Bench::Context& context, Bench::Report& report)
{
    Connection catalogue(CurrentCatalogue::connectionStringFor(context.catalogPath));
    catalogue.open();
    qsizetype pairs = 0;
    const double find = Bench::bestOf(3, [&] { pairs = DuplicateBooks::likelyPairs(catalogue).size(); });
    const double sqlite =
        Bench::sqliteTime(context.catalogPath,
                          QString(ScreenStatements::duplicateKeysOfBooks).arg(QStringLiteral("b.BookISBN"))) +
        Bench::sqliteTime(context.catalogPath, QString(ScreenStatements::duplicateKeysOfAuthors));
    report.add(QStringLiteral("find duplicates: every likely pair (%1 found)").arg(pairs), context.books,
               find, sqlite, context.books == findTargetBooks ? findTargetMs : -1);
}

const Bench::Registrar registrar("duplicates", benchDuplicates);

} // namespace
