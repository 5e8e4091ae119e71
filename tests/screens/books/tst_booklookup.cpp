// The book screen's look-up as a collector uses it, with a local server standing in for the
// library catalogues: a new book filled from its ISBN and linked to its authors and topics once
// it is added, a saved book's links made at once, and nothing written while the dialog is open.
#include "LocalHttpServer.h"
#include "LookupTestSupport.h"
#include "MainWindowFixture.h"
#include "books/frmBookMaintenance.h"
#include "catalogue/Isbn.h"
#include "data/DataCombo.h"
#include "lookup/Barcode.h"
#include "lookup/LookupSource.h"
#include "lookup/dlgScanBarcode.h"
#include "lookup/frmLookUpMissing.h"
#include "prompts/Prompts.h"
#include "window/MessageBox.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtTest>

using TestSupport::ModalAnswerer;

using LookupTestSupport::answer;
using LookupTestSupport::cameraFrame;

// Five tests drive the look-up through real windows against servers on this machine. The three
// book-screen tests share one server, started in initTestCase(), and reach it through settings
// written there, so those settings must be in place before a test opens the screen. The two tests
// of the many-book window start a server of their own and hand the window a BookLookup pointing at
// it. Each test opens its own MainWindowFixture, works the widgets, then reads the fixture's
// catalogue with SQL to see what was written and what was not.
class tst_booklookup final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aNewBookIsFilledFromItsIsbnAndLinkedWhenAdded();
    void aSavedBookIsLinkedAtOnce();
    void booksAreAddedByScanningOneAfterAnother();
    void missingDetailsOfAHundredBooks();
    void aLookUpOfManyBooksCanBeCancelled();

private:
    // Lives as long as the test object, because the settings keep its address and the tests that
    // open the book screen ask it long after initTestCase() has returned.
    std::unique_ptr<LocalHttpServer> m_server;
};

namespace {

// Answers the look-up dialog once its answers are in: takes what is ticked, after `tick`
// has ticked more.
ModalAnswerer takingAnswers(std::function<void(QTableWidget*)> tick = {})
{
    // The callback runs later, when the dialog comes up, so `tick` is captured by copy: the
    // function's own parameter is gone by then. A QVERIFY that fails in here returns from the
    // lambda alone, not from the test that opened the dialog.
    return ModalAnswerer([tick](QWidget* dialog) {
        auto* table = dialog->findChild<QTableWidget*>("grdLookupAnswers");
        auto* take = dialog->findChild<QPushButton*>("cmdTake");
        QVERIFY(table && take);
        // Take stays disabled until there is an answer to take, so its state serves as the signal
        // that the table is filled. A look-up that finds nothing would run into the ten seconds;
        // the scanning test has its own handler for that case.
        QVERIFY(QTest::qWaitFor([&] { return take->isEnabled(); }, 10000));
        if (tick)
            tick(table);
        take->click();
    });
}

template <typename T = QWidget> T* child(QObject* parent, const char* name)
{
    return TestSupport::requiredChild<T>(parent, QLatin1String(name));
}

// Replaces what the box holds, since the selection is overwritten by the first key. Real key
// events are sent because setText() would bypass key handling and would not emit textEdited().
void type(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

} // namespace

void tst_booklookup::initTestCase()
{
    TestSupport::initEnvironment();
    // With the prompts off, the dialogs a test meets are the ones its own ModalAnswerer expects; a
    // prompt on Add would otherwise come first.
    Prompts::setAll(false);
    m_server = std::make_unique<LocalHttpServer>();
    // Open Library's answer names its cover on the local server.
    QByteArray openLibrary = answer(QStringLiteral("openlibrary-isbn.json"));
    // The cover's address is taken from the answer itself, so it has to be rewritten before the
    // answer is put into the route below; otherwise the dialog would go to the real site for the
    // picture.
    openLibrary.replace("https://covers.openlibrary.org", m_server->url().toString().toUtf8());
    m_server->addRoute({QStringLiteral("/ol/api/books"), QStringLiteral("9780261102217"), 200,
                        "application/json", openLibrary, 0});
    // A real picture is encoded, not just some bytes, because the first test waits for an icon
    // made from it, and that needs data that can be decoded.
    QImage cover(120, 180, QImage::Format_RGB32);
    cover.fill(Qt::darkRed);
    QByteArray coverBytes;
    QBuffer buffer(&coverBytes);
    // QImage::save() needs a device already open for writing. The buffer writes straight into
    // coverBytes, which is therefore complete when the route below takes it.
    buffer.open(QIODevice::WriteOnly);
    cover.save(&buffer, "JPEG");
    m_server->addRoute({QStringLiteral("/b/id/6979861-L.jpg"), {}, 200, "image/jpeg", coverBytes, 0});
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tomekeep"),
                       QStringLiteral("Tomekeep"));
    // Naming a single source keeps the book screen from asking any other catalogue, so the answers
    // depend on the routes above alone.
    settings.setValue(QStringLiteral("Lookup/Sources"), QStringLiteral("OpenLibrary"));
    // This is the base address: the look-up adds the rest of the path, so "/ol" here and the route
    // "/ol/api/books" above have to agree.
    settings.setValue(QStringLiteral("Lookup/OpenLibrary"), m_server->url(QStringLiteral("/ol")).toString());
}

