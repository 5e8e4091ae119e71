// The book screen's look-up as a collector uses it, with a local server standing in for the
// library catalogues: a new book filled from its ISBN and linked to its authors and topics once
// it is added, a saved book's links made at once, and nothing written while the dialog is open.
#include "LocalHttpServer.h"
#include "MainWindowFixture.h"
#include "books/frmBookMaintenance.h"
#include "data/DataCombo.h"
#include "prompts/Prompts.h"
#include "window/MessageBox.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QtTest>

using TestSupport::ModalAnswerer;

class tst_booklookup final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aNewBookIsFilledFromItsIsbnAndLinkedWhenAdded();
    void aSavedBookIsLinkedAtOnce();

private:
    std::unique_ptr<LocalHttpServer> m_server;
};

namespace {

QByteArray answer(const QString& name)
{
    QFile file(QStringLiteral(TK_ANSWERS_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no recorded answer %s", qPrintable(name));
    return file.readAll();
}

// Answers the look-up dialog once its answers are in: takes what is ticked, after `tick`
// has ticked more.
ModalAnswerer takingAnswers(std::function<void(QTableWidget*)> tick = {})
{
    return ModalAnswerer([tick](QWidget* dialog) {
        auto* table = dialog->findChild<QTableWidget*>("grdLookupAnswers");
        auto* take = dialog->findChild<QPushButton*>("cmdTake");
        QVERIFY(table && take);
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
    Prompts::setAll(false);
    m_server = std::make_unique<LocalHttpServer>();
    // Open Library's answer names its cover on the local server.
    QByteArray openLibrary = answer(QStringLiteral("openlibrary-isbn.json"));
    openLibrary.replace("https://covers.openlibrary.org", m_server->url().toString().toUtf8());
    m_server->addRoute({QStringLiteral("/ol/api/books"), QStringLiteral("9780261102217"), 200,
                        "application/json", openLibrary, 0});
    QImage cover(120, 180, QImage::Format_RGB32);
    cover.fill(Qt::darkRed);
    QByteArray coverBytes;
    QBuffer buffer(&coverBytes);
    buffer.open(QIODevice::WriteOnly);
    cover.save(&buffer, "JPEG");
    m_server->addRoute({QStringLiteral("/b/id/6979861-L.jpg"), {}, 200, "image/jpeg", coverBytes, 0});
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tomekeep"),
                       QStringLiteral("Tomekeep"));
    settings.setValue(QStringLiteral("Lookup/Sources"), QStringLiteral("OpenLibrary"));
    settings.setValue(QStringLiteral("Lookup/OpenLibrary"), m_server->url(QStringLiteral("/ol")).toString());
}

void tst_booklookup::aNewBookIsFilledFromItsIsbnAndLinkedWhenAdded()
{
    MainWindowFixture fixture(TestSupport::TempCatalogue::Demo);
    auto* books =
        fixture.open<frmBookMaintenance>(QStringLiteral("mnuBooks"), QStringLiteral("frmBookMaintenance"));
    QVERIFY(books);
    const int publishersBefore = fixture.catalogue->scalar("select count(*) from tblPublisher").toInt();
    child<QPushButton>(books, "cmdAdd")->click();
    type(child<QLineEdit>(books, "txtISBN"), QStringLiteral("978-0-261-10221-7"));
    {
        // The cover is taken once it has come.
        ModalAnswerer dialog = takingAnswers([](QTableWidget* table) {
            QVERIFY(QTest::qWaitFor([&] { return !table->item(10, 1)->icon().isNull(); }, 10000));
        });
        child<QPushButton>(books, "cmdLookUp")->click();
        QCOMPARE(dialog.count(), 1);
    }
    // The new book's empty fields are filled as if typed; its publisher is new and chosen.
    QCOMPARE(child<QPlainTextEdit>(books, "txtDescription")->toPlainText(),
             QStringLiteral("The Hobbit: or There and Back Again"));
    QCOMPARE(child<QLineEdit>(books, "txtPages")->text(), QStringLiteral("310"));
    QCOMPARE(child<QLineEdit>(books, "txtWhenPublished")->text(), QStringLiteral("1999"));
    QCOMPARE(child<DataCombo>(books, "cboPublisher")->text(), QStringLiteral("HarperCollins"));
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

    child<QComboBox>(books, "cboCover")->setCurrentText(QStringLiteral("Boxed"));
    child<QComboBox>(books, "cboCondition")->setCurrentText(QStringLiteral("Good"));
    type(child<QLineEdit>(books, "txtPrice"), QStringLiteral("12.5"));
    {
        ModalAnswerer ok(MsgBox::OK);
        child<QPushButton>(books, "cmdConfirmAdd")->click();
        QCOMPARE(ok.texts(), QStringList{"New Book Sucessfully added, now allocate topic(s) and author(s)"});
    }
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
    QCOMPARE(fixture.catalogue->scalar("select count(*) from tblBookTopic where BookID = ?", {id}).toInt(),
             2);
    QCOMPARE(
        fixture.catalogue->scalar("select PictureKind from tblBookPicture where BookID = ?", {id}).toString(),
        QStringLiteral("front cover"));
}

void tst_booklookup::aSavedBookIsLinkedAtOnce()
{
    MainWindowFixture fixture(TestSupport::TempCatalogue::Demo);
    auto* books =
        fixture.open<frmBookMaintenance>(QStringLiteral("mnuBooks"), QStringLiteral("frmBookMaintenance"));
    QVERIFY(books);
    const std::optional<qint64> id = books->currentBookId();
    QVERIFY(id);
    const QString title = child<QPlainTextEdit>(books, "txtDescription")->toPlainText();
    const int authorLinks =
        fixture.catalogue->scalar("select count(*) from tblBookAuthor where BookID = ?", {*id}).toInt();
    type(child<QLineEdit>(books, "txtISBN"), QStringLiteral("9780261102217"));
    {
        // Only the authors are taken: the book keeps its own title, publisher and topics.
        ModalAnswerer dialog = takingAnswers([](QTableWidget* table) {
            for (int row = 0; row < table->rowCount(); ++row) {
                QTableWidgetItem* item = table->item(row, 1);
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

QTEST_MAIN(tst_booklookup)
#include "tst_booklookup.moc"
