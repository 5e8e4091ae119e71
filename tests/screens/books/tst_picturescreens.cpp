// The books' pictures on the screens: the book screen's panel following the record, adding by
// file, paste and drop, refusing what is not a picture, reordering and removing; the picture
// window; the cover wall.
#include "../../core/pictures/PictureSamples.h"
#include "MainWindowFixture.h"
#include "books/BookPicturesPanel.h"
#include "books/frmBookMaintenance.h"
#include "books/frmBookPictures.h"
#include "pictures/BookPictures.h"
#include "prompts/Prompts.h"
#include "search/frmCoverWall.h"
#include "store/CurrentCatalogue.h"
#include "window/MessageBox.h"
#include "window/ReportWindow.h"

#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using TestSupport::ModalAnswerer;
namespace P = BookPictures;

namespace {

// Returns the full path of the file written. Opening with WriteOnly empties an existing file of
// that name first, and a short write counts as a failure just as a refused open does. The run is
// ended with qFatal because QVERIFY can only be used in a function that returns nothing. The file
// is closed when the QFile goes out of scope, so the bytes are on disk for whoever opens the path
// next.
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// One pixel is enough to tell a cover from an empty frame. For a null pixmap the position 0, 0
// lies outside the image and the colour comes back invalid, which isBlue answers with false, so a
// waiting check simply tries again.
QColor middleOf(const QPixmap& pixmap)
{
    return pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2);
}

// The sample pictures are blue where they are not yellow; the empty frames are light grey.
bool isBlue(const QColor& colour)
{
    // Both halves are needed: a light grey such as 220, 220, 220 has plenty of blue but fails on
    // red, while a yellow such as 255, 255, 0 fails on both.
    return colour.blue() > 120 && colour.red() < 90;
}

} // namespace

// Each test function gets its own main window and catalogue from init, with the same three books,
// so no test depends on what another one added, moved or removed. Only the folder of sample files
// is shared between them.
class tst_picturescreens final : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init can build it and cleanup can take it down around each test
    // function.
    std::unique_ptr<MainWindowFixture> m_fixture;
    // Lives as long as the test object and is not emptied between tests, so the tests use
    // different file names in it.
    QTemporaryDir m_files;
    // The book numbers the catalogue gave out, set again by init before each test.
    int m_first = 0, m_second = 0, m_third = 0;

    // Goes through prepare and add, the picture store's own functions, rather than the panel.
    // QVERIFY2 keeps an empty result from being dereferenced, but it leaves only this helper: the
    // caller carries on, with the test already marked as failed.
    static void addPicture(const TestSupport::TempCatalogue& catalogue, int book, int width, int height)
    {
        QString reason;
        const auto picture =
            P::prepare(PictureSamples::encoded(PictureSamples::landscape(width, height), "png"),
                       QStringLiteral("sample.png"), &reason);
        QVERIFY2(picture, qPrintable(reason));
        P::add(*catalogue.connect(), book, *picture);
    }
    // The book screen, loaded hidden as the catalogue opened, shown as the Books button shows it.
    frmBookMaintenance* openBooks()
    {
        // Showing comes first: screen() alone also hands out the screen while it is still hidden,
        // which panelFollowsTheRecord relies on.
        m_fixture->main->showScreen(QStringLiteral("frmBookMaintenance"));
        return qobject_cast<frmBookMaintenance*>(
            m_fixture->main->screen(QStringLiteral("frmBookMaintenance")));
    }
    BookPicturesPanel* panelOf(QWidget* books)
    {
        return TestSupport::requiredChild<BookPicturesPanel>(books, QStringLiteral("fraBookPictures"));
    }
    QPushButton* button(QWidget* parent, const char* name)
    {
        return TestSupport::requiredChild<QPushButton>(parent, QLatin1String(name));
    }
    // Counts the rows in the table itself, so a test can hold what is stored against what the
    // panel says it shows.
    int pictures(int book) const
    {
        return m_fixture->catalogue
            ->scalar(QStringLiteral("select count(*) from tblBookPicture where BookID = ?"), {book})
            .toInt();
    }

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }
    void init()
    {
        Prompts::setAll(false);
        // Filled before it is opened: a book screen opened on an empty catalogue starts adding.
        m_fixture = std::make_unique<MainWindowFixture>(
            TestSupport::TempCatalogue::Empty, [this](const TestSupport::TempCatalogue& catalogue) {
                // In title order: Alpha, Beta, Gamma.
                m_first = catalogue.addBook(QStringLiteral("Alpha"));
                m_second = catalogue.addBook(QStringLiteral("Beta"));
                m_third = catalogue.addBook(QStringLiteral("Gamma"));
                // The shapes tell the pictures apart later: Alpha has one lying picture, Beta has
                // none, and Gamma has an upright one followed by a lying one. The order of Gamma's
                // two matters, since the first picture a book gets is its front cover.
                addPicture(catalogue, m_first, 400, 200);
                addPicture(catalogue, m_third, 100, 300);
                addPicture(catalogue, m_third, 300, 100);
            });
    }
    // Qt Test calls this after a failed test too, so the next init starts without the old window.
    void cleanup() { m_fixture.reset(); }

    void panelFollowsTheRecord();
    void addsByFilePasteAndDrop();
    void refusesWhatIsNotAPicture();
    void reordersAndRemoves();
    void pictureWindowShowsDescribesAndSaves();
    void coverWallShowsCoversAndOpensBooks();
    void inventoryOpensFromTheReportsMenu();
};