// Follows one book through the two stages of an add. Taking the answers fills the boxes and saves
// a new publisher; the book's row, its author and topic links and its picture must not exist until
// Confirm Add has given the book a number.
void tst_booklookup::aNewBookIsFilledFromItsIsbnAndLinkedWhenAdded()
{
    MainWindowFixture fixture(TestSupport::TempCatalogue::Demo);
    auto* books =
        fixture.open<frmBookMaintenance>(QStringLiteral("mnuBooks"), QStringLiteral("frmBookMaintenance"));
    QVERIFY(books);
    // Counted beforehand because the demo catalogue has publishers of its own; the test can then
    // claim that exactly one was added.
    const int publishersBefore = fixture.catalogue->scalar("select count(*) from tblPublisher").toInt();
    child<QPushButton>(books, "cmdAdd")->click();
    type(child<QLineEdit>(books, "txtISBN"), QStringLiteral("978-0-261-10221-7"));
    {
        // The cover is taken once it has come.
        ModalAnswerer dialog = takingAnswers([](QTableWidget* table) {
            // Row 10 is the cover's and column 1 holds the answer. The picture needs a second
            // request, made from the address in the first answer, so Take can be enabled while
            // this icon is still empty.
            QVERIFY(QTest::qWaitFor([&] { return !table->item(10, 1)->icon().isNull(); }, 10000));
        });
        // The click returns once the modal dialog has been dealt with, so the count on the next
        // line and the field checks after it see the finished look-up.
        child<QPushButton>(books, "cmdLookUp")->click();
        QCOMPARE(dialog.count(), 1);
    }
    // The new book's empty fields are filled as if typed; its publisher is new and chosen.
    QCOMPARE(child<QPlainTextEdit>(books, "txtDescription")->toPlainText(),
             QStringLiteral("The Hobbit: or There and Back Again"));
    QCOMPARE(child<QLineEdit>(books, "txtPages")->text(), QStringLiteral("310"));
    QCOMPARE(child<QLineEdit>(books, "txtWhenPublished")->text(), QStringLiteral("1999"));
    QCOMPARE(child<DataCombo>(books, "cboPublisher")->text(), QStringLiteral("HarperCollins"));
    // The publisher is written when the answers are taken, before the book itself, so that the
    // publisher box has a row to choose.
    QCOMPARE(fixture.catalogue->scalar("select count(*) from tblPublisher").toInt(), publishersBefore + 1);
    QCOMPARE(fixture.catalogue
                 ->scalar("select PublisherPlace from tblPublisher where PublisherName = 'HarperCollins'")
                 .toString(),
             QStringLiteral("London"));
    // Not a row of the book yet, nor of its authors.
    QCOMPARE(fixture.catalogue
                 ->scalar("select count(*) from tblBook where BookISBN is not null and BookISBN <> ''")
                 .toInt(),
             0);

    // Cover type, condition and price do not come from the look-up, so they are set by hand before
    // the add is confirmed.
    child<QComboBox>(books, "cboCover")->setCurrentText(QStringLiteral("Boxed"));
    child<QComboBox>(books, "cboCondition")->setCurrentText(QStringLiteral("Good"));
    type(child<QLineEdit>(books, "txtPrice"), QStringLiteral("12.5"));
    {
        ModalAnswerer ok(MsgBox::OK);
        child<QPushButton>(books, "cmdConfirmAdd")->click();
        // The text is compared letter by letter; a change of the message's wording has to be made
        // here too.
        QCOMPARE(ok.texts(), QStringList{"New Book Sucessfully added, now allocate topic(s) and author(s)"});
    }
    // The ISBN was typed with hyphens but is looked for as bare digits, the form in which it is
    // stored. A missing row gives a null value, which toInt() turns into 0, hence the check that
    // follows.
    const int id =
        fixture.catalogue->scalar("select BookID from tblBook where BookISBN = '9780261102217'").toInt();
    QVERIFY(id > 0);
    QCOMPARE(fixture.catalogue->scalar("select BookPagesText from tblBook where BookID = ?", {id}).toInt(),
             310);
    QCOMPARE(
        fixture.catalogue
            ->scalar(
                "select a.AuthorSurname || ', ' || a.AuthorFirstName from tblBookAuthor ba join tblAuthor a"
                " on a.AuthorID = ba.AuthorID where ba.BookID = ?",
                {id})
            .toString(),
        QStringLiteral("Tolkien, J. R. R.")); // the demo's own author, matched
    // The links can be made only now, as each of them needs the BookID that Confirm Add created;
    // the answers taken earlier were held until then.
    QCOMPARE(fixture.catalogue->scalar("select count(*) from tblBookTopic where BookID = ?", {id}).toInt(),
             2);
    QCOMPARE(
        fixture.catalogue->scalar("select PictureKind from tblBookPicture where BookID = ?", {id}).toString(),
        QStringLiteral("front cover"));
}

