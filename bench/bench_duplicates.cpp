// Find Duplicates: every pair of the catalogue's books that may be one book, its keys made once
// for each book, beside SQLite's own time to read the books and their authors.
#include "BenchSupport.h"

#include "MDIForm1.h"
#include "catalogue/ScreenStatements.h"
#include "exchange/DuplicateBooks.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "window/ChildWindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>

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

    // The window from the menu, its pairs listed and the first two books side by side, painted.
    MDIForm1 main;
    main.show();
    main.openAtStart(context.catalogPath);
    double window = 1e300;
    for (int run = 0; run < 3; ++run) {
        if (ChildWindow* open = main.screen(QStringLiteral("frmFindDuplicates")))
            open->closeWithoutAsking();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QElapsedTimer clock;
        clock.start();
        main.menuEntry(QStringLiteral("mnuFindDuplicates"))->trigger();
        QApplication::processEvents();
        if (ChildWindow* open = main.screen(QStringLiteral("frmFindDuplicates")))
            open->repaint();
        window = std::min(window, clock.nsecsElapsed() / 1e6);
    }
    report.add(QStringLiteral("find duplicates: window open, pairs listed"), context.books, window, -1,
               context.books == findTargetBooks ? findTargetMs : -1);
    for (ChildWindow* screen : main.screens())
        screen->closeWithoutAsking();
}

const Bench::Registrar registrar("duplicates", benchDuplicates);

} // namespace