// Walks Alpha, Beta and Gamma with the Next button, then starts a new book. The panel reads its
// pictures some time after the record changes, so checks that follow a change of record wait,
// while checks on pictures already read do not.
void tst_picturescreens::panelFollowsTheRecord()
{
    auto* hidden =
        qobject_cast<frmBookMaintenance*>(m_fixture->main->screen(QStringLiteral("frmBookMaintenance")));
    QVERIFY(hidden && !hidden->isVisible());
    // Nothing is read for a screen no one sees, however long the event loop runs.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Alpha does have a picture, so 0 shows that it has not been read yet.
    QCOMPARE(panelOf(hidden)->pictureCount(), 0);
    frmBookMaintenance* books = openBooks();
    QVERIFY(books->isVisible());
    BookPicturesPanel* panel = panelOf(books);
    auto* image = TestSupport::requiredChild<QLabel>(panel, QStringLiteral("imgBookPicture"));
    QTRY_COMPARE(panel->pictureCount(), 1);
    QVERIFY(image->pixmap().width() > image->pixmap().height()); // Alpha's landscape
    QTest::mouseClick(button(books, "cmdNext"), Qt::LeftButton);
    // The book changes with the click itself; only its pictures come later.
    QCOMPARE(panel->book(), std::optional<qint64>(m_second));
    // A count of 0 looks the same for a book not yet read and for one without pictures, so the
    // wait is for the label's text.
    QTRY_COMPARE(image->text(), QStringLiteral("No pictures"));
    QCOMPARE(panel->pictureCount(), 0);
    QVERIFY(!button(panel, "cmdPictureRemove")->isEnabled());
    QTest::mouseClick(button(books, "cmdNext"), Qt::LeftButton);
    QTRY_COMPARE(panel->pictureCount(), 2);
    QVERIFY(image->pixmap().height() > image->pixmap().width()); // Gamma's first is upright
    auto* caption = TestSupport::requiredChild<QLabel>(panel, QStringLiteral("lblPictureCaption"));
    QCOMPARE(caption->text(), QStringLiteral("1 of 2: front cover"));
    QTest::mouseClick(button(panel, "cmdPictureNext"), Qt::LeftButton);
    QCOMPARE(caption->text(), QStringLiteral("2 of 2: other"));
    QVERIFY(image->pixmap().width() > image->pixmap().height());

    // While a new book is added there is nothing to add pictures to.
    QTest::mouseClick(button(books, "cmdAdd"), Qt::LeftButton);
    QTRY_VERIFY(!panel->book());
    QVERIFY(!panel->isVisible());
    QVERIFY(!button(panel, "cmdPictureAdd")->isEnabled());
}