// The counterpart of the add: this book already has a number, so taking an author writes the link
// during the look-up, without any save by the test.
void tst_booklookup::aSavedBookIsLinkedAtOnce()
{
    MainWindowFixture fixture(TestSupport::TempCatalogue::Demo);
    auto* books =
        fixture.open<frmBookMaintenance>(QStringLiteral("mnuBooks"), QStringLiteral("frmBookMaintenance"));
    QVERIFY(books);
    const std::optional<qint64> id = books->currentBookId();
    QVERIFY(id);
    const QString title = child<QPlainTextEdit>(books, "txtDescription")->toPlainText();
    // The demo book may have authors already, so the check at the end is for one link more than
    // before, not for a fixed number.
    const int authorLinks =
        fixture.catalogue->scalar("select count(*) from tblBookAuthor where BookID = ?", {*id}).toInt();
    type(child<QLineEdit>(books, "txtISBN"), QStringLiteral("9780261102217"));
    {
        // Only the authors are taken: the book keeps its own title, publisher and topics.
        ModalAnswerer dialog = takingAnswers([](QTableWidget* table) {
            for (int row = 0; row < table->rowCount(); ++row) {
                QTableWidgetItem* item = table->item(row, 1);
                // Rows without a tick box are passed over, since setCheckState() would give such a
                // row a box it is not meant to have. Row 1 is the authors' and is the one left
                // ticked.
                if (item->flags() & Qt::ItemIsUserCheckable)
                    item->setCheckState(row == 1 ? Qt::Checked : Qt::Unchecked);
            }
        });
        child<QPushButton>(books, "cmdLookUp")->click();
    }
    QCOMPARE(child<QPlainTextEdit>(books, "txtDescription")->toPlainText(), title);
    QCOMPARE(fixture.catalogue->scalar("select count(*) from tblBookAuthor where BookID = ?", {*id}).toInt(),
             authorLinks + 1);
}

