/*
 * Runs the look-up dialog against a small HTTP server that plays both book sources, and the
 * barcode scanner against drawn pictures in place of a camera. In the look-up tests, canned
 * answers go to the server as routes, a BookLookup is pointed at that server, and the dialog asks
 * by itself once it is shown. The tests then wait for its table or status text to settle, set
 * ticks, press the take button and read back the result. The scanner tests push pictures in and
 * wait for its signal. Server, catalogue and dialogs are local to a test, so routes must be added
 * before the dialog that needs them.
 */
#include "LocalHttpServer.h"
#include "LookupTestSupport.h"
#include "TestSupport.h"
#include "lookup/Barcode.h"
#include "lookup/LookupSource.h"
#include "lookup/dlgLookUpBook.h"
#include "lookup/dlgScanBarcode.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtTest>

// The look-up dialog as a user meets it: the answers of two sources beside the book's own
// fields, the empty fields ticked to be taken, one tick a row, and what was taken handed back
// with its authors, publisher and topics matched to the catalogue.
using LookupTestSupport::answer;
using LookupTestSupport::cameraFrame;

class TestLookupDialog final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answersStandBesideTheBooksOwnFields();
    void failuresAreSaidPerSource();
    void theScannerReadsCameraFrames();
    void theScannerReadsPhotos();
};

