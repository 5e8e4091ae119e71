// Start on a catalogue and show the whole list, in process, as a user's four steps take it:
// the main window comes up, File > Open Catalogue, Open (and OK on its message), View > Book
// Listing until the list has painted. Beside it SQLite's time for the statements read on the
// way (the book screen's two and the listing's four), and the memory held per book.
#include "BenchSupport.h"
#include "catalogue/ScreenStatements.h"

#include "CatalogueFile.h"
#include "MDIForm1.h"
#include "store/CurrentCatalogue.h"
#include "window/ChildWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include <memory>

namespace Bench {

std::unique_ptr<MDIForm1> startOpenAndList(const QString& path)
{
    auto main = std::make_unique<MDIForm1>();
    main->show();
    QApplication::processEvents();
    main->menuEntry(QStringLiteral("mnuOpen"))->trigger();
    ChildWindow* open = main->screen(QStringLiteral("frmOpen"));
    open->findChild<QLineEdit*>(QStringLiteral("txtDataBase"))->setText(path);
    open->findChild<QPushButton*>(QStringLiteral("cmdOpen"))->click();
    main->menuEntry(QStringLiteral("mnuBookList"))->trigger();
    auto* list =
        main->screen(QStringLiteral("frmBookListing"))->findChild<QTreeView*>(QStringLiteral("lstBookList"));
    QApplication::processEvents();
    list->viewport()->repaint();
    return main;
}

const std::vector<const char*>& startStatements()
{
    static const std::vector<const char*> statements = {ScreenStatements::books.data(),
                                                        ScreenStatements::bookLookup.data(),
                                                        ScreenStatements::listingBooks.data(),
                                                        ScreenStatements::listingAuthorNames.data(),
                                                        ScreenStatements::listingBookAuthors.data(),
                                                        ScreenStatements::listingTopicNames.data(),
                                                        ScreenStatements::listingBookTopics.data(),
                                                        ScreenStatements::listingPublishers.data()};
    return statements;
}

} // namespace Bench

namespace {

using Bench::startOpenAndList;

void closeAll(std::unique_ptr<MDIForm1>& main)
{
    if (main)
        main->closeAllChildren();
    main.reset();
    CatalogueFile::close();
    QApplication::processEvents();
}

void benchStart(const Bench::Context& context, Bench::Report& report)
{
    const int n = context.books;
    const QString path = context.freshCopy(QStringLiteral("start"));
    Bench::MessageCloser closer;
    std::unique_ptr<MDIForm1> main;

    // What a start holds is what closing it all gives back (the heap, which does not move with
    // what the allocator keeps, nor with what earlier actions free meanwhile). An empty start
    // gives the main window's own share, without a catalogue.
    main = std::make_unique<MDIForm1>();
    main->show();
    QApplication::processEvents();
    double withAll = Bench::heapInUseMb();
    closeAll(main);
    const double emptyStart = withAll - Bench::heapInUseMb();

    const double ms = Bench::bestOf(3, [&] {
        closeAll(main);
        main = startOpenAndList(path);
    });
    withAll = Bench::heapInUseMb();
    closeAll(main);
    const double held = withAll - Bench::heapInUseMb();

    double sqlite = 0;
    for (const char* statement : Bench::startStatements())
        sqlite += Bench::sqliteTime(context.catalogPath, QString::fromLatin1(statement));
    const double goal = n == 32767 ? 400 : n == 100000 ? 1200 : -1;
    report.add(QStringLiteral("start, open, whole list visible"), n, ms, sqlite, goal);
    report.addMeasure(QStringLiteral("start, open, whole list: memory held"), n, held, QStringLiteral("MB"));
    report.addMeasure(QStringLiteral("start, open, whole list: held per book"), n,
                      (held - emptyStart) * 1024.0 / std::max(1, n), QStringLiteral("KiB"),
                      n >= 10000 ? 2 : -1);
}

const Bench::Registrar registrar("start", benchStart);

} // namespace
