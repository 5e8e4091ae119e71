// The books' pictures as data: what is taken and what is refused, the camera's orientation,
// order, removal and reordering, the cascade with the book, the thumbnails read on their own
// thread, and a kill while adding.
#include "CatalogueDump.h"
#include "PictureSamples.h"
#include "TestSupport.h"

#include "backup/Backups.h"
#include "exchange/CatalogueCsv.h"
#include "pictures/BookPictures.h"
#include "pictures/ThumbnailLoader.h"
#include "store/CatalogueShape.h"
#include "store/CompactionEngine.h"
#include "store/Connection.h"
#include "store/OwnFields.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using TestSupport::TempCatalogue;
namespace P = BookPictures;

namespace {

// When this variable is set, main runs the kill test's child instead of the tests; its value is
// the path of the catalogue to add to.
const char* const childVariable = "TK_ADD_PICTURES_INTO";

// Keeps the order of the vector, so comparing the result with a list of ids checks order as well
// as presence.
QList<qint64> idsOf(const std::vector<P::Picture>& pictures)
{
    QList<qint64> ids;
    for (const P::Picture& picture : pictures)
        ids << picture.id;
    return ids;
}

// Makes a PNG of the given size and prepares it as a user's file would be. A refusal ends the
// whole run through qFatal: the function returns a value, so QVERIFY cannot be used here, and the
// kill test's child calls it outside QtTest.
P::Prepared sample(int width = 400, int height = 200)
{
    QString reason;
    const auto prepared = P::prepare(PictureSamples::encoded(PictureSamples::landscape(width, height), "png"),
                                     QStringLiteral("sample.png"), &reason);
    if (!prepared)
        qFatal("%s", qPrintable(reason));
    return *prepared;
}

// The child of the kill test: adds pictures to book 1 of the catalogue until it is killed,
// telling each one done on standard output.
int addPicturesUntilKilled(const QString& path)
{
    Connection connection(Connection::catalogueConnectionString(path));
    connection.open();
    // Prepared once, before the loop, so that the loop does nothing but add and tell, and a kill
    // is likely to fall inside an add.
    const P::Prepared picture = sample(1600, 1200);
    // The loop has no way out of its own; the parent's kill ends it.
    for (int i = 1;; ++i) {
        P::add(connection, 1, picture);
        // Told only after add has returned, so a number the parent has read stands for a picture
        // already added. That is what lets the parent ask for at least three.
        printf("added %d\n", i);
        // Standard output is a pipe here and so is buffered in blocks; without the flush the
        // parent would wait long after the third picture for its line.
        fflush(stdout);
    }
}

} // namespace

// The class has no fields: each test that needs a catalogue makes its own temporary one, so no
// test depends on what another left behind.
class TestBookPictures final : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test. The kill test's child leaves main before the
    // tests start, so it does not come through here.
    void initTestCase() { TestSupport::initEnvironment(); }

    // QtTest calls a slot ending in _data first, then runs the slot of the same name once for each
    // row it gave.
    void takesOrRefuses_data();
    void takesOrRefuses();
    void cameraOrientationIsHonoured();
    void largePhotoGetsASmallThumbnail();
    void keepsOrderThroughRemoveAndMove();
    void picturesGoWithTheirBook();
    void wholeCheckPassesWithPictures();
    void loaderGivesFirstThumbnails();
    void killWhileAddingLeavesWholePictures();
    void wholeCatalogueCsvCarriesPictures();
    void olderCsvFolderImportsWithoutPictures();
    void csvFolderWithABadPictureIsRefused_data();
    void csvFolderWithABadPictureIsRefused();
    void backupRestoreAndCompactionKeepPictures();
    void everyKindOfRowSurvivesCsvCompactionAndRestore();
};