namespace {

// Used twice with the same size in one test: once as the body the server sends, once as the
// expected cover. The two are compared byte for byte, so the picture has one fixed colour and
// nothing that varies between calls.
QByteArray pngOfSize(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

} // namespace

void TestLookupDialog::initTestCase()
{
    TestSupport::initEnvironment();
}

void TestLookupDialog::answersStandBesideTheBooksOwnFields()
{
    LocalHttpServer server;
    // Both answers name their covers on the local server: the dialog fetches every cover shown.
    QByteArray openLibrary = answer(QStringLiteral("openlibrary-isbn.json"));
    // Only the host part is replaced. The path of the cover stays as it is in the answer, which is
    // why a route for /b/id/6979861-L.jpg is added below.
    openLibrary.replace("https://covers.openlibrary.org", server.url().toString().toUtf8());
    QByteArray google = answer(QStringLiteral("google-isbn.json"));
    // Keeps the request for Google's cover on the local server as well. The test waits for Open
    // Library's cover alone, so it does not depend on how this one is answered.
    google.replace("http://books.google.com", server.url().toString().toUtf8());
    server.addRoute({QStringLiteral("/ol/api/books"), {}, 200, "application/json", openLibrary, 0});
    server.addRoute({QStringLiteral("/b/id/6979861-L.jpg"), {}, 200, "image/png", pngOfSize(60, 90), 0});
    server.addRoute({QStringLiteral("/gb/volumes"), {}, 200, "application/json", google, 0});

    TestSupport::TempCatalogue catalogue;
    // The catalogue holds the forenames in full while the answer shows "J.R.R.", so the match
    // expected below has to work from initials.
    const int tolkien = catalogue.addAuthor(QStringLiteral("John Ronald Reuel"), QStringLiteral("Tolkien"));
    const std::unique_ptr<Connection> connection = catalogue.connect();
    // Each source adds its own path to the base given here: /ol becomes /ol/api/books and /gb
    // becomes /gb/volumes. The two prefixes let one server play both sources.
    BookLookup lookup({{LookupSources::named("OpenLibrary"), server.url("/ol")},
                       {LookupSources::named("GoogleBooks"), server.url("/gb")}});

    // Title and year are filled and the rest is left empty, which gives both cases: fields the
    // book keeps and fields an answer may fill. "Hobbit" differs from the answer's title, so the
    // result shows which of the two was taken.
    BookFacts own;
    own.title = QStringLiteral("Hobbit");
    own.year = 1937;
    dlgLookUpBook dialog(own, {QStringLiteral("9780261102217"), {}, {}}, lookup, *connection);
    dialog.show();
    auto* table = TestSupport::requiredChild<QTableWidget>(&dialog, "grdLookupAnswers");
    // Column 0 is the book itself and each source that answered adds one, so 3 means both answers
    // are in. The macro keeps events running while it waits, and without that no reply would
    // arrive.
    QTRY_COMPARE(table->columnCount(), 3);
    auto* status = TestSupport::requiredChild<QLabel>(&dialog, "lblLookupStatus");
    QVERIFY2(status->text().contains(QLatin1String("Open Library: found the book.")),
             qPrintable(status->text()));

    // The book's own title and year stay unless the user ticks an answer; its empty fields are
    // taken from the first answer that has them.
    QVERIFY(!dialog.takes(dlgLookUpBook::Title));
    QVERIFY(!dialog.takes(dlgLookUpBook::Year));
    QVERIFY(dialog.takes(dlgLookUpBook::Pages));
    QVERIFY(dialog.takes(dlgLookUpBook::Place)); // only Open Library knows the place
    // The answers may come in either order, so the header tells which source has column 1. The
    // other column is 3 minus that one: 1 gives 2 and 2 gives 1.
    const int openLibraryColumn = table->horizontalHeaderItem(1)->text() == u"Open Library" ? 1 : 2;
    const int googleColumn = 3 - openLibraryColumn;
    QCOMPARE(table->item(dlgLookUpBook::Authors, openLibraryColumn)->text(),
             QStringLiteral("Tolkien, J.R.R. (in the catalogue)"));
    QCOMPARE(table->item(dlgLookUpBook::Subjects, googleColumn)->text(), QStringLiteral("Fiction (new)"));

    // One tick a row: ticking Google's publisher takes it instead of the first answer's.
    table->item(dlgLookUpBook::Publisher, googleColumn)->setCheckState(Qt::Checked);
    // Compared at once, with no events processed in between, so the other tick has to go while
    // setCheckState is still running. If Google answered first its box is ticked already, and the
    // comparison holds as well.
    QCOMPARE(table->item(dlgLookUpBook::Publisher, openLibraryColumn)->checkState(), Qt::Unchecked);
    table->item(dlgLookUpBook::Title, openLibraryColumn)->setCheckState(Qt::Checked);
    // The cover comes with a request of its own after the answer, so its cell has no icon at
    // first. It is ticked only once the picture is there.
    QTRY_VERIFY(!table->item(dlgLookUpBook::Cover, openLibraryColumn)->icon().isNull());
    table->item(dlgLookUpBook::Cover, openLibraryColumn)->setCheckState(Qt::Checked);

    TestSupport::requiredChild<QPushButton>(&dialog, "cmdTake")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const BookFacts taken = dialog.taken();
    QCOMPARE(taken.title, QStringLiteral("The Hobbit: or There and Back Again"));
    QCOMPARE(taken.year, 1937);
    QCOMPARE(taken.pages, 310);
    QCOMPARE(taken.publisher, QStringLiteral("HarperCollins UK"));
    QCOMPARE(taken.place, QStringLiteral("London"));
    const LookupMatch::Proposal proposal = dialog.proposal();
    QCOMPARE(proposal.authors.size(), 1);
    // An id from the catalogue marks a matched author. The publisher is not in the catalogue, so
    // its id is 0 and its name and place are proposed for a new row.
    QCOMPARE(proposal.authors.first().id, tolkien);
    QCOMPARE(proposal.publisher.name, QStringLiteral("HarperCollins UK"));
    QCOMPARE(proposal.publisher.place, QStringLiteral("London"));
    QCOMPARE(proposal.publisher.id, 0);
    QCOMPARE(dialog.cover(), pngOfSize(60, 90));
    // Nothing was written.
    QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblAuthor")).toInt(), 1);
}

void TestLookupDialog::failuresAreSaidPerSource()
{
    LocalHttpServer server;
    // Two different failures: an empty JSON object with status 200 means the source answered but
    // has no such book, while 503 means it did not serve the request.
    server.addRoute({QStringLiteral("/ol/api/books"), {}, 200, "application/json", "{}", 0});
    server.addRoute({QStringLiteral("/gb/volumes"), {}, 503, "text/html", "<html>down</html>", 0});
    TestSupport::TempCatalogue catalogue;
    const std::unique_ptr<Connection> connection = catalogue.connect();
    BookLookup lookup({{LookupSources::named("OpenLibrary"), server.url("/ol")},
                       {LookupSources::named("GoogleBooks"), server.url("/gb")}});
    dlgLookUpBook dialog(BookFacts{}, {QStringLiteral("0261102214"), {}, {}}, lookup, *connection);
    dialog.show();
    auto* status = TestSupport::requiredChild<QLabel>(&dialog, "lblLookupStatus");
    QTRY_VERIFY(!status->text().contains(QStringLiteral("asking")));
    // The whole text is compared, so there is one line for each source and they stand in this
    // order, whichever reply came first.
    QCOMPARE(status->text(),
             QStringLiteral("Open Library does not know the ISBN 0261102214.\n"
                            "Google Books refused the request (HTTP 503, Service Unavailable)."));
    QVERIFY(!TestSupport::requiredChild<QPushButton>(&dialog, "cmdTake")->isEnabled());
}

void TestLookupDialog::theScannerReadsCameraFrames()
{
    // Book after book: the same book held still is one scan.
    dlgScanBarcode scanner(true);
    QSignalSpy scanned(&scanner, &dlgScanBarcode::isbnScanned);
    scanner.videoSink()->setVideoFrame(cameraFrame(QStringLiteral("9780261102217")));
    // QSignalSpy::wait counts only signals that arrive while it waits. The scanner must therefore
    // report from the event loop and not from inside setVideoFrame.
    QVERIFY(scanned.wait(10000));
    QCOMPARE(scanned.first().first().toString(), QStringLiteral("9780261102217"));
    // The same book again. A second report of it would take index 1 in the spy, and the comparison
    // with 9783423118217 below would fail.
    scanner.videoSink()->setVideoFrame(cameraFrame(QStringLiteral("9780261102217")));
    QTRY_COMPARE_WITH_TIMEOUT(scanner.lastIsbn(), QStringLiteral("9780261102217"), 5000);
    // Frames keep coming while the next book is shown.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // The lambda runs again at each poll and sends a fresh frame, so a single frame that
            // is not taken up does not fail the test.
            scanner.videoSink()->setVideoFrame(cameraFrame(QStringLiteral("9783423118217")));
            return scanned.size() == 2;
        }(),
        10000);
    QCOMPARE(scanned.at(1).first().toString(), QStringLiteral("9783423118217"));
    QVERIFY(scanner.isVisible() || scanner.result() != QDialog::Accepted);

    // One book: the scanner closes with it.
    dlgScanBarcode once(false);
    once.show();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            once.videoSink()->setVideoFrame(cameraFrame(QStringLiteral("9780261102217")));
            return once.result() == QDialog::Accepted;
        }(),
        10000);
    QCOMPARE(once.lastIsbn(), QStringLiteral("9780261102217"));
}