// Works on Beta, which starts with no pictures, so the count goes 1, 2, 3 as each way of adding is
// tried.
void tst_picturescreens::addsByFilePasteAndDrop()
{
    frmBookMaintenance* books = openBooks();
    BookPicturesPanel* panel = panelOf(books);
    QTest::mouseClick(button(books, "cmdNext"), Qt::LeftButton);
    QTRY_COMPARE(panel->book(), std::optional<qint64>(m_second));

    // By file, through the dialog.
    const QString jpeg = writeFile(m_files.path(), QStringLiteral("cover.jpg"),
                                   PictureSamples::encoded(PictureSamples::landscape(), "jpeg"));
    {
        // Set up before the click, because the dialog needs an answer while it is open. Any other
        // modal window is closed, so an unexpected message shows up as a wrong count rather than a
        // test that hangs. The braces keep the answerer until the row is stored.
        ModalAnswerer answer([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal))
                TestSupport::acceptFileDialog(dialog, jpeg);
            else
                modal->close();
        });
        QTest::mouseClick(button(panel, "cmdPictureAdd"), Qt::LeftButton);
        QTRY_COMPARE(pictures(m_second), 1);
    }
    QCOMPARE(panel->pictureCount(), 1);

    // Pasted from the clipboard.
    QGuiApplication::clipboard()->setImage(PictureSamples::landscape(50, 80));
    QTest::mouseClick(button(panel, "cmdPicturePaste"), Qt::LeftButton);
    QCOMPARE(pictures(m_second), 2);
    QCOMPARE(panel->shownIndex(), 1); // the one added is shown

    // Dropped from a file manager.
    const QString webp = writeFile(m_files.path(), QStringLiteral("spine.webp"),
                                   PictureSamples::encoded(PictureSamples::landscape(), "webp"));
    // The two events below only point to this data, so it has to outlive both of them.
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(webp)});
    // The events are sent straight to the panel, without a real drag. The enter event must be
    // accepted, since in a real drag a widget that ignores it is never given the drop.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &drop);
    QCOMPARE(pictures(m_second), 3);

    // Read back in the order of adding. The first picture of a book without any becomes the front
    // cover and the third is filed as other. Files keep their own format, while the pasted image,
    // which had none, is stored as png.
    const std::vector<P::Picture> added = P::ofBook(*m_fixture->catalogue->connect(), m_second);
    QCOMPARE(added[0].kind, P::Kind::FrontCover);
    QCOMPARE(added[0].format, QStringLiteral("jpeg"));
    QCOMPARE(added[1].format, QStringLiteral("png"));
    QCOMPARE(added[1].size, QSize(50, 80));
    QCOMPARE(added[2].format, QStringLiteral("webp"));
    QCOMPARE(added[2].kind, P::Kind::Other);
}

void tst_picturescreens::refusesWhatIsNotAPicture()
{
    frmBookMaintenance* books = openBooks();
    BookPicturesPanel* panel = panelOf(books);
    QTRY_COMPARE(panel->pictureCount(), 1);
    // The text file is put first in the list below, so a panel that gave up at the first refusal
    // would add nothing and fail the test.
    const QString text = writeFile(m_files.path(), QStringLiteral("notes.txt"), "A list of books\n");
    const QString photo = writeFile(m_files.path(), QStringLiteral("ok.png"),
                                    PictureSamples::encoded(PictureSamples::landscape(), "png"));
    // Kept for the whole test, so its count runs on: 1 after the files, 2 after the clipboard.
    ModalAnswerer answer(MsgBox::OK);
    // The picture among them is added; the text file is told, by name and why.
    QCOMPARE(panel->addFiles({text, photo}), 1);
    QCOMPARE(answer.count(), 1);
    QVERIFY2(answer.text().contains(QStringLiteral("'notes.txt' is not a picture Tomekeep can read")),
             qPrintable(answer.text()));
    QCOMPARE(pictures(m_first), 2);

    // A clipboard without a picture adds nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("just text"));
    QCOMPARE(panel->pasteFromClipboard(), 0);
    QCOMPARE(answer.count(), 2);
    QVERIFY(answer.text().contains(QStringLiteral("The clipboard holds no picture.")));
    QCOMPARE(pictures(m_first), 2);
}