// Checks that scanned books queue. The first scan starts an add and its look-up; the second is
// read by the scanner but must not touch the half-finished book, and is started once Confirm Add
// has saved the first.
void tst_booklookup::booksAreAddedByScanningOneAfterAnother()
{
    MainWindowFixture fixture(TestSupport::TempCatalogue::Demo);
    auto* books =
        fixture.open<frmBookMaintenance>(QStringLiteral("mnuBooks"), QStringLiteral("frmBookMaintenance"));
    QVERIFY(books);
    child<QPushButton>(books, "cmdAddByScanning")->click();
    dlgScanBarcode* scanner = nullptr;
    // The scanner window is not modal: the click returns while it is open, and the test goes on
    // working the book screen beside it.
    QTRY_VERIFY((scanner = fixture.main->findChild<dlgScanBarcode*>()) != nullptr);

    // The first book scanned starts an add, looked up; the second waits until it is saved.
    int lookups = 0;
    // One handler serves both kinds of dialog in this test. Message boxes get OK and are not
    // counted; anything else is taken for the look-up dialog and raises `lookups`, which is
    // captured by reference so that the test can watch it.
    ModalAnswerer dialogs([&lookups](QWidget* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            TestSupport::pressMessageBoxButton(box, MsgBox::OK); // "New Book Sucessfully added…"
            return;
        }
        ++lookups;
        auto* take = dialog->findChild<QPushButton*>("cmdTake");
        auto* status = dialog->findChild<QLabel*>("lblLookupStatus");
        // Every source has answered once none is still being asked.
        QVERIFY(QTest::qWaitFor([&] { return !status->text().contains(QStringLiteral("asking")); }, 10000));
        // The second book has no answer, so Take never becomes enabled for it and waiting for the
        // button would time out. Closing the dialog lets the add go on with just the ISBN.
        if (take->isEnabled())
            take->click();
        else
            dialog->close();
    });
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // The lambda is called inside the macro's expression, so each poll sends the frame
            // again, as a camera held over a barcode would, until the look-up has been counted.
            scanner->videoSink()->setVideoFrame(cameraFrame(QStringLiteral("9780261102217")));
            return lookups == 1;
        }(),
        10000);
    QVERIFY(books->isAdding());
    // The barcode gives bare digits; the box shows them grouped.
    QCOMPARE(child<QLineEdit>(books, "txtISBN")->text(), QStringLiteral("978-0-261-10221-7"));
    QCOMPARE(child<QPlainTextEdit>(books, "txtDescription")->toPlainText(),
             QStringLiteral("The Hobbit: or There and Back Again"));
    // The next book is scanned while the first is still being added: it waits its turn.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            scanner->videoSink()->setVideoFrame(cameraFrame(QStringLiteral("9780006479888")));
            // lastIsbn() shows that the scanner has read the second code. Only with that known
            // does the unchanged look-up count below mean that the book is waiting, rather than
            // that it was not seen.
            return scanner->lastIsbn() == u"9780006479888";
        }(),
        10000);
    QCOMPARE(lookups, 1);

    child<QComboBox>(books, "cboCover")->setCurrentText(QStringLiteral("Boxed"));
    child<QComboBox>(books, "cboCondition")->setCurrentText(QStringLiteral("Good"));
    type(child<QLineEdit>(books, "txtPrice"), QStringLiteral("12.5"));
    // Saving the first book is what releases the second. The message box that follows the save is
    // answered by the `dialogs` handler above.
    child<QPushButton>(books, "cmdConfirmAdd")->click();
    // Then the second is added and looked up (Open Library does not know it: nothing to take).
    QTRY_COMPARE_WITH_TIMEOUT(lookups, 2, 10000);
    QTRY_VERIFY(books->isAdding());
    QCOMPARE(child<QLineEdit>(books, "txtISBN")->text(), QStringLiteral("9780006479888"));
    QCOMPARE(
        fixture.catalogue->scalar("select count(*) from tblBook where BookISBN = '9780261102217'").toInt(),
        1);
    scanner->reject();
}