// A row with a format must be taken and kept under that format; a row without one must be refused
// with the given words in the reason. The reason column is not read for the rows that are taken.
void TestBookPictures::takesOrRefuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("format"); // empty: refused
    QTest::addColumn<QString>("reason"); // a part of the reason given

    // The default 400 by 200 matters: takesOrRefuses compares the prepared size and the
    // thumbnail's shape with it.
    const QImage image = PictureSamples::landscape();
    QTest::newRow("jpeg") << PictureSamples::encoded(image, "jpeg") << "jpeg"
                          << "";
    QTest::newRow("png") << PictureSamples::encoded(image, "png") << "png"
                         << "";
    QTest::newRow("webp") << PictureSamples::encoded(image, "webp") << "webp"
                          << "";
    // A readable picture in a format that is not kept. Its reason names the format, unlike that of
    // the text row below, where no picture is found at all.
    QTest::newRow("bmp") << PictureSamples::encoded(image, "bmp") << ""
                         << "is a BMP picture: Tomekeep keeps JPEG, PNG and WebP.";
    QTest::newRow("text") << QByteArray("Title,Author\nA book,Someone\n") << ""
                          << "is not a picture Tomekeep can read";
    QTest::newRow("empty") << QByteArray() << ""
                           << "is empty";
    // A JPEG cut short after its header: the header reads, the picture does not.
    QTest::newRow("cut short") << PictureSamples::encoded(image, "jpeg").left(200) << ""
                               << "cannot be read as a picture";
    // One byte over the limit, and no picture either: the reason must speak of the size, so the
    // size has to be judged before the contents. The words hold the limit as a number, so a change
    // of maxOriginalBytes needs a change here too.
    QTest::newRow("too large") << QByteArray(int(P::maxOriginalBytes + 1), 'x') << ""
                               << "a picture of at most 20.0 MB is kept";
}

void TestBookPictures::takesOrRefuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, format);
    QFETCH(QString, reason);

    TempCatalogue catalogue;
    QString why;
    // The name's ending tells nothing of the format, so the format has to come from the bytes. The
    // name itself must come back in quotes at the start of a refusal.
    const auto prepared = P::prepare(bytes, QStringLiteral("scan.dat"), &why);
    if (format.isEmpty()) {
        QVERIFY(!prepared);
        QVERIFY2(why.startsWith(QStringLiteral("'scan.dat' ")), qPrintable(why));
        QVERIFY2(why.contains(reason), qPrintable(why));
        // A refused row ends here, since there is no prepared picture to look into.
        return;
    }
    QVERIFY2(prepared, qPrintable(why));
    QCOMPARE(prepared->format, format);
    QCOMPARE(prepared->size, QSize(400, 200));
    QCOMPARE(prepared->original, bytes); // kept as given
    const QImage thumbnail = P::decode(prepared->thumbnail);
    // The longer side becomes thumbnailSide and the other keeps the proportion: 400 by 200 gives a
    // height of half the width.
    QCOMPARE(thumbnail.size(), QSize(P::thumbnailSide, P::thumbnailSide / 2));

    const int book = catalogue.addBook(QStringLiteral("Kept"));
    auto connection = catalogue.connect();
    // The second half takes the picture through the catalogue: the original must come back byte
    // for byte, and the thumbnail must be found by the book's number.
    const qint64 id = P::add(*connection, book, *prepared);
    QCOMPARE(P::original(*connection, id), bytes);
    QCOMPARE(P::decode(P::firstThumbnail(*connection, book)).size(), thumbnail.size());
}

