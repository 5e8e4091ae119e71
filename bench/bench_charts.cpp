// The Collection Charts window: opening it (the book count and the first tab's chart) and showing
// each other tab for the first time (its grouped queries and its charts), beside SQLite's own
// time for the same queries.
#include "BenchSupport.h"

#include "CatalogueFile.h"
#include "catalogue/CollectionCharts.h"
#include "charts/frmCollectionCharts.h"

#include <QApplication>
#include <QTabWidget>

#include <initializer_list>

namespace {

using CollectionCharts::Figures;

// Shown as the user sees it: laid out and painted once.
void showAndPaint(QWidget& window)
{
    window.show();
    QApplication::processEvents();
    window.grab();
}

double sqliteTimeOf(const QString& path, std::initializer_list<Figures> figures)
{
    double total = 0;
    for (const Figures each : figures)
        total += Bench::sqliteTime(path, CollectionCharts::statementOf(each));
    return total;
}

// The best of three first showings of `tab`, each on a window opened afresh.
double firstShowingOf(int tab)
{
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        frmCollectionCharts window;
        showAndPaint(window);
        auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("tabCharts"));
        best = std::min(best, Bench::bestOf(1, [&] {
                            tabs->setCurrentIndex(tab);
                            window.grab();
                        }));
    }
    return best;
}

void benchCharts(const Bench::Context& context, Bench::Report& report)
{
    const QString copy = context.freshCopy(QStringLiteral("charts"));
    CatalogueFile::open(copy);
    const double open = Bench::bestOf(3, [] {
        frmCollectionCharts window;
        showAndPaint(window);
    });
    const double decades = firstShowingOf(1);
    const double purchases = firstShowingOf(2);
    const double kinds = firstShowingOf(3);
    CatalogueFile::close();

    report.add(QStringLiteral("collection charts window open (value by topic)"), context.books, open,
               sqliteTimeOf(copy, {Figures::BookCount, Figures::TopicValue}),
               context.books == 100000 ? 300 : -1);
    report.add(QStringLiteral("collection charts: Books by Decade first shown"), context.books, decades,
               sqliteTimeOf(copy, {Figures::Decades}));
    report.add(QStringLiteral("collection charts: Purchases by Year first shown"), context.books, purchases,
               sqliteTimeOf(copy, {Figures::Purchases}));
    report.add(QStringLiteral("collection charts: Condition and Cover first shown"), context.books, kinds,
               sqliteTimeOf(copy, {Figures::Condition, Figures::Cover}));
}

const Bench::Registrar registrar("charts", benchCharts);

} // namespace