// Runs the whole course for a hundred books: look up, untick one change, apply, then check the
// catalogue. Books 0 and 1 are the exceptions, one with details of its own and one with a change
// refused.
void tst_booklookup::missingDetailsOfAHundredBooks()
{
    LocalHttpServer server;
    // Every ISBN is known to Google Books, with the same details.
    server.addRoute(
        {QStringLiteral("/gb/volumes"), {}, 200, "application/json", answer("google-isbn.json"), 0});
    MainWindowFixture fixture;
    QStringList isbns;
    for (int n = 0; n < 100; ++n) {
        // Ten-digit ISBNs made from the book's number (the check digit worked out).
        QString nine = QStringLiteral("%1").arg(300000000 + n);
        int sum = 0;
        // The first nine digits are weighted 10 down to 2. For book 0, 300000000 gives 30; 30 % 11
        // is 8, so the check digit is 3 and the ISBN 3000000003.
        for (int i = 0; i < 9; ++i)
            sum += (10 - i) * nine.at(i).digitValue();
        // The outer remainder turns 11 into 0, as for book 10, whose sum is 33. A result of 10 is
        // written X, as for book 2: the sum 34 leaves 1, and 11 - 1 is 10.
        const int check = (11 - sum % 11) % 11;
        isbns << nine + (check == 10 ? QStringLiteral("X") : QString::number(check));
        QVERIFY2(Isbn::isValid(isbns.last()), qPrintable(isbns.last()));
        const int id = fixture.catalogue->addBook(QStringLiteral("Book %1").arg(n));
        fixture.catalogue->exec(QStringLiteral("update tblBook set BookISBN = ? where BookID = ?"),
                                {isbns.last(), id});
    }
    // Zero pages count as missing pages. This has no where clause, so it must run before the next
    // update, or it would wipe out book 0's 99 pages.
    fixture.catalogue->exec(QStringLiteral("update tblBook set BookPagesText = 0"));
    // One book already complete but for its series: only the series would change.
    fixture.catalogue->exec(QStringLiteral("update tblBook set BookPagesText = 99, BookWhenPublished = 1950,"
                                           " BookEdition = 'Second' where BookDescription = 'Book 0'"));

    auto* window = fixture.open<frmLookUpMissing>(QStringLiteral("mnuLookUpMissing"),
                                                  QStringLiteral("frmLookUpMissing"));
    QVERIFY(window);
    // Takes the place of the sources from the settings, so this window asks Google Books on the
    // test's own server and the shared Open Library route plays no part.
    BookLookup lookup({{LookupSources::named("GoogleBooks"), server.url("/gb")}});
    window->setLookup(&lookup);
    QCOMPARE(child<QLabel>(window, "lblBooksMissing")->text(),
             QStringLiteral("100 books have an ISBN and lack some details."));
    child<QPushButton>(window, "cmdLookUpAll")->click();
    auto* progress = child<QProgressBar>(window, "prgLookUp");
    // The look-ups are answered through the event loop, which this wait keeps running; the bar
    // reaches 100 when the last book is done.
    QTRY_COMPARE_WITH_TIMEOUT(progress->value(), 100, 60000);
    QCOMPARE(progress->maximum(), 100);
    auto* changes = child<QTreeWidget>(window, "trvChanges");
    QCOMPARE(changes->topLevelItemCount(), 100);
    // Book 0's own pages, year and edition are never offered for change.
    QTreeWidgetItem* first = changes->topLevelItem(0);
    QVERIFY(first->text(0).startsWith(QLatin1String("Book 0 ")));
    QStringList offered;
    for (int i = 0; i < first->childCount(); ++i)
        offered << first->child(i)->text(0);
    // The list is compared whole, so an offer of any other detail fails too. Series is not among
    // them although the book lacks one, because the answer gives none.
    QCOMPARE(offered, (QStringList{"Authors", "Topics", "Publisher"}));
    // The user leaves book 1's pages.
    QTreeWidgetItem* second = changes->topLevelItem(1);
    for (int i = 0; i < second->childCount(); ++i) {
        // The change is found by its label, as its position depends on which details the book
        // lacked.
        if (second->child(i)->text(0) == u"Pages")
            second->child(i)->setCheckState(0, Qt::Unchecked);
    }
    {
        ModalAnswerer ok(MsgBox::OK);
        child<QPushButton>(window, "cmdApplyChanges")->click();
        // Book 1 still counts as filled in: just its pages were refused, and its other changes are
        // applied.
        QCOMPARE(ok.texts(), QStringList{"The details of 100 books were filled in."});
    }
    // 98 is the hundred less book 0, which keeps its 99 pages, and book 1, whose pages were
    // unticked and stay 0.
    QCOMPARE(fixture.catalogue->scalar("select count(*) from tblBook where BookPagesText = 310").toInt(), 98);
    QCOMPARE(fixture.catalogue->scalar("select BookPagesText from tblBook where BookDescription = 'Book 0'")
                 .toInt(),
             99);
    QCOMPARE(fixture.catalogue->scalar("select BookPagesText from tblBook where BookDescription = 'Book 1'")
                 .toInt(),
             0);
    QCOMPARE(fixture.catalogue->scalar("select count(distinct BookID) from tblBookAuthor").toInt(), 100);
    // A hundred answers name the same author, yet one row must result: the first book adds it and
    // the others link to it.
    QCOMPARE(
        fixture.catalogue->scalar("select count(*) from tblAuthor where AuthorSurname = 'Tolkien'").toInt(),
        1);
    QCOMPARE(
        fixture.catalogue
            ->scalar("select count(*) from tblBook b join tblPublisher p on p.PublisherID = b.BookPublisherId"
                     " where p.PublisherName = 'HarperCollins UK'")
            .toInt(),
        100);
    // Book 1 still lacks its pages; the others lack only what no answer gave (edition, series).
    QCOMPARE(child<QLabel>(window, "lblBooksMissing")->text(),
             QStringLiteral("100 books have an ISBN and lack some details."));
}