// The JPEG's pixels are stored 400 by 200 with orientation 6 in the EXIF, so both the size and the
// thumbnail must come out with width and height exchanged.
void TestBookPictures::cameraOrientationIsHonoured()
{
    QString why;
    const auto prepared = P::prepare(PictureSamples::sidewaysJpeg(PictureSamples::landscape()),
                                     QStringLiteral("camera.jpg"), &why);
    QVERIFY2(prepared, qPrintable(why));
    QCOMPARE(prepared->size, QSize(200, 400));
    const QImage thumbnail = P::decode(prepared->thumbnail);
    QCOMPARE(thumbnail.size(), QSize(P::thumbnailSide / 2, P::thumbnailSide));
    // The yellow band on the left of the stored picture is at the top once turned.
    const QColor top = thumbnail.pixelColor(thumbnail.width() / 2, 4);
    // The sizes alone would also pass for a turn the wrong way, which would put the band at the
    // bottom; the colour tells the two apart. The bounds are loose because JPEG and scaling shift
    // colours: the yellow is near 255, 255, 0 and the rest near 30, 90, 160.
    QVERIFY2(top.red() > 200 && top.green() > 200 && top.blue() < 80, qPrintable(top.name()));
    // The original is shown upright too.
    QCOMPARE(P::decode(prepared->original).size(), QSize(200, 400));
}

void TestBookPictures::largePhotoGetsASmallThumbnail()
{
    // A camera's photo, 4000 by 3000, gives a thumbnail of the thumbnail's size.
    QString why;
    const auto prepared = P::prepare(PictureSamples::encoded(PictureSamples::landscape(4000, 3000), "jpeg"),
                                     QStringLiteral("photo.jpg"), &why);
    QVERIFY2(prepared, qPrintable(why));
    QCOMPARE(prepared->size, QSize(4000, 3000));
    // Both sides shrink by the same factor, so 4000 by 3000 gives a height of three quarters of
    // the width.
    QCOMPARE(P::decode(prepared->thumbnail).size(), QSize(P::thumbnailSide, P::thumbnailSide * 3 / 4));
    // This is the size of the encoded thumbnail, at most 40960 bytes, not of its pixels.
    QVERIFY(prepared->thumbnail.size() < 40 * 1024);
}

void TestBookPictures::keepsOrderThroughRemoveAndMove()
{
    TempCatalogue catalogue;
    const int book = catalogue.addBook(QStringLiteral("Ordered"));
    const int other = catalogue.addBook(QStringLiteral("Other"));
    auto connection = catalogue.connect();
    // The same prepared picture is added four times. Equal bytes are no obstacle, and the ids
    // alone tell the rows apart.
    const P::Prepared picture = sample();
    // No kind is given here, nor for the third picture or the other book's. The first picture of a
    // book then becomes its front cover and a later one becomes Other, as checked below.
    const qint64 a = P::add(*connection, book, picture);
    const qint64 b = P::add(*connection, book, picture, P::Kind::Spine, QStringLiteral("faded"));
    const qint64 c = P::add(*connection, book, picture);
    // A second book with a picture of its own shows that kinds and order are counted within one
    // book; it is looked at again at the end.
    const qint64 elsewhere = P::add(*connection, other, picture);

    std::vector<P::Picture> pictures = P::ofBook(*connection, book);
    QCOMPARE(idsOf(pictures), (QList<qint64>{a, b, c}));
    QCOMPARE(pictures[0].kind, P::Kind::FrontCover); // the first is the cover
    QCOMPARE(pictures[1].kind, P::Kind::Spine);
    QCOMPARE(pictures[1].caption, QStringLiteral("faded"));
    QCOMPARE(pictures[2].kind, P::Kind::Other);
    QCOMPARE(P::ofBook(*connection, other).front().kind, P::Kind::FrontCover);

    // Moves one place towards the front: a, b, c becomes a, c, b.
    P::move(*connection, c, -1);
    QCOMPARE(idsOf(P::ofBook(*connection, book)), (QList<qint64>{a, c, b}));
    P::move(*connection, a, -1); // the first stays first
    P::move(*connection, b, +1); // the last stays last
    QCOMPARE(idsOf(P::ofBook(*connection, book)), (QList<qint64>{a, c, b}));
    // With the first gone, c and b stood at 2 and 3; they must be numbered 1 and 2 again, leaving
    // no gap.
    P::remove(*connection, a);
    pictures = P::ofBook(*connection, book);
    QCOMPARE(idsOf(pictures), (QList<qint64>{c, b}));
    QCOMPARE(pictures[0].order, 1);
    QCOMPARE(pictures[1].order, 2);
    // Sets the kind and the caption together, replacing the Spine and the "faded" given when it
    // was added.
    P::describe(*connection, b, P::Kind::Fault, QStringLiteral("torn"));
    QCOMPARE(P::ofBook(*connection, book)[1].kind, P::Kind::Fault);
    QCOMPARE(P::ofBook(*connection, book)[1].caption, QStringLiteral("torn"));
    QCOMPARE(idsOf(P::ofBook(*connection, other)), (QList<qint64>{elsewhere}));
}