void TestLookupDialog::theScannerReadsPhotos()
{
    QTemporaryDir folder;
    const QString photo = folder.filePath(QStringLiteral("back.png"));
    QImage picture(500, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the picture before the
        // picture is saved.
        QPainter painter(&picture);
        painter.drawImage(40, 60, Barcode::ean13Picture(QStringLiteral("9780261102217"), 400, 160));
    }
    QVERIFY(picture.save(photo));
    const QString notAPicture = folder.filePath(QStringLiteral("notes.txt"));
    QFile text(notAPicture);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    // Closing writes the buffered text to disk before the scanner opens the file.
    text.close();

    dlgScanBarcode scanner(true);
    QSignalSpy scanned(&scanner, &dlgScanBarcode::isbnScanned);
    scanner.scanPhoto(notAPicture);
    auto* status = TestSupport::requiredChild<QLabel>(&scanner, "lblScanStatus");
    QVERIFY2(status->text().startsWith(notAPicture + QStringLiteral(" is not a picture that can be read")),
             qPrintable(status->text()));
    scanner.scanPhoto(photo);
    // The spy has been listening since before the text file was tried, so the first entry being
    // this ISBN also shows that the refused file reported nothing and left the scanner working.
    QVERIFY(scanned.wait(10000));
    QCOMPARE(scanned.first().first().toString(), QStringLiteral("9780261102217"));
}

QTEST_MAIN(TestLookupDialog)
#include "tst_lookupdialog.moc"