void tst_picturescreens::reordersAndRemoves()
{
    frmBookMaintenance* books = openBooks();
    BookPicturesPanel* panel = panelOf(books);
    QTest::mouseClick(button(books, "cmdLast"), Qt::LeftButton);
    QTRY_COMPARE(panel->pictureCount(), 2);
    // The picture numbers before the move, upright then lying. Moving must change the order and
    // leave the numbers alone, so they identify the pictures in all the checks that follow.
    const std::vector<P::Picture> before = P::ofBook(*m_fixture->catalogue->connect(), m_third);
    QTest::mouseClick(button(panel, "cmdPictureLater"), Qt::LeftButton);
    QCOMPARE(panel->shownIndex(), 1); // the picture moved stays shown
    std::vector<P::Picture> after = P::ofBook(*m_fixture->catalogue->connect(), m_third);
    QCOMPARE(after[0].id, before[1].id);
    QCOMPARE(after[1].id, before[0].id);
    // The picture shown is now the last one and cannot go any later.
    QVERIFY(!button(panel, "cmdPictureLater")->isEnabled());

    {
        // The braces end this answerer before the one that says Yes is made.
        ModalAnswerer no(MsgBox::No);
        QTest::mouseClick(button(panel, "cmdPictureRemove"), Qt::LeftButton);
        QCOMPARE(no.count(), 1);
    }
    QCOMPARE(pictures(m_third), 2);
    ModalAnswerer yes(MsgBox::Yes);
    QTest::mouseClick(button(panel, "cmdPictureRemove"), Qt::LeftButton);
    QCOMPARE(pictures(m_third), 1);
    QCOMPARE(panel->pictureCount(), 1);
    // The picture moved to the end was the one shown and so the one removed, which leaves the one
    // that was second at first.
    QCOMPARE(P::ofBook(*m_fixture->catalogue->connect(), m_third).front().id, before[1].id);
}

void tst_picturescreens::pictureWindowShowsDescribesAndSaves()
{
    frmBookMaintenance* books = openBooks();
    BookPicturesPanel* panel = panelOf(books);
    QTest::mouseClick(button(books, "cmdLast"), Qt::LeftButton);
    QTRY_COMPARE(panel->pictureCount(), 2);
    QTest::mouseClick(button(panel, "cmdPictureView"), Qt::LeftButton);
    auto* window = qobject_cast<frmBookPictures*>(m_fixture->main->screen(QStringLiteral("frmBookPictures")));
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    auto* position = TestSupport::requiredChild<QLabel>(window, QStringLiteral("lblPicturePosition"));
    QCOMPARE(TestSupport::requiredChild<QLabel>(window, QStringLiteral("lblBookTitle"))->text(),
             QStringLiteral("Gamma"));
    QCOMPARE(position->text(), QStringLiteral("Picture 1 of 2"));
    QTest::mouseClick(button(window, "cmdNextPicture"), Qt::LeftButton);
    QCOMPARE(position->text(), QStringLiteral("Picture 2 of 2"));
    QVERIFY(!button(window, "cmdNextPicture")->isEnabled());

    // The caption typed is kept, and the book screen's panel shows it.
    auto* caption = TestSupport::requiredChild<QLineEdit>(window, QStringLiteral("txtPictureCaption"));
    caption->setText(QStringLiteral("Inscribed to the author's sister"));
    // Setting the text from code does not send this signal, as Enter or leaving the field would,
    // so it is sent by hand.
    emit caption->editingFinished();
    const std::vector<P::Picture> stored = P::ofBook(*m_fixture->catalogue->connect(), m_third);
    QCOMPARE(stored[1].caption, QStringLiteral("Inscribed to the author's sister"));
    // The panel still stands on the first picture, as moving on in the window does not move it.
    QTest::mouseClick(button(panel, "cmdPictureNext"), Qt::LeftButton);
    QVERIFY(TestSupport::requiredChild<QLabel>(panel, QStringLiteral("lblPictureCaption"))
                ->text()
                .endsWith(QStringLiteral("Inscribed to the author's sister")));

    // Saved back as it was given.
    const QString saved = QDir(m_files.path()).filePath(QStringLiteral("saved.png"));
    QString error;
    QVERIFY2(window->saveShown(saved, &error), qPrintable(error));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared byte for byte with the stored original, so a picture that was encoded again would
    // fail.
    QCOMPARE(file.readAll(), P::original(*m_fixture->catalogue->connect(), stored[1].id));
    QVERIFY(!window->saveShown(QStringLiteral("/no/such/folder/x.png"), &error));
    QVERIFY(error.contains(QStringLiteral("cannot be written")));
}