void TestBookPictures::picturesGoWithTheirBook()
{
    TempCatalogue catalogue;
    const int book = catalogue.addBook(QStringLiteral("Doomed"));
    auto connection = catalogue.connect();
    P::add(*connection, book, sample());
    P::add(*connection, book, sample());
    // The book goes by a plain SQL delete with no call to P::remove, so its two pictures have to
    // go with the row itself.
    connection->execute(QStringLiteral("delete from tblBook where BookID = ?"), {book});
    QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblBookPicture")).toInt(), 0);
    // A picture of no book is refused.
    QVERIFY_THROWS_EXCEPTION(DbError, P::add(*connection, 999, sample()));
}

void TestBookPictures::wholeCheckPassesWithPictures()
{
    TempCatalogue catalogue;
    const int book = catalogue.addBook(QStringLiteral("Checked"));
    auto connection = catalogue.connect();
    // Checked once before the picture as well, so that a failure of the second check points to the
    // picture and not to the new catalogue.
    CatalogueShape::checkWhole(*connection);
    P::add(*connection, book, sample());
    CatalogueShape::checkWhole(*connection);
}

void TestBookPictures::loaderGivesFirstThumbnails()
{
    TempCatalogue catalogue;
    const int pictured = catalogue.addBook(QStringLiteral("Pictured"));
    const int bare = catalogue.addBook(QStringLiteral("Bare"));
    {
        auto connection = catalogue.connect();
        // The two pictures have opposite shapes, so the size of the thumbnail tells which was
        // used: the first gives a quarter of the side in height, the second would give a quarter
        // in width.
        P::add(*connection, pictured, sample(400, 100));
        P::add(*connection, pictured, sample(100, 400));
    }
    // The loader gets the connection string, not the connection used above, which is closed by
    // now.
    ThumbnailLoader loader(catalogue.connectionString());
    QSignalSpy loaded(&loader, &ThumbnailLoader::loaded);
    loader.request(pictured);
    loader.request(bare);
    // Waits with the event loop running, which signals sent from another thread need in order to
    // arrive. Two are expected because the book without pictures gets an answer as well.
    QTRY_COMPARE(loaded.size(), 2);
    // Keyed by book, so the test does not depend on the order in which the answers come.
    QHash<qint64, QImage> images;
    for (const QList<QVariant>& signal : loaded)
        images.insert(signal[0].toLongLong(), signal[1].value<QImage>());
    QCOMPARE(images.value(pictured).size(), QSize(P::thumbnailSide, P::thumbnailSide / 4));
    // Needed beside the next check: value() gives a null image for a missing key too, so that
    // check alone would pass if no answer had come for this book.
    QVERIFY(images.contains(bare));
    QVERIFY(images.value(bare).isNull());
}