// Stops a run of three after the first answer. What has come in must stay on offer for Apply, and
// cancelling by itself must write nothing.
void tst_booklookup::aLookUpOfManyBooksCanBeCancelled()
{
    LocalHttpServer server;
    server.addRoute(
        {QStringLiteral("/gb/volumes"), {}, 200, "application/json", answer("google-isbn.json"), 200});
    MainWindowFixture fixture;
    for (const char* isbn : {"0261102214", "9783423118217", "0306406152"}) {
        const int id = fixture.catalogue->addBook(QString::fromLatin1(isbn));
        fixture.catalogue->exec(QStringLiteral("update tblBook set BookISBN = ? where BookID = ?"),
                                {QString::fromLatin1(isbn), id});
    }
    auto* window = fixture.open<frmLookUpMissing>(QStringLiteral("mnuLookUpMissing"),
                                                  QStringLiteral("frmLookUpMissing"));
    BookLookup lookup({{LookupSources::named("GoogleBooks"), server.url("/gb")}});
    window->setLookup(&lookup);
    child<QPushButton>(window, "cmdLookUpAll")->click();
    auto* progress = child<QProgressBar>(window, "prgLookUp");
    // This passes only while the bar stands at exactly 1, so the test has to catch the run between
    // the first and the second answer.
    QTRY_COMPARE_WITH_TIMEOUT(progress->value(), 1, 10000);
    child<QPushButton>(window, "cmdCancelLookUp")->click();
    // Read straight after the click, with no events run in between: the cancel takes effect before
    // click() returns.
    QCOMPARE(progress->value(), 1);
    QVERIFY(child<QLabel>(window, "lblBooksMissing")
                ->text()
                .startsWith(QLatin1String("Stopped after 1 of 3 books.")));
    // The one answered book remains in the list and Apply is offered for it, while Cancel goes off
    // because nothing is running any more.
    QCOMPARE(child<QTreeWidget>(window, "trvChanges")->topLevelItemCount(), 1);
    QVERIFY(child<QPushButton>(window, "cmdApplyChanges")->isEnabled());
    QVERIFY(!child<QPushButton>(window, "cmdCancelLookUp")->isEnabled());
    // Nothing was written before Apply.
    QCOMPARE(fixture.catalogue->scalar("select count(*) from tblBookAuthor").toInt(), 0);
}

// The class is declared in a source file, so the moc output has to be included after it; without
// that the Q_OBJECT members would have no definitions.
QTEST_MAIN(tst_booklookup)
#include "tst_booklookup.moc"