void tst_picturescreens::coverWallShowsCoversAndOpensBooks()
{
    auto* wall =
        m_fixture->open<frmCoverWall>(QStringLiteral("mnuCoverWall"), QStringLiteral("frmCoverWall"));
    QVERIFY(wall);
    QListView* view = wall->wall();
    QAbstractItemModel* model = view->model();
    QCOMPARE(model->rowCount(), 3);
    // In the listing's order, by book number.
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Alpha"));
    // The number is widened because QCOMPARE wants both sides to be of the same type.
    QCOMPARE(wall->bookAt(2), qint64(m_third));
    QCOMPARE(TestSupport::requiredChild<QLabel>(wall, QStringLiteral("lblCoverWallCount"))->text(),
             QStringLiteral("3 books"));
    // The covers come in as they are asked for; a book without one keeps its empty frame.
    for (int row = 0; row < 3; ++row)
        model->index(row, 0).data(Qt::DecorationRole);
    // Each try asks the model again, so the empty frame given at first is replaced once the cover
    // has been read.
    QTRY_VERIFY(isBlue(middleOf(model->index(0, 0).data(Qt::DecorationRole).value<QPixmap>())));
    QTRY_VERIFY(isBlue(middleOf(model->index(2, 0).data(Qt::DecorationRole).value<QPixmap>())));
    // Checked after both neighbours have their covers; any sooner, a frame still waiting for its
    // cover would pass as well.
    QVERIFY(!isBlue(middleOf(model->index(1, 0).data(Qt::DecorationRole).value<QPixmap>())));

    // Words typed in the filter box narrow the wall as they narrow the listing.
    auto* filter = TestSupport::requiredChild<QLineEdit>(wall, QStringLiteral("txtFilter"));
    filter->setText(QStringLiteral("gam"));
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(wall->bookAt(0), qint64(m_third));
    // No waiting here: Gamma's cover was read before the filter, and it has to follow the book
    // from row 2 to row 0.
    QVERIFY(isBlue(middleOf(model->index(0, 0).data(Qt::DecorationRole).value<QPixmap>())));
    QCOMPARE(TestSupport::requiredChild<QLabel>(wall, QStringLiteral("lblCoverWallCount"))->text(),
             QStringLiteral("1 book"));
    filter->clear();
    QCOMPARE(model->rowCount(), 3);

    // Enter on a book (as a double-click) opens it on the book screen.
    view->setCurrentIndex(model->index(1, 0));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(m_fixture->main->screen(QStringLiteral("frmBookMaintenance")));
    auto* books =
        qobject_cast<frmBookMaintenance*>(m_fixture->main->screen(QStringLiteral("frmBookMaintenance")));
    // The screen may exist already, hidden, so only the book it stands on shows that Enter worked.
    // Beta is used because it is not the book the screen starts with.
    QTRY_COMPARE(books->currentBookId(), std::optional<qint64>(m_second));
}

void tst_picturescreens::inventoryOpensFromTheReportsMenu()
{
    QMenu* reports = m_fixture->main->findChild<QMenu*>(QStringLiteral("mnuReports"));
    QVERIFY(reports);
    QStringList names;
    for (QAction* action : reports->actions())
        names << action->objectName();
    // Last, under a separator of its own.
    QCOMPARE(names.mid(names.size() - 2), (QStringList{"mnuSepRepInventory", "mnuRepInventory"}));
    QVERIFY(names.indexOf(QStringLiteral("mnuRepTopicOrder")) <
            names.indexOf(QStringLiteral("mnuRepInventory")));
    m_fixture->main->menuEntry(QStringLiteral("mnuRepInventory"))->trigger();
    QTRY_VERIFY(m_fixture->main->screen(QStringLiteral("rptInventory")));
    auto* window = qobject_cast<ReportWindow*>(m_fixture->main->screen(QStringLiteral("rptInventory")));
    QVERIFY(window);
    const Report::Layout* layout = window->document().layout();
    QVERIFY(layout);
    int covers = 0;
    for (const Report::Page& page : layout->pages)
        covers += int(page.pictures.size());
    // Three pictures are stored, but Gamma's second is not a front cover and Beta has none, so the
    // pages together hold 1 + 1.
    QCOMPARE(covers, 2); // Alpha's and Gamma's front covers
    QVERIFY(layout->pages.back().text().contains(QStringLiteral("Whole collection: 3 books")));
}

// Supplies main with the application object that widgets need. The moc file is included after it
// because the class is declared in this source file and not in a header.
QTEST_MAIN(tst_picturescreens)
#include "tst_picturescreens.moc"