// The child is this same program, started with childVariable set. It adds pictures until it is
// killed, and the parent then opens what it left.
void TestBookPictures::killWhileAddingLeavesWholePictures()
{
    TempCatalogue catalogue;
    catalogue.addBook(QStringLiteral("Photographed"));
    // Landscape and encoding give the same bytes in both processes, so the parent can make the
    // expected original itself. The size must match the one in addPicturesUntilKilled.
    const QByteArray expected = sample(1600, 1200).original;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(childVariable), catalogue.path());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    // Killed once a few pictures are in, in the middle of adding another.
    QByteArray told;
    // Each read empties the pipe, so the pieces are gathered in `told`; a line may also arrive in
    // two parts. Fails after 30 seconds without a third picture.
    QTRY_VERIFY_WITH_TIMEOUT((told += child.readAllStandardOutput()).contains("added 3"), 30000);
    ::kill(pid_t(child.processId()), SIGKILL);
    // Waits until the child is really gone, so that it no longer has the catalogue open when the
    // parent looks at it.
    QVERIFY(child.waitForFinished());

    auto connection = catalogue.connect();
    CatalogueShape::checkWhole(*connection);
    const std::vector<P::Picture> pictures = P::ofBook(*connection, 1);
    // Not exactly three: the child goes on adding between its third line and the kill.
    QVERIFY(pictures.size() >= 3);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // Orders must run 1, 2, 3 without a gap, and each row must have its whole original and a
        // thumbnail that decodes. An add cut off halfway may leave nothing, but not a part.
        QCOMPARE(pictures[i].order, int(i + 1));
        QCOMPARE(P::original(*connection, pictures[i].id), expected);
        QVERIFY(!P::decode(P::thumbnail(*connection, pictures[i].id)).isNull());
    }
}

namespace {

// A catalogue of two books, the first with a JPEG cover and a captioned PNG spine, the
// second with a WebP; the books' numbers in `books`.
struct PicturedCatalogue
{
    TempCatalogue catalogue;
    QList<int> books;
    // The encoded pictures in the order they were added: the JPEG, the PNG, then the WebP.
    QList<QByteArray> originals;

    PicturedCatalogue()
    {
        books << catalogue.addBook(QStringLiteral("First")) << catalogue.addBook(QStringLiteral("Second"));
        auto connection = catalogue.connect();
        const QImage image = PictureSamples::landscape();
        // An empty kind leaves the choice to P::add. The caption with a comma and quotes is there
        // because those characters need quoting in a CSV file.
        const struct
        {
            int book;
            const char* format;
            std::optional<P::Kind> kind;
            const char* caption;
        } added[] = {{books[0], "jpeg", {}, ""},
                     {books[0], "png", P::Kind::Spine, "sunned, \"faded\""},
                     {books[1], "webp", {}, ""}};
        for (const auto& picture : added) {
            originals << PictureSamples::encoded(image, picture.format);
            P::add(*connection, picture.book, *P::prepare(originals.last(), QStringLiteral("x"), nullptr),
                   picture.kind, QString::fromUtf8(picture.caption));
        }
    }
};

// What a catalogue holds of its pictures, in a form two catalogues compare by.
QStringList picturesOf(const QString& path)
{
    // Opens the file by its path, so the same function reads the live catalogue, a backup copy and
    // an import's target. The connection closes on return, before the caller replaces or compacts
    // the file.
    Connection connection(Connection::catalogueConnectionString(path));
    connection.open();
    QStringList all;
    // The original is read as hex so that its bytes compare as text. The thumbnail is only asked
    // to have bytes, so one made anew still matches. A missing caption reads as '-' and so differs
    // from an empty one.
    QSqlQuery rows = connection.select(QStringLiteral(
        "select PictureID, BookID, PictureOrder, PictureKind, ifnull(PictureCaption, '-'), PictureFormat, "
        "PictureWidth, PictureHeight, length(PictureThumbnail) > 0, hex(PictureOriginal) from tblBookPicture "
        "order by PictureID"));
    while (rows.next()) {
        QStringList row;
        // The ten columns of the select above; a column added there needs this number raised or it
        // is not compared.
        for (int i = 0; i < 10; ++i)
            row << rows.value(i).toString();
        all << row.join(u'|');
    }
    return all;
}

} // namespace

