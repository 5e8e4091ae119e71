// The quick filter: each keystroke of typing a few words lists the books they find, through
// the catalogue's word index, beside SQLite's own time for the same statements.
#include "BenchSupport.h"

#include "catalogue/QuickFilter.h"
#include "catalogue/ScreenStatements.h"
#include "store/BookSearchIndex.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"

#include <algorithm>
#include <limits>

namespace {

constexpr double keystrokeTargetMs = 50;

// What a collector types, one keystroke at a time: a first letter matches much of the
// catalogue, more letters and words narrow it.
const QString typed = QStringLiteral("the poems ships");

// SQLite's own time for a keystroke: the listed books and their count, stepped through.
double sqliteKeystroke(const QString& path, const QString& match, int found)
{
    QString books = found >= ScreenStatements::quickFilterManyFrom ? ScreenStatements::quickFilterManyBooks
                                                                   : ScreenStatements::quickFilterFewBooks;
    books.replace(books.lastIndexOf(u'?'), 1, QString::number(QuickFilter::shownAtMost));
    const QString quoted = QStringLiteral("'%1'").arg(QString(match).replace(u'\'', QStringLiteral("''")));
    books.replace(books.indexOf(u'?'), 1, quoted);
    QString count = ScreenStatements::quickFilterCount;
    count.replace(count.indexOf(u'?'), 1, quoted);
    return Bench::sqliteTime(path, books, 1) + Bench::sqliteTime(path, count, 1);
}

void benchQuickFilter(const Bench::Context& context, Bench::Report& report)
{
    Connection connection(CurrentCatalogue::connectionStringFor(context.catalogPath));
    connection.open();
    BookSearchIndex::prepareForSearch(connection);
    double worst = 0;
    double worstSqlite = 0;
    QString worstText;
    int worstFound = 0;
    for (int length = 1; length <= typed.size(); ++length) {
        const QString text = typed.left(length);
        if (text.endsWith(u' '))
            continue; // a blank finds what the word before it found
        int found = 0;
        const double ms = Bench::bestOf(3, [&] { found = QuickFilter::find(connection, text).total; });
        if (ms > worst) {
            worst = ms;
            worstText = text;
            worstFound = found;
            const QString match = BookSearchIndex::matchExpression(text);
            worstSqlite = std::numeric_limits<double>::max();
            for (int run = 0; run < 3; ++run)
                worstSqlite = std::min(worstSqlite, sqliteKeystroke(context.catalogPath, match, found));
        }
    }
    report.add(
        QStringLiteral("quick filter: slowest keystroke (\"%1\", %2 found)").arg(worstText).arg(worstFound),
        context.books, worst, worstSqlite, keystrokeTargetMs);

    size_t listed = 0;
    const double ids = Bench::bestOf(3, [&] { listed = QuickFilter::bookIds(connection, "t").size(); });
    report.add(QStringLiteral("quick filter: the listing's filter, one letter (%1 found)").arg(listed),
               context.books, ids, -1, keystrokeTargetMs);
}

const Bench::Registrar quickFilterRegistrar("quickfilter", benchQuickFilter);

} // namespace
