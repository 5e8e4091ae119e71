// The books' pictures: a catalogue with one cover of about 300 KB a book opens, lists and
// moves through as fast as the same catalogue without (the ratios, goal 1.10); the next book
// with its picture shown; the cover wall's first screen; adding a 12-megapixel photo.
// TK_BENCH_COVER_KB sets the cover's size (default 300): the pictured copy takes that much
// disk a book; TK_BENCH_COVERED_BOOKS covers only the first books (the cover wall's first
// screen at a size whose every cover would not fit on the disk).
#include "BenchSupport.h"

#include "CatalogueFile.h"
#include "MDIForm1.h"
#include "books/BookPicturesPanel.h"
#include "books/frmBookMaintenance.h"
#include "data/DataControl.h"
#include "pictures/BookPictures.h"
#include "prompts/Prompts.h"
#include "search/frmCoverWall.h"
#include "store/Connection.h"
#include "store/Recordset.h"
#include "window/ChildWindow.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QListView>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTreeView>

#include <sqlite3.h>

namespace {

// A photo-like picture of `width` by `height` (noise compresses as a photograph does).
QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x / 7 + y / 5) % 256, int(random.bounded(256)), (x * y / 97) % 256);
    }
    return image;
}

QByteArray jpeg(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// A cover JPEG of about `kilobytes`.
QByteArray coverOf(int kilobytes)
{
    for (int side = 200;; side += 60) {
        QByteArray bytes = jpeg(photo(side, side * 4 / 3), 85);
        if (bytes.size() >= kilobytes * 1024)
            return bytes;
    }
}

// Gives every book of the catalogue at `path` the cover, in one transaction (straight through
// SQLite: the benchmark's set-up, not what it measures).
void addCovers(const QString& path, const BookPictures::Prepared& cover, int books)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO tblBookPicture (BookID, PictureOrder, PictureKind, PictureFormat, PictureWidth, "
        "PictureHeight, PictureThumbnail, PictureOriginal) SELECT BookID, 1, 'front cover', 'jpeg', "
        "?, ?, ?, ? FROM tblBook ORDER BY BookID LIMIT ?",
        -1, &insert, nullptr);
    sqlite3_bind_int(insert, 1, cover.size.width());
    sqlite3_bind_int(insert, 2, cover.size.height());
    sqlite3_bind_blob(insert, 3, cover.thumbnail.constData(), int(cover.thumbnail.size()), SQLITE_STATIC);
    sqlite3_bind_blob(insert, 4, cover.original.constData(), int(cover.original.size()), SQLITE_STATIC);
    sqlite3_bind_int(insert, 5, books);
    sqlite3_step(insert);
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct Times
{
    double open = 1e300;
    double list = 1e300;
    double move = 1e300; // the record moved, its fields shown
    double next = 1e300; // and its picture read and painted
};

// Opens the catalogue (the book screen's hidden load), shows the whole list, then moves to
// the next book in the middle of the book screen until its picture panel has read the book.
Times openListAndMove(MDIForm1& main, const QString& path, int books, int runs)
{
    Times best;
    for (int run = 0; run < runs; ++run) {
        main.closeAllChildren();
        CatalogueFile::close();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        best.open = std::min(best.open, Bench::bestOf(1, [&] { main.openAtStart(path); }));
        best.list = std::min(best.list, Bench::bestOf(1, [&] {
                                 main.menuEntry(QStringLiteral("mnuBookList"))->trigger();
                                 auto* list = main.screen(QStringLiteral("frmBookListing"))
                                                  ->findChild<QTreeView*>(QStringLiteral("lstBookList"));
                                 QApplication::processEvents();
                                 list->viewport()->repaint();
                             }));
        main.showScreen(QStringLiteral("frmBookMaintenance"));
        auto* screen = qobject_cast<frmBookMaintenance*>(main.screen(QStringLiteral("frmBookMaintenance")));
        auto* panel = screen->findChild<BookPicturesPanel*>();
        Recordset& rows = screen->findChild<DataControl*>(QStringLiteral("adoBook"))->recordset();
        for (int i = 0; i < 3; ++i) {
            rows.setAbsolutePosition(books / 2 + 2 * i);
            screen->moveNext();
            QApplication::processEvents();
            QElapsedTimer clock;
            clock.start();
            screen->moveNext();
            best.move = std::min(best.move, clock.nsecsElapsed() / 1e6);
            // The picture is read once the move is done, as the event loop goes on.
            QApplication::processEvents();
            panel->repaint();
            best.next = std::min(best.next, clock.nsecsElapsed() / 1e6);
        }
    }
    main.closeAllChildren();
    CatalogueFile::close();
    return best;
}

void benchPictures(const Bench::Context& context, Bench::Report& report)
{
    const int n = context.books;
    Prompts::setAll(false);
    Bench::MessageCloser closer;
    const int coverKb = qEnvironmentVariableIntValue("TK_BENCH_COVER_KB") > 0
                            ? qEnvironmentVariableIntValue("TK_BENCH_COVER_KB")
                            : 300;
    const QString plain = context.freshCopy(QStringLiteral("plain"));
    const QString pictured = context.freshCopy(QStringLiteral("pictured"));
    QString reason;
    const std::optional<BookPictures::Prepared> cover =
        BookPictures::prepare(coverOf(coverKb), QStringLiteral("cover.jpg"), &reason);
    if (!cover) {
        std::printf("pictures: %s\n", qPrintable(reason));
        return;
    }
    const int covered = qEnvironmentVariableIntValue("TK_BENCH_COVERED_BOOKS") > 0
                            ? std::min(n, qEnvironmentVariableIntValue("TK_BENCH_COVERED_BOOKS"))
                            : n;
    addCovers(pictured, *cover, covered);

    auto main = std::make_unique<MDIForm1>();
    main->show();
    const int runs = std::max(2, Bench::readRunsFor(n) / 3);
    // In turn, so both meet the shared machine alike.
    Times without, with;
    for (int round = 0; round < 2; ++round) {
        const Times a = openListAndMove(*main, plain, n, runs);
        const Times b = openListAndMove(*main, pictured, n, runs);
        without = {std::min(without.open, a.open), std::min(without.list, a.list),
                   std::min(without.move, a.move), std::min(without.next, a.next)};
        with = {std::min(with.open, b.open), std::min(with.list, b.list), std::min(with.move, b.move),
                std::min(with.next, b.next)};
    }
    const int coverKbStored = int(cover->original.size() / 1024);
    const QString size = covered == n
                             ? QStringLiteral("a %1 KB cover each").arg(coverKbStored)
                             : QStringLiteral("%1 KB covers on %2 books").arg(coverKbStored).arg(covered);
    // The ratios' goal is 1.10 when every book has its cover.
    const double goal = covered == n ? 1.10 : -1;
    const auto compare = [&](const QString& action, double withCovers, double withoutCovers, double target) {
        report.add(QStringLiteral("pictures: %1, without covers").arg(action), n, withoutCovers);
        report.add(QStringLiteral("pictures: %1, %2").arg(action, size), n, withCovers, -1, target);
        report.addMeasure(QStringLiteral("pictures: %1, with / without").arg(action), n,
                          withCovers / withoutCovers, QStringLiteral("x"), goal);
    };
    compare(QStringLiteral("open"), with.open, without.open, -1);
    compare(QStringLiteral("whole list"), with.list, without.list, -1);
    compare(QStringLiteral("next book"), with.move, without.move, -1);
    // What showing the picture adds to the move (nothing to show without covers).
    report.add(QStringLiteral("pictures: next book with its picture shown, %1").arg(size), n, with.next, -1,
               20);

    // The cover wall: the window open with its first screen painted; then until every cover
    // in view has come.
    main->openAtStart(pictured);
    double wall = 1e300;
    double coversInView = 1e300;
    for (int run = 0; run < 3; ++run) {
        if (ChildWindow* open = main->screen(QStringLiteral("frmCoverWall")))
            open->closeWithoutAsking();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QElapsedTimer clock;
        clock.start();
        main->menuEntry(QStringLiteral("mnuCoverWall"))->trigger();
        auto* window = qobject_cast<frmCoverWall*>(main->screen(QStringLiteral("frmCoverWall")));
        QApplication::processEvents();
        window->wall()->viewport()->repaint();
        wall = std::min(wall, clock.nsecsElapsed() / 1e6);
        // Every cell in view asks for its cover; the covers come in as they are read.
        const QListView* view = window->wall();
        const auto loaded = [&] {
            for (int row = 0; row < std::min(40, view->model()->rowCount()); ++row) {
                const QRect cell = view->visualRect(view->model()->index(row, 0));
                if (!cell.intersects(view->viewport()->rect()))
                    break;
                const QImage icon =
                    view->model()->index(row, 0).data(Qt::DecorationRole).value<QPixmap>().toImage();
                if (icon.pixelColor(icon.width() / 2, icon.height() / 2).lightness() > 230)
                    return false;
            }
            return true;
        };
        while (!loaded() && clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        coversInView = std::min(coversInView, clock.nsecsElapsed() / 1e6);
    }
    report.add(QStringLiteral("pictures: cover wall, first screen"), n, wall, -1, n == 100000 ? 300 : -1);
    report.add(QStringLiteral("pictures: cover wall, covers in view"), n, coversInView);
    // Scrolling: a screen further down, painted, the covers asked for as the cells come into
    // view (they come in afterwards, off the GUI thread); a frame takes 16 ms.
    if (auto* window = qobject_cast<frmCoverWall*>(main->screen(QStringLiteral("frmCoverWall")))) {
        QListView* view = window->wall();
        QScrollBar* bar = view->verticalScrollBar();
        constexpr int screens = 40;
        double slowest = 0;
        for (int i = 0; i < screens; ++i) {
            slowest = std::max(slowest, Bench::bestOf(1, [&] {
                                   bar->setValue(bar->value() + bar->pageStep());
                                   view->viewport()->repaint();
                               }));
            QApplication::processEvents();
        }
        report.add(QStringLiteral("pictures: cover wall, a screen down, slowest of %1").arg(screens), n,
                   slowest, -1, 16);
    }
    main->closeAllChildren();
    main.reset();
    CatalogueFile::close();

    // A 12-megapixel camera photo: read, checked, its thumbnail made, stored.
    const QByteArray camera = jpeg(photo(4000, 3000), 90);
    Connection connection(Connection::catalogueConnectionString(plain));
    connection.open();
    const double add = Bench::bestOf(3, [&] {
        const auto picture = BookPictures::prepare(camera, QStringLiteral("camera.jpg"), nullptr);
        BookPictures::add(connection, 1, *picture);
    });
    report.add(
        QStringLiteral("pictures: add a 12-megapixel photo (%1 MB)").arg(camera.size() / (1024 * 1024)), n,
        add, -1, 500);
}

const Bench::Registrar registrar("pictures", benchPictures);

} // namespace