void TestBookPictures::wholeCatalogueCsvCarriesPictures()
{
    PicturedCatalogue source;
    QTemporaryDir folder;
    QString error;
    QVERIFY2(CatalogueCsv::exportTo(*source.catalogue.connect(), folder.path(), &error), qPrintable(error));
    const QDir pictures(QDir(folder.path()).filePath(QStringLiteral("Pictures")));
    // Files are named by book number and the picture's place in the book, so the two books can
    // both have a picture 1. The list is sorted by name, as the expected one is.
    QCOMPARE(pictures.entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("Book%1-1.jpg").arg(source.books[0]),
                          QStringLiteral("Book%1-2.png").arg(source.books[0]),
                          QStringLiteral("Book%1-1.webp").arg(source.books[1])}));
    QFile cover(pictures.filePath(QStringLiteral("Book%1-1.jpg").arg(source.books[0])));
    QVERIFY(cover.open(QIODevice::ReadOnly));
    QCOMPARE(cover.readAll(), source.originals[0]);

    TempCatalogue target;
    QVERIFY2(CatalogueCsv::importFrom(*target.connect(), folder.path(), &error), qPrintable(error));
    QCOMPARE(picturesOf(target.path()), picturesOf(source.catalogue.path()));
    // Two empty lists would also be equal, so the number is checked as well.
    QCOMPARE(picturesOf(target.path()).size(), 3);

    // An export into the same folder after a picture went leaves no file of it behind.
    P::remove(*source.catalogue.connect(),
              P::ofBook(*source.catalogue.connect(), source.books[1]).front().id);
    QVERIFY2(CatalogueCsv::exportTo(*source.catalogue.connect(), folder.path(), &error), qPrintable(error));
    QCOMPARE(pictures.entryList(QDir::Files).size(), 2);
}

void TestBookPictures::olderCsvFolderImportsWithoutPictures()
{
    PicturedCatalogue source;
    QTemporaryDir folder;
    QString error;
    QVERIFY(CatalogueCsv::exportTo(*source.catalogue.connect(), folder.path(), &error));
    // As an export made before pictures were kept: neither their table nor their folder.
    QVERIFY(QFile::remove(QDir(folder.path()).filePath(QStringLiteral("tblBookPicture.csv"))));
    QVERIFY(QDir(QDir(folder.path()).filePath(QStringLiteral("Pictures"))).removeRecursively());
    // The books must still come in, with no pictures, rather than the import failing for want of
    // the table.
    TempCatalogue target;
    QVERIFY2(CatalogueCsv::importFrom(*target.connect(), folder.path(), &error), qPrintable(error));
    QCOMPARE(target.scalar(QStringLiteral("select count(*) from tblBook")).toInt(), 2);
    QCOMPARE(target.scalar(QStringLiteral("select count(*) from tblBookPicture")).toInt(), 0);
}

void TestBookPictures::csvFolderWithABadPictureIsRefused_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a picture") << "text"
                                   << "tblBookPicture.csv, line 2: 'Book1-1.jpg' is not a picture";
    QTest::newRow("missing") << "missing"
                             << "tblBookPicture.csv, line 2: 'Book1-1.jpg' cannot be read";
    QTest::newRow("outside the folder") << "path"
                                        << "does not name a file of the Pictures folder";
}

void TestBookPictures::csvFolderWithABadPictureIsRefused()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    PicturedCatalogue source;
    QTemporaryDir folder;
    QString error;
    QVERIFY(CatalogueCsv::exportTo(*source.catalogue.connect(), folder.path(), &error));
    // The name is fixed, as it is in the expected reasons; it relies on the first book of a new
    // catalogue being number 1.
    const QString cover = QDir(folder.path()).filePath(QStringLiteral("Pictures/Book1-1.jpg"));
    if (damage == u"text") {
        // The file closes at the end of this block, so the new bytes are on disk before the import
        // reads them.
        QFile file(cover);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a picture at all");
    } else if (damage == u"missing") {
        QVERIFY(QFile::remove(cover));
    } else {
        const QString table = QDir(folder.path()).filePath(QStringLiteral("tblBookPicture.csv"));
        QFile file(table);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The table now points out of the Pictures folder into the one above it, while the picture
        // itself stays whole, so only the name can be the cause of the refusal.
        const QByteArray text = file.readAll().replace("Book1-1.jpg", "../tblBook.csv");
        file.close();
        // Opened again with Truncate so that the changed table replaces the old text from the
        // start instead of following it.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    TempCatalogue target;
    QVERIFY(!CatalogueCsv::importFrom(*target.connect(), folder.path(), &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    // All or nothing: not even the books came in.
    QCOMPARE(target.scalar(QStringLiteral("select count(*) from tblBook")).toInt(), 0);
}

void TestBookPictures::backupRestoreAndCompactionKeepPictures()
{
    PicturedCatalogue source;
    const QStringList pictures = picturesOf(source.catalogue.path());
    QCOMPARE(pictures.size(), 3);

    // Declared outside the block so that it outlives the connection, which must be closed before
    // the catalogue's file is replaced below.
    Backups::Outcome copy;
    {
        auto connection = source.catalogue.connect();
        copy = Backups::backUp(*connection, Backups::Reason::Manual);
    }
    QVERIFY2(copy.ok, qPrintable(copy.error));
    // The copy is opened as a catalogue in its own right, before anything is restored from it.
    QCOMPARE(picturesOf(copy.path), pictures);

    // Changed after the copy, then restored from it.
    source.catalogue.exec(QStringLiteral("delete from tblBookPicture"));
    QString error;
    QVERIFY2(Backups::replaceCatalogue(copy.path, source.catalogue.path(), &error), qPrintable(error));
    QCOMPARE(picturesOf(source.catalogue.path()), pictures);

    // The steps depend on each other: the catalogue must not be in use, it is compacted into a
    // second file, and that file then takes the catalogue's place. The connections used before are
    // closed by now.
    CompactionEngine engine;
    const QString compacted = QDir(source.catalogue.folder()).filePath(QStringLiteral("compacted.mdb"));
    QVERIFY(engine.checkNotInUse(source.catalogue.path()));
    QVERIFY(engine.compactDatabase(source.catalogue.path(), compacted));
    QVERIFY(engine.restoreCompacted(compacted, source.catalogue.path()));
    QCOMPARE(picturesOf(source.catalogue.path()), pictures);
}

// A catalogue holding something of every kind the third round keeps (pictures, own fields of
// every kind with values, loans, borrowers, wishes, a dismissed pair, history) comes back row
// for row from a whole-catalogue CSV folder, a compaction and a restore from a backup.
void TestBookPictures::everyKindOfRowSurvivesCsvCompactionAndRestore()
{
    PicturedCatalogue source;
    {
        auto connection = source.catalogue.connect();
        // One value for each kind of own field, looked up by kind in the loop below.
        const QMap<BookFields::Kind, QVariant> values{{BookFields::Kind::Text, QStringLiteral("Zaehnsdorf")},
                                                      {BookFields::Kind::WholeNumber, 3},
                                                      {BookFields::Kind::Money, 12.5},
                                                      {BookFields::Kind::Year, 1999},
                                                      {BookFields::Kind::Flag, 1},
                                                      {BookFields::Kind::Choice, QStringLiteral("Fine")},
                                                      {BookFields::Kind::Isbn, QStringLiteral("0261103202")},
                                                      {BookFields::Kind::Date, QStringLiteral("2024-03-31")}};
        // Goes through the kinds the program offers, not the map, so a kind added later without a
        // value here fails the check below instead of being left out unnoticed.
        for (const BookFields::Kind kind : OwnFields::kinds()) {
            const OwnFields::Definition field = OwnFields::add(
                *connection, QStringLiteral("Mine %1").arg(OwnFields::kindName(kind)), kind,
                kind == BookFields::Kind::Choice ? QStringList{"Fine", "Worn"} : QStringList{});
            QVERIFY2(values.contains(kind), qPrintable(OwnFields::kindName(kind)));
            // A column name cannot be a bound parameter, so it is put into the text, while the
            // value is bound.
            connection->execute(
                QStringLiteral("update tblBook set %1 = ? where BookID = ?").arg(field.column),
                {values.value(kind), source.books[0]});
        }
    }
    source.catalogue.exec(QStringLiteral("insert into tblBorrower (BorrowerName, BorrowerContact) values "
                                         "('Ann', 'ann@example.org')"));
    // Borrower 1 is the Ann just inserted, the first in this catalogue.
    source.catalogue.exec(
        QStringLiteral("insert into tblLoan (LoanBookID, LoanBorrowerID, LoanLent, LoanDue) "
                       "values (?, 1, '2026-03-01', '2026-04-01')"),
        {source.books[1]});
    source.catalogue.exec(QStringLiteral("insert into tblWish (WishTitle, WishMaxPrice, WishPriority) values "
                                         "('Sanditon', 250.5, 1)"));
    source.catalogue.exec(QStringLiteral("insert into tblDismissedDuplicate values (?, ?)"),
                          {source.books[0], source.books[1]});
    const auto dumpOf = [](const QString& path) {
        Connection connection(Connection::catalogueConnectionString(path));
        connection.open();
        return TestSupport::dumpCatalogue(connection);
    };
    // The history is counted by itself; the count is compared after the compaction, not for the
    // CSV target.
    const auto historyOf = [](const QString& path) {
        Connection connection(Connection::catalogueConnectionString(path));
        connection.open();
        QSqlQuery count = connection.select(QStringLiteral("select count(*) from tblHistoryAction"));
        count.next();
        return count.value(0).toInt();
    };
    // Taken once, before the three journeys; each result is compared with this same state.
    const QMap<QString, QStringList> whole = dumpOf(source.catalogue.path());
    const int actions = historyOf(source.catalogue.path());
    // Without history the later comparison of the two counts would prove nothing.
    QVERIFY(actions > 0);

    QTemporaryDir folder;
    QString error;
    QVERIFY2(CatalogueCsv::exportTo(*source.catalogue.connect(), folder.path(), &error), qPrintable(error));
    TempCatalogue target;
    QVERIFY2(CatalogueCsv::importFrom(*target.connect(), folder.path(), &error), qPrintable(error));
    // An empty text means the two dumps agree; otherwise it is shown as the failure's message.
    QString difference = TestSupport::firstDifference(whole, dumpOf(target.path()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    CompactionEngine engine;
    const QString compacted = QDir(source.catalogue.folder()).filePath(QStringLiteral("compacted.mdb"));
    QVERIFY(engine.checkNotInUse(source.catalogue.path()));
    QVERIFY(engine.compactDatabase(source.catalogue.path(), compacted));
    QVERIFY(engine.restoreCompacted(compacted, source.catalogue.path()));
    difference = TestSupport::firstDifference(whole, dumpOf(source.catalogue.path()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(historyOf(source.catalogue.path()), actions);

    Backups::Outcome copy;
    {
        auto connection = source.catalogue.connect();
        copy = Backups::backUp(*connection, Backups::Reason::Manual);
    }
    QVERIFY2(copy.ok, qPrintable(copy.error));
    source.catalogue.exec(QStringLiteral("delete from tblLoan"));
    // With loans and books deleted, a restore that did nothing would show up as a difference.
    source.catalogue.exec(QStringLiteral("delete from tblBook"));
    QVERIFY2(Backups::replaceCatalogue(copy.path, source.catalogue.path(), &error), qPrintable(error));
    difference = TestSupport::firstDifference(whole, dumpOf(source.catalogue.path()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

int main(int argc, char* argv[])
{
    // Must come before the application is made, because its constructor chooses the platform; the
    // tests then run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked before a test object exists. Otherwise the child would run the tests itself, reach
    // the kill test and start a further child.
    if (qEnvironmentVariableIsSet(childVariable))
        return addPicturesUntilKilled(qEnvironmentVariable(childVariable));
    TestBookPictures test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_bookpictures.moc"
