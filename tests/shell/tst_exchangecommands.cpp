// The File menu's CSV and backup commands in the main window: the dialogs they show, what they
// write and the copies they make.
#include "MDIForm1.h"
#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "ZipReading.h"

#include "backup/Backups.h"
#include "exchange/Csv.h"
#include "store/CurrentCatalogue.h"
#include "window/ChildWindow.h"
#include "window/MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

using TestSupport::ModalAnswerer;
using TestSupport::TempCatalogue;
using TestSupport::writeFile;

namespace {

// Reads over a connection of its own, so it sees what was committed to the file and not what a
// window shows. The order by BookID lets tests compare whole lists in the order the books were
// added.
QStringList titles(const TempCatalogue& catalogue)
{
    // Kept in a variable until the loop ends, since the query reads through it.
    const auto connection = catalogue.connect();
    QSqlQuery rows =
        connection->select(QStringLiteral("select BookDescription from tblBook order by BookID"));
    QStringList found;
    while (rows.next())
        found << rows.value(0).toString();
    return found;
}

// Answers the file dialog with `path`, hands the command's own dialog to `dialog`, and presses
// Yes or OK on every message box.
std::function<void(QWidget*)> answering(const QString& path, std::function<void(QDialog*)> dialog = {})
{
    // Captures copies, so the function can outlive the arguments. The casts go from special to
    // general: file dialogs and message boxes are QDialogs too and would otherwise reach the
    // handler meant for the command's own dialog.
    return [path, dialog](QWidget* modal) {
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            TestSupport::acceptFileDialog(files, path);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // Yes where the box has that button, otherwise OK, so a question is accepted and a
            // plain message dismissed.
            TestSupport::pressMessageBoxButton(box, box->button(QMessageBox::Yes) ? MsgBox::Yes : MsgBox::OK);
        } else if (auto* own = qobject_cast<QDialog*>(modal); own && dialog) {
            // Without a handler nothing is done to the command's own dialog, so pass one whenever
            // the command shows it.
            dialog(own);
        }
    };
}

// Presses a button found by its object name. QVERIFY2 returns from this function alone: the
// failure is recorded, but the caller goes on, possibly with the dialog still open.
void click(QWidget* dialog, const char* button)
{
    auto* target = dialog->findChild<QPushButton*>(QLatin1String(button));
    // Qt ignores click() on a disabled button, so without this check the press would do nothing
    // and say nothing.
    QVERIFY2(target && target->isEnabled(), button);
    target->click();
}

} // namespace

// Each test builds its own window and catalogue, so there are no init and cleanup slots and no
// members shared between tests.
class TestExchangeCommands final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }

    void backUpNowMakesACopyThatIsKept();
    void restoreBacksUpFirstAndCanBeUndone();
    void restoreWithoutCopiesSaysSo();
    void restoreListMarksADamagedCopy();
    void damagedCatalogueIsRestoredWithoutOpening_data();
    void damagedCatalogueIsRestoredWithoutOpening();
    void importShowsEveryRefusedRowBeforeWriting();
    void importWithACorrectedMapping();
    void importSaysWhatItRecognisedTheFileAs();
    void previewShowsTheAuthorsAsWritten();
    void exportsBooksForGoodreads();
    void exportsBooksAsATellicoFile();
    void importShowsADuplicateBesideTheCataloguesBook();
    void importCarriesOutEachDuplicatesChoice_data();
    void importCarriesOutEachDuplicatesChoice();
    void importPutsToReadBooksIntoTheWishList();
    void findDuplicatesShowsPairsSideBySide();
    void exportsBooksAndTheWholeCatalogue();
    void exportToAFullDiskSaysItFailed();
};

void TestExchangeCommands::backUpNowMakesACopyThatIsKept()
{
    MainWindowFixture fixture;
    // This form gives the same reply to every modal box; enough here, as the command shows just
    // one.
    ModalAnswerer answers(MsgBox::OK);
    fixture.main->menuEntry(QStringLiteral("mnuBackUpNow"))->trigger();
    QCOMPARE(answers.count(), 1);
    QVERIFY2(answers.text().startsWith(QStringLiteral("A backup copy of the catalogue was made:")),
             qPrintable(answers.text()));
    const QList<Backups::Entry> copies = Backups::list(fixture.catalogue->path());
    QCOMPARE(copies.size(), 1);
    // The kind of copy matters as well as its existence: one asked for by the user is to be kept.
    QVERIFY(copies[0].isManual());
}

void TestExchangeCommands::restoreBacksUpFirstAndCanBeUndone()
{
    MainWindowFixture fixture;
    const TempCatalogue& catalogue = *fixture.catalogue;
    catalogue.addBook(QStringLiteral("Emma"));
    // The copy has a name of its own: the caption follows the catalogue restored.
    catalogue.exec("update tblCatalogueControl set CatalogueName = 'Emma''s Shelf'");
    // Dated a minute back so that it is clearly older than the copy the restore makes, and the
    // order in the list does not hang on two equal times.
    QVERIFY(Backups::backUpFile(catalogue.path(), Backups::Reason::Manual,
                                QDateTime::currentDateTime().addSecs(-60))
                .ok);
    // Puts the first name back after the copy was made. The catalogue and its copy now differ in
    // name and in number of books.
    catalogue.exec("update tblCatalogueControl set CatalogueName = 'Test Catalogue'");
    catalogue.addBook(QStringLiteral("Persuasion"));
    // An extra window, to see that the restore closes it.
    fixture.open(QStringLiteral("mnuStats"), QStringLiteral("frmBookStats"));

    QStringList listed;
    {
        // Notes each row's reason and book count before pressing the button, because the dialog
        // and its table are gone once the command returns.
        ModalAnswerer answers(answering({}, [&listed](QDialog* dialog) {
            auto* list = dialog->findChild<QTableWidget*>(QStringLiteral("tblBackups"));
            for (int row = 0; row < list->rowCount(); ++row)
                listed << list->item(row, 1)->text() + u'|' + list->item(row, 3)->text();
            click(dialog, "cmdRestore");
        }));
        fixture.main->menuEntry(QStringLiteral("mnuRestoreBackup"))->trigger();
        QVERIFY2(answers.texts().last().startsWith(
                     QStringLiteral("The catalogue was restored from the copy made")),
                 qPrintable(answers.texts().join(u'\n')));
    }
    // One row: the copy made by hand, holding one book. Persuasion was added after it.
    QCOMPARE(listed, QStringList{"Back Up Now|1"});
    // Persuasion is gone, so the content really is that of the copy.
    QCOMPARE(titles(catalogue), QStringList{"Emma"});
    // The windows closed as with Close Catalogue; the catalogue is open again as after opening.
    QVERIFY(!fixture.main->screen(QStringLiteral("frmBookStats")));
    QVERIFY(fixture.main->screen(QStringLiteral("frmBookMaintenance")));
    QVERIFY(CurrentCatalogue::instance().sharedConnection()->isOpen());
    // The new caption shows that the name was read again from the restored file.
    QCOMPARE(fixture.main->windowTitle(), QStringLiteral("Tomekeep - Open Catalogue: Emma's Shelf"));

    // The catalogue as it was before the restore was copied first: restoring that undoes it.
    const QList<Backups::Entry> copies = Backups::list(catalogue.path());
    // The copy made by hand and the one the restore made first. The newest comes first, so
    // copies[0] is the restore's.
    QCOMPARE(copies.size(), 2);
    QCOMPARE(copies[0].reason, Backups::Reason::Restore);
    // Emma and Persuasion, the state just before the restore.
    QCOMPARE(Backups::bookCountOf(copies[0].path), std::optional<qlonglong>(2));
    {
        // No row is chosen here, so the button acts on the row the dialog starts with, which has
        // to be the newest copy for the next check to hold.
        ModalAnswerer answers(answering({}, [](QDialog* dialog) { click(dialog, "cmdRestore"); }));
        fixture.main->menuEntry(QStringLiteral("mnuRestoreBackup"))->trigger();
    }
    QCOMPARE(titles(catalogue), (QStringList{"Emma", "Persuasion"}));
}

void TestExchangeCommands::restoreWithoutCopiesSaysSo()
{
    MainWindowFixture fixture;
    ModalAnswerer answers(MsgBox::OK);
    fixture.main->menuEntry(QStringLiteral("mnuRestoreBackup"))->trigger();
    // One box and no list: with nothing to choose from, the command stops at the message.
    QCOMPARE(answers.count(), 1);
    QVERIFY(answers.text().startsWith(QStringLiteral("There is no backup copy of this catalogue yet")));
}

// A copy damaged where its book count is still readable is marked, and cannot be restored.
void TestExchangeCommands::restoreListMarksADamagedCopy()
{
    MainWindowFixture fixture;
    // Enough books to spread over many pages, so that damage in the middle can miss what the count
    // needs.
    TestSupport::fillBooks(*fixture.catalogue, 300);
    const Backups::Outcome copy = Backups::backUpFile(fixture.catalogue->path(), Backups::Reason::Manual,
                                                      QDateTime::currentDateTime().addSecs(-60));
    QVERIFY(copy.ok);
    TestSupport::damageMiddle(copy.path);
    // Makes sure that the count can still be read. Otherwise the mark in the list could come from
    // a failed count and not from a check of the whole file.
    QVERIFY(Backups::bookCountOf(copy.path).has_value());
    QString books;
    // Starts as the wrong answer, so the test fails if the handler below did not run.
    bool restorable = true;
    {
        // No casts are needed, since the list is the one dialog expected. The values are read
        // before close(), after which the widgets may be gone.
        ModalAnswerer answers([&](QWidget* modal) {
            auto* list = modal->findChild<QTableWidget*>(QStringLiteral("tblBackups"));
            books = list->item(0, 3)->text();
            restorable = modal->findChild<QPushButton*>(QStringLiteral("cmdRestore"))->isEnabled();
            modal->close();
        });
        fixture.main->menuEntry(QStringLiteral("mnuRestoreBackup"))->trigger();
    }
    QCOMPARE(books, QStringLiteral("(damaged)"));
    QVERIFY(!restorable);
    // The catalogue itself still has its 300 books: neither the damage to the copy nor the closed
    // dialog touched it.
    QCOMPARE(fixture.catalogue->scalar(QStringLiteral("select count(*) from tblBook")).toInt(), 300);
}

void TestExchangeCommands::damagedCatalogueIsRestoredWithoutOpening_data()
{
    // Two ways to the same restore: a button in the message about the damage, or the menu once
    // that message was dismissed.
    QTest::addColumn<bool>("fromTheMessage");
    QTest::newRow("the open's message offers it") << true;
    QTest::newRow("the File menu, after the open refused") << false;
}

// The open refuses a damaged catalogue; the restore works on it all the same, and keeps the
// damaged file's bytes beside the copies.
void TestExchangeCommands::damagedCatalogueIsRestoredWithoutOpening()
{
    QFETCH(bool, fromTheMessage);
    // Made without the window fixture, because the file has to be damaged before a window opens
    // it.
    TempCatalogue catalogue;
    TestSupport::fillBooks(catalogue, 300);
    // Taken while the file is still whole; it is what the restore brings back.
    QVERIFY(Backups::backUpFile(catalogue.path(), Backups::Reason::Manual,
                                QDateTime::currentDateTime().addSecs(-60))
                .ok);
    TestSupport::damageMiddle(catalogue.path());
    MDIForm1 main;
    main.show();

    QStringList texts;
    bool listed = false;
    // Handles every box in this test: the message about the damage, the questions, the list of
    // copies and the final report. The texts are collected in order for the checks below.
    ModalAnswerer answers([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            texts << box->text();
            // The button is there just when a message offers the restore. In the other case that
            // message gets OK, and the menu command follows later.
            auto* offer = box->findChild<QPushButton*>(QStringLiteral("cmdOffer"));
            if (offer && fromTheMessage)
                offer->click();
            else
                TestSupport::pressMessageBoxButton(box,
                                                   box->button(QMessageBox::Yes) ? MsgBox::Yes : MsgBox::OK);
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            // Checked before pressing: the list holds the one copy made above.
            listed = dialog->findChild<QTableWidget*>(QStringLiteral("tblBackups"))->rowCount() == 1;
            click(dialog, "cmdRestore");
        }
    });
    main.openAtStart(catalogue.path());
    // Still closed on return even when the offer was taken, because that restore runs later from
    // the event loop. The checks below therefore poll.
    QVERIFY(!CurrentCatalogue::instance().isOpen());
    QVERIFY2(texts.value(0).contains(QStringLiteral("is damaged")), qPrintable(texts.join(u'\n')));
    if (!fromTheMessage)
        main.menuEntry(QStringLiteral("mnuRestoreBackup"))->trigger();
    QTRY_VERIFY2(CurrentCatalogue::instance().isOpen(), qPrintable(texts.join(u'\n')));
    QVERIFY(listed);
    QTRY_VERIFY(texts.last().startsWith(QStringLiteral("The catalogue was restored from the copy made")));
    // The restore must not insist on an open catalogue, since here it cannot be opened.
    QVERIFY(!texts.join(u'\n').contains(QStringLiteral("Please open Tomekeep database first!")));
    // The restored file passes SQLite's own check, and the count after it shows that no book was
    // lost.
    QCOMPARE(catalogue.scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblBook")).toInt(), 300);
    // The damaged file is kept as it was, beside the copies, and is never rotated out.
    const QList<Backups::Entry> copies = Backups::list(catalogue.path());
    QVERIFY(std::any_of(copies.begin(), copies.end(),
                        [](const Backups::Entry& copy) { return copy.reason == Backups::Reason::Damaged; }));
    // The window is a local object and not the fixture's, so the test closes the screens itself,
    // before the catalogue they use.
    for (ChildWindow* screen : main.screens())
        screen->closeWithoutAsking();
    CatalogueFile::close();
}

void TestExchangeCommands::importShowsEveryRefusedRowBeforeWriting()
{
    MainWindowFixture fixture;
    const QString file = QDir(fixture.catalogue->folder()).filePath(QStringLiteral("list.csv"));
    // With the header as row 1, Emma is row 2, the book without a title row 3, Persuasion with the
    // price 'ten' row 4 and Bleak House row 5. Two rows are good and two are refused.
    writeFile(file, "Title,Author,Price,Year\r\nEmma,\"Austen, Jane\",12.50,1816\r\n,Nobody,1,1900\r\n"
                    "Persuasion,\"Austen, Jane\",ten,1818\r\nBleak House,\"Dickens, Charles\",3,1853\r\n");
    QStringList problems;
    QString importText;
    {
        ModalAnswerer answers(answering(file, [&](QDialog* dialog) {
            auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("tblProblems"));
            // Column 0 holds the row's number in the file and column 1 the reason for refusing it.
            for (int row = 0; row < table->rowCount(); ++row)
                problems << table->item(row, 0)->text() + u'|' + table->item(row, 1)->text();
            importText = dialog->findChild<QPushButton*>(QStringLiteral("cmdImport"))->text();
            auto* preview = dialog->findChild<QTableWidget*>(QStringLiteral("tblPreview"));
            // Emma and Bleak House: refused rows are listed as problems and not in the preview.
            QCOMPARE(preview->rowCount(), 2);
            // Finds a column by its heading, so that the checks do not depend on the order of
            // columns. It gives -1 for a heading that is not there.
            const auto column = [preview](const char* header) {
                for (int c = 0; c < preview->columnCount(); ++c) {
                    if (preview->horizontalHeaderItem(c)->text() == QLatin1String(header))
                        return c;
                }
                return -1;
            };
            // As stored: a book without a publisher gets the one that stands for none.
            QCOMPARE(preview->item(0, column("Publisher"))->text(), QStringLiteral("UnKnown"));
            // The file says 3 and the preview shows the amount with two decimals.
            QCOMPARE(preview->item(1, column("Price"))->text(), QStringLiteral("3.00"));
            // The authors as stored, and as the file writes them beside.
            QCOMPARE(column("Authors as Written"), column("Authors") + 1);
            QCOMPARE(preview->item(0, column("Authors as Written"))->text(), QStringLiteral("Austen, Jane"));
            click(dialog, "cmdCancel"); // Import Nothing
        }));
        fixture.main->menuEntry(QStringLiteral("mnuImportBooksCsv"))->trigger();
    }
    // The numbers count the header, as a spreadsheet shows them: the first refused row is 3, not
    // 2.
    QCOMPARE(problems, (QStringList{"3|no title", "4|the price 'ten' is not a number"}));
    QCOMPARE(importText, QStringLiteral("Import the Good Rows"));
    QVERIFY(titles(*fixture.catalogue).isEmpty());
    // Cancelling leaves no backup either, so the copy is made when the import starts and not when
    // the dialog opens.
    QVERIFY(Backups::list(fixture.catalogue->path()).isEmpty());

    // The good rows, this time: a copy comes first, and the book screen is loaded again.
    QString summary;
    {
        ModalAnswerer answers(answering(file, [](QDialog* dialog) { click(dialog, "cmdImport"); }));
        fixture.main->menuEntry(QStringLiteral("mnuImportBooksCsv"))->trigger();
        // The summary is read inside the block, while the answerer that collected it still exists.
        summary = answers.text();
    }
    // The two authors are Austen and Dickens. "Nobody" from the refused row 3 is not created.
    QCOMPARE(
        summary,
        QStringLiteral("Imported 2 books; 2 rows refused; created 2 authors, no topics and no publishers."));
    // Listed by BookID, so the good rows were stored in the order of the file.
    QCOMPARE(titles(*fixture.catalogue), (QStringList{"Emma", "Bleak House"}));
    QCOMPARE(Backups::list(fixture.catalogue->path()).size(), 1);
    QCOMPARE(Backups::list(fixture.catalogue->path())[0].reason, Backups::Reason::Import);
    QVERIFY(fixture.main->screen(QStringLiteral("frmBookMaintenance")));
}

void TestExchangeCommands::importWithACorrectedMapping()
{
    MainWindowFixture fixture;
    // The same title and year as the file's first book, so that row is found as a duplicate.
    fixture.catalogue->addBook(QStringLiteral("Emma"), 0, 1816);
    const QString file = QDir(fixture.catalogue->folder()).filePath(QStringLiteral("list.csv"));
    // "Werk" is not a name the import knows: the user says it is the title.
    writeFile(file, "Shelf;Werk;Year\r\nA1;Emma;1816\r\nA2;Faust;1808\r\n");
    {
        ModalAnswerer answers(answering(file, [](QDialog* dialog) {
            auto* import = dialog->findChild<QPushButton*>(QStringLiteral("cmdImport"));
            // Without a column for the title no row can become a book, so the import stays shut
            // until one is chosen.
            QVERIFY(!import->isEnabled());
            // The fields are numbered from 0 in the order of the file's columns, so number 1 is
            // "Werk". That the columns were split at all shows that the semicolon was recognised
            // as the separator.
            auto* field = dialog->findChild<QComboBox*>(QStringLiteral("cboField1"));
            field->setCurrentIndex(field->findText(QStringLiteral("Title")));
            QVERIFY(import->isEnabled());
            auto* problems = dialog->findChild<QTableWidget*>(QStringLiteral("tblProblems"));
            QCOMPARE(problems->rowCount(), 1); // Emma is in the catalogue already
            // Row 2 of the file, counting the header as row 1.
            QCOMPARE(problems->item(0, 0)->text(), QStringLiteral("2"));
            click(dialog, "cmdImport");
        }));
        fixture.main->menuEntry(QStringLiteral("mnuImportBooksCsv"))->trigger();
    }
    // Emma appears once: a duplicate is skipped when nothing else was chosen for it.
    QCOMPARE(titles(*fixture.catalogue), (QStringList{"Emma", "Faust"}));
}

// A Goodreads export is recognised and mapped by its header; the user may say it is something
// else, and the mapping follows.
void TestExchangeCommands::importSaysWhatItRecognisedTheFileAs()
{
    MainWindowFixture fixture;
    const QString file = QDir(fixture.catalogue->folder()).filePath(QStringLiteral("goodreads.csv"));
    // Goodreads writes ISBNs as ="..." so that a spreadsheet keeps the leading zeros. The reader
    // has to take the number out of that wrapping.
    writeFile(file,
              "Book Id,Title,Author,Author l-f,Additional Authors,ISBN,ISBN13,Exclusive Shelf\n"
              "1,Matilda,Roald Dahl,\"Dahl, Roald\",Quentin Blake,=\"0141301066\",=\"9780141301068\",read\n");
    {
        ModalAnswerer answers(answering(file, [](QDialog* dialog) {
            auto* source = dialog->findChild<QComboBox*>(QStringLiteral("cboSource"));
            QVERIFY(source);
            QCOMPARE(source->currentText(), QStringLiteral("Goodreads"));
            // Field 2 is the column "Author" and field 3 "Author l-f". Goodreads gives the same
            // name in both, so just one may be mapped, and the one with the surname first is
            // taken.
            auto* author = dialog->findChild<QComboBox*>(QStringLiteral("cboField2"));
            auto* authorLf = dialog->findChild<QComboBox*>(QStringLiteral("cboField3"));
            QCOMPARE(author->currentText(), QStringLiteral("(not imported)"));
            QCOMPARE(authorLf->currentText(), QStringLiteral("Authors"));
            // Read as a plain spreadsheet, "Author" is the authors' column.
            source->setCurrentIndex(source->findText(QStringLiteral("a spreadsheet")));
            // Changing the source maps the columns afresh at once, with the dialog still open.
            QCOMPARE(author->currentText(), QStringLiteral("Authors"));
            // Set back before importing, because the results below depend on the Goodreads
            // mapping.
            source->setCurrentIndex(source->findText(QStringLiteral("Goodreads")));
            QCOMPARE(authorLf->currentText(), QStringLiteral("Authors"));
            click(dialog, "cmdImport");
        }));
        fixture.main->menuEntry(QStringLiteral("mnuImportBooksCsv"))->trigger();
    }
    QCOMPARE(titles(*fixture.catalogue), QStringList{"Matilda"});
    // The inner select sorts by surname before the names are joined, so the text does not depend
    // on the order of storing. Quentin Blake comes from the column of additional authors.
    QCOMPARE(fixture.catalogue
                 ->scalar(QStringLiteral("select group_concat(AuthorSurname || ', ' || AuthorFirstName, '; ')"
                                         " from (select * from tblAuthor order by AuthorSurname)"))
                 .toString(),
             QStringLiteral("Blake, Quentin; Dahl, Roald"));
    // Of the two ISBNs in the row the one with 13 digits is stored, without the equals sign and
    // quotes.
    QCOMPARE(fixture.catalogue->scalar(QStringLiteral("select BookISBN from tblBook")).toString(),
             QStringLiteral("9780141301068"));
}

// The preview shows each book's authors as they will be stored, surname first, and beside them
// as the file writes them, so that a name turned round can be checked.
void TestExchangeCommands::previewShowsTheAuthorsAsWritten()
{
    MainWindowFixture fixture;
    const QString file = QDir(fixture.catalogue->folder()).filePath(QStringLiteral("list.csv"));
    // The names have accented letters, so the text is written to the file as UTF-8 bytes.
    writeFile(file, QStringLiteral("Title,Author\r\nCien años de soledad,Gabriel García Márquez\r\n"
                                   "Good Omens,Terry Pratchett & Neil Gaiman\r\n")
                        .toUtf8());
    QStringList shown;
    {
        // Read first, compared once the dialog is closed (a failure inside would leave it open).
        ModalAnswerer answers(answering(file, [&shown](QDialog* dialog) {
            const auto* preview = dialog->findChild<QTableWidget*>(QStringLiteral("tblPreview"));
            // Column 2 has the authors as stored and column 3 as written. Each heading is followed
            // by that column's cells, which gives the order of the list compared below.
            for (int column = 2; column <= 3; ++column) {
                shown << preview->horizontalHeaderItem(column)->text();
                for (int row = 0; row < preview->rowCount(); ++row)
                    shown << preview->item(row, column)->text();
            }
            click(dialog, "cmdCancel");
        }));
        fixture.main->menuEntry(QStringLiteral("mnuImportBooksCsv"))->trigger();
    }
    // "Gabriel García Márquez" keeps both surnames together when turned round, and the "&" in the
    // second row separates two authors.
    QCOMPARE(shown,
             (QStringList{"Authors", "García Márquez, Gabriel", "Pratchett, Terry; Gaiman, Neil",
                          "Authors as Written", "Gabriel García Márquez", "Terry Pratchett & Neil Gaiman"}));
    QVERIFY(titles(*fixture.catalogue).isEmpty());
}

// A duplicate found by its ISBN is shown beside the catalogue's book.
void TestExchangeCommands::importShowsADuplicateBesideTheCataloguesBook()
{
    MainWindowFixture fixture;
    const int book = fixture.catalogue->addBook(QStringLiteral("Matilda"), 0, 1988);
    // 0141301066 is the ten-digit form of the file's 9780141301068: 978 goes in front and the
    // check digit is worked out again, 6 becoming 8. The titles differ, so the ISBN alone makes
    // the match.
    fixture.catalogue->exec(QStringLiteral("update tblBook set BookISBN = '0141301066' where BookID = ?"),
                            {book});
    const QString file = QDir(fixture.catalogue->folder()).filePath(QStringLiteral("list.csv"));
    writeFile(file, "Title,ISBN\nMatilda (Puffin),9780141301068\n");
    {
        ModalAnswerer answers(answering(file, [book](QDialog* dialog) {
            auto* problems = dialog->findChild<QTableWidget*>(QStringLiteral("tblProblems"));
            QCOMPARE(problems->rowCount(), 1);
            // Names the file's title and the reason, while the next column names the catalogue's
            // book with its number.
            QCOMPARE(problems->item(0, 1)->text(),
                     QStringLiteral("'Matilda (Puffin)' is in the catalogue already (same ISBN)"));
            QCOMPARE(problems->item(0, 2)->text(), QStringLiteral("Matilda (book %1)").arg(book));
            click(dialog, "cmdCancel");
        }));
        fixture.main->menuEntry(QStringLiteral("mnuImportBooksCsv"))->trigger();
    }
    QCOMPARE(titles(*fixture.catalogue), QStringList{"Matilda"});
}

// Each duplicate is skipped unless told otherwise; the rows chosen take the choice of the button
// pressed, the box below gives every duplicate one at once, and the import carries them out.
void TestExchangeCommands::importCarriesOutEachDuplicatesChoice_data()
{
    // The extra row is added at the end of the file. Its year "ten" is no number, so it is
    // refused, and the import button then has the other text.
    QTest::addColumn<QByteArray>("refusedRow");
    QTest::addColumn<QString>("button");
    QTest::newRow("every row good") << QByteArray() << "Import";
    QTest::newRow("a row refused") << QByteArray("Nothing,Nobody,,ten\n") << "Import the Good Rows";
}

void TestExchangeCommands::importCarriesOutEachDuplicatesChoice()
{
    QFETCH(QByteArray, refusedRow);
    QFETCH(QString, button);
    MainWindowFixture fixture;
    // A duplicate by ISBN: 0306406152 here and 9780306406157 in the file are the same number in
    // its two forms. The book is added without a year, which leaves something to fill in.
    const int emma = fixture.catalogue->addBook(QStringLiteral("Emma"));
    fixture.catalogue->exec(QStringLiteral("update tblBook set BookISBN = '0306406152' where BookID = ?"),
                            {emma});
    // A duplicate by title and author, which is why it is linked to Jane Austen below. The file
    // gives no ISBN for it.
    const int sanditon = fixture.catalogue->addBook(QStringLiteral("Sanditon"));
    const int austen = fixture.catalogue->addAuthor(QStringLiteral("Jane"), QStringLiteral("Austen"));
    fixture.catalogue->exec(QStringLiteral("insert into tblBookAuthor values (?, ?)"), {sanditon, austen});
    const QString file = QDir(fixture.catalogue->folder()).filePath(QStringLiteral("list.csv"));
    writeFile(file, "Title,Author,ISBN,Year\nEmma,Jane Austen,9780306406157,1816\n"
                    "Sanditon,\"Austen, Jane\",,1925\nPersuasion,Jane Austen,,1817\n" +
                        refusedRow);
    // Collects what the dialog shows at each step, to be compared in one go after it has closed.
    QStringList shown;
    {
        ModalAnswerer answers(answering(file, [&](QDialog* dialog) {
            auto* problems = dialog->findChild<QTableWidget*>(QStringLiteral("tblProblems"));
            auto* every = dialog->findChild<QComboBox*>(QStringLiteral("cboEveryDuplicate"));
            auto* summary = dialog->findChild<QLabel*>(QStringLiteral("lblSummary"));
            // Joins column 3, the choice made for each problem row, into one text such as
            // "Skip|Skip".
            const auto choices = [problems] {
                QStringList texts;
                for (int row = 0; row < problems->rowCount(); ++row)
                    texts << problems->item(row, 3)->text();
                return texts.join(u'|');
            };
            // Emma and Sanditon as duplicates, and the refused row if there is one. Persuasion is
            // new and is not listed.
            QCOMPARE(problems->rowCount(), refusedRow.isEmpty() ? 2 : 3);
            shown << choices() << every->currentText();
            // Setting the index from code does not emit activated(), which Qt sends just for a
            // choice by the user, so the signal is sent by hand below.
            every->setCurrentIndex(every->findText(QStringLiteral("Import anyway")));
            emit every->activated(every->currentIndex());
            shown << choices();
            // Row 0 is Emma; the button pressed next changes the choice of the selected row alone.
            problems->selectRow(0);
            click(dialog, "cmdFillChosen");
            // The rows now differ, so the box for all duplicates can no longer show one choice for
            // them.
            shown << choices() << every->currentText() << summary->text();
            shown << dialog->findChild<QPushButton*>(QStringLiteral("cmdImport"))->text();
            click(dialog, "cmdImport");
        }));
        fixture.main->menuEntry(QStringLiteral("mnuImportBooksCsv"))->trigger();
    }
    // The refused row, last, keeps its place in the list and takes no choice.
    const QString refused = refusedRow.isEmpty() ? QString() : QStringLiteral("|Cannot be stored");
    // The steps in order: both skipped, both imported anyway, then Emma filled in and Sanditon
    // still imported. Of the 3 rows, or 4 with the refused one, 2 become books, Sanditon and
    // Persuasion, while Emma is the 1 filling in. The 2 books in the catalogue already are Emma
    // and Sanditon, whatever was chosen for them.
    QCOMPARE(shown,
             (QStringList{
                 "Skip|Skip" + refused, "Skip", "Import anyway|Import anyway" + refused,
                 "Fill in the empty fields of the catalogue's book|Import anyway" + refused,
                 "(as chosen for each)",
                 QStringLiteral("%1 rows: 2 books to import, %2 rows that cannot be stored, 2 books in the "
                                "catalogue or the file already (0 skipped, 1 filling in the catalogue's "
                                "book).")
                     .arg(refusedRow.isEmpty() ? 3 : 4)
                     .arg(refusedRow.isEmpty() ? 0 : 1),
                 button}));
    // Sanditon is there twice because it was imported anyway. Emma was filled in, so no second one
    // was added.
    QCOMPARE(titles(*fixture.catalogue), (QStringList{"Emma", "Sanditon", "Sanditon", "Persuasion"}));
    // The year was empty in the catalogue and came from the file's row.
    QCOMPARE(fixture.catalogue
                 ->scalar(QStringLiteral("select BookWhenPublished from tblBook where BookID = ?"), {emma})
                 .toInt(),
             1816);
}

// A Goodreads file's books on the "to-read" shelf are offered into the wish list.
void TestExchangeCommands::importPutsToReadBooksIntoTheWishList()
{
    MainWindowFixture fixture;
    const QString file = QDir(fixture.catalogue->folder()).filePath(QStringLiteral("goodreads.csv"));
    // One book on the shelf "read" and one on "to-read"; they have to end up in different tables.
    writeFile(file, "Book Id,Title,Author,Author l-f,Additional Authors,Exclusive Shelf\n"
                    "1,Matilda,Roald Dahl,\"Dahl, Roald\",,read\n"
                    "2,Middlemarch,George Eliot,\"Eliot, George\",,to-read\n");
    bool offered = false;
    QString summary;
    {
        ModalAnswerer answers(answering(file, [&](QDialog* dialog) {
            auto* wishes = dialog->findChild<QCheckBox*>(QStringLiteral("chkWishList"));
            // isHidden() asks whether the box itself was hidden, not whether it is on screen at
            // this moment. Being ticked from the start makes the wish list the default.
            offered = wishes && !wishes->isHidden() && wishes->isChecked();
            // No duplicate: nothing to choose for.
            QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("cmdFillChosen"))->isEnabled());
            click(dialog, "cmdImport");
        }));
        fixture.main->menuEntry(QStringLiteral("mnuImportBooksCsv"))->trigger();
        summary = answers.text();
    }
    QVERIFY(offered);
    // Middlemarch must be missing here: a book to read goes to the wish list in place of the
    // catalogue, not to both.
    QCOMPARE(titles(*fixture.catalogue), QStringList{"Matilda"});
    QCOMPARE(
        fixture.catalogue->scalar(QStringLiteral("select group_concat(WishTitle) from tblWish")).toString(),
        QStringLiteral("Middlemarch"));
    QVERIFY2(summary.contains(QStringLiteral("1 book put into the wish list")), qPrintable(summary));
}

// Edit > Find Duplicates… lists the catalogue's likely duplicates with the two books side by
// side; either opens in the book screen, and a pair dismissed stays away when the window opens
// again.
void TestExchangeCommands::findDuplicatesShowsPairsSideBySide()
{
    MainWindowFixture fixture;
    TempCatalogue& catalogue = *fixture.catalogue;
    // The two differ in capitals, the full stop and the price, but share author and year. They
    // must still be found as the same title.
    const int emma = catalogue.addBook(QStringLiteral("Emma"), 5, 1816);
    const int emmaAgain = catalogue.addBook(QStringLiteral("EMMA."), 7, 1816);
    const int austen = catalogue.addAuthor(QStringLiteral("Jane"), QStringLiteral("Austen"));
    catalogue.exec(QStringLiteral("insert into tblBookAuthor values (?, ?), (?, ?)"),
                   {emma, austen, emmaAgain, austen});
    const int matilda = catalogue.addBook(QStringLiteral("Matilda"));
    const int puffin = catalogue.addBook(QStringLiteral("Matilda (Puffin)"));
    // The same number in its ten-digit and thirteen-digit form, so this pair is found by ISBN
    // although the titles differ.
    catalogue.exec(QStringLiteral("update tblBook set BookISBN = '0141301066' where BookID = ?"), {matilda});
    catalogue.exec(QStringLiteral("update tblBook set BookISBN = '9780141301068' where BookID = ?"),
                   {puffin});
    // A book like no other, which must not show up in any pair.
    catalogue.addBook(QStringLiteral("Persuasion"));

    // Used again after the window was closed. It stops the program with qFatal because QVERIFY
    // returns without a value and cannot be used in a function that returns a pointer.
    const auto open = [&] {
        fixture.main->menuEntry(QStringLiteral("mnuFindDuplicates"))->trigger();
        ChildWindow* window = fixture.main->screen(QStringLiteral("frmFindDuplicates"));
        if (!window)
            qFatal("Find Duplicates did not open");
        return window;
    };
    // Joins the three columns of each pair: the reason, the first book and the second book.
    const auto listed = [](QWidget* window) {
        auto* pairs = TestSupport::requiredChild<QTreeWidget>(window, QStringLiteral("lstPairs"));
        QStringList rows;
        for (int i = 0; i < pairs->topLevelItemCount(); ++i)
            rows << pairs->topLevelItem(i)->text(0) + u'|' + pairs->topLevelItem(i)->text(1) + u'|' +
                        pairs->topLevelItem(i)->text(2);
        return rows;
    };
    ChildWindow* window = open();
    QCOMPARE(
        listed(window),
        (QStringList{
            QStringLiteral("same title and author|Emma (book %1)|EMMA. (book %2)").arg(emma).arg(emmaAgain),
            QStringLiteral("same ISBN|Matilda (book %1)|Matilda (Puffin) (book %2)")
                .arg(matilda)
                .arg(puffin)}));
    // The first pair, field by field, what differs in bold.
    auto* compare = TestSupport::requiredChild<QTableWidget>(window, QStringLiteral("tblCompare"));
    // Keyed by the field's name, so the checks do not depend on the order of rows. The third entry
    // says whether the second book's value is in bold.
    QMap<QString, QStringList> fields;
    for (int row = 0; row < compare->rowCount(); ++row)
        fields.insert(compare->item(row, 0)->text(),
                      {compare->item(row, 1)->text(), compare->item(row, 2)->text(),
                       compare->item(row, 2)->font().bold() ? QStringLiteral("bold") : QString()});
    QCOMPARE(fields.value(QStringLiteral("Title")), (QStringList{"Emma", "EMMA.", "bold"}));
    // The same author on both sides, so not bold. A null string and an empty one compare equal in
    // Qt.
    QCOMPARE(fields.value(QStringLiteral("Authors")), (QStringList{"Austen, Jane", "Austen, Jane", ""}));
    QCOMPARE(fields.value(QStringLiteral("Price")), (QStringList{"5.00", "7.00", "bold"}));

    click(window, "cmdOpenSecond");
    // Also shows that there is a single hit: two would be joined as "1,2", which toInt() turns
    // into 0.
    QCOMPARE(catalogue.scalar(QStringLiteral("select group_concat(BookID) from tblCriteriaHits")).toInt(),
             emmaAgain);
    QVERIFY(fixture.main->screen(QStringLiteral("frmBookMaintenance")));

    // Opening the book put another window in front, so this one is brought back before its buttons
    // are used.
    fixture.main->bringToFront(window);
    click(window, "cmdDismiss");
    // The first pair was the current one and went; the ISBN pair, checked next, is left.
    QCOMPARE(listed(window).size(), 1);
    QVERIFY(listed(window).constFirst().startsWith(QStringLiteral("same ISBN|Matilda")));
    QVERIFY(TestSupport::requiredChild<QLabel>(window, QStringLiteral("lblFound"))
                ->text()
                .contains(QStringLiteral("1 pair said to be two books is not listed")));
    window->closeWithoutAsking();
    // Closing leaves the window to be deleted later. The test does not go back to the outer event
    // loop, so the pending deletion is asked for by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(!fixture.main->screen(QStringLiteral("frmFindDuplicates")));
    // The old pointer must not be used after the deletion, so it is replaced by the new window's.
    window = open();
    QCOMPARE(listed(window).size(), 1);
    // The dismissal is a row in the catalogue, which is why it lasts longer than the window.
    QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblDismissedDuplicate")).toInt(), 1);

    // Edit > Undo takes the dismissal back, and the open window lists the pair again.
    emit fixture.main->menu(QStringLiteral("mnuMaintain"))->aboutToShow();
    // The entry's text names what would be undone and is brought up to date when the menu is about
    // to open, which is what the signal sent by hand stands for.
    QAction* undo = fixture.main->menuEntry(QStringLiteral("mnuUndo"));
    QVERIFY(undo && undo->text().contains(QStringLiteral("Not Duplicates")));
    {
        ModalAnswerer answers(answering(QString()));
        undo->trigger();
    }
    // This window was open all along, so it must have heard of the undo and filled its list again.
    QCOMPARE(listed(window).size(), 2);
    QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblDismissedDuplicate")).toInt(), 0);
}

// File > Export > Books for Goodreads or LibraryThing writes Goodreads' own CSV of every book.
void TestExchangeCommands::exportsBooksForGoodreads()
{
    MainWindowFixture fixture(TempCatalogue::Demo);
    const QString file = QDir(fixture.catalogue->folder()).filePath(QStringLiteral("goodreads.csv"));
    {
        ModalAnswerer answers(answering(file));
        fixture.main->menuEntry(QStringLiteral("mnuExportGoodreadsCsv"))->trigger();
        QVERIFY2(answers.text().startsWith(
                     QStringLiteral("The list of books for Goodreads or LibraryThing was exported to")),
                 qPrintable(answers.text()));
    }
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const Csv::Table table = Csv::parse(Csv::decode(written.readAll()));
    // One record more than there are books, for the header.
    QCOMPARE(table.records.size(),
             fixture.catalogue->scalar(QStringLiteral("select count(*) from tblBook")).toInt() + 1);
    // The order matters as much as the names, so the first five headings are compared in their
    // places.
    QCOMPARE(table.records[0].texts().mid(0, 5),
             (QStringList{"Book Id", "Title", "Author", "Author l-f", "Additional Authors"}));
}

// File > Export > Books as Tellico File writes a .tc zip holding Tellico's XML of every book.
void TestExchangeCommands::exportsBooksAsATellicoFile()
{
    MainWindowFixture fixture(TempCatalogue::Demo);
    const QString file = QDir(fixture.catalogue->folder()).filePath(QStringLiteral("books.tc"));
    {
        ModalAnswerer answers(answering(file));
        fixture.main->menuEntry(QStringLiteral("mnuExportTellico"))->trigger();
        QVERIFY2(answers.text().startsWith(QStringLiteral("The Tellico file of the books was exported to")),
                 qPrintable(answers.text()));
    }
    // Opened again as a zip, with the archive's own error checked first, so a broken file is not
    // mistaken for one without entries.
    const ZipReading::Archive archive = ZipReading::readFile(file);
    QVERIFY2(archive.error.isEmpty(), qPrintable(archive.error));
    const QByteArray xml = archive.entries.value(QStringLiteral("tellico.xml"));
    // The space after the name is part of the pattern, so closing tags and longer names that begin
    // alike are not counted.
    QCOMPARE(xml.count("<entry "),
             fixture.catalogue->scalar(QStringLiteral("select count(*) from tblBook")).toInt());
}

void TestExchangeCommands::exportsBooksAndTheWholeCatalogue()
{
    MainWindowFixture fixture(TempCatalogue::Demo);
    const QString file = QDir(fixture.catalogue->folder()).filePath(QStringLiteral("books.csv"));
    {
        ModalAnswerer answers(answering(file));
        fixture.main->menuEntry(QStringLiteral("mnuExportBooksCsv"))->trigger();
        QVERIFY(answers.text().startsWith(QStringLiteral("The books were exported to")));
    }
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const Csv::Table table = Csv::parse(Csv::decode(written.readAll()));
    // Every book plus the header row.
    QCOMPARE(table.records.size(),
             fixture.catalogue->scalar(QStringLiteral("select count(*) from tblBook")).toInt() + 1);
    QCOMPARE(table.records[0].texts().first(), QStringLiteral("BookID"));

    const QString parent = QDir(fixture.catalogue->folder()).filePath(QStringLiteral("exports"));
    // The folder has to exist before the dialog can accept it. The command then makes a folder of
    // its own inside it.
    QVERIFY(QDir().mkpath(parent));
    {
        ModalAnswerer answers(answering(parent));
        fixture.main->menuEntry(QStringLiteral("mnuExportCatalogueCsv"))->trigger();
        QVERIFY2(answers.text().startsWith(QStringLiteral("The whole catalogue was exported")),
                 qPrintable(answers.text()));
    }
    const QStringList made = QDir(parent).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(made.size(), 1);
    // Just the beginning is compared, and the rest of the name is left open.
    QVERIFY(made[0].startsWith(QStringLiteral("Tomekeep Catalogue ")));
    QVERIFY(QFile::exists(QDir(parent).filePath(made[0] + QStringLiteral("/tblBook.csv"))));
}

// The window tells the failure with the system's reason, never "exported".
void TestExchangeCommands::exportToAFullDiskSaysItFailed()
{
    // Small enough for the books' list to overflow it. Mounting needs rights that an ordinary user
    // lacks, hence the skip.
    TestSupport::SmallDisk disk(64 * 1024);
    if (!disk.isMounted())
        QSKIP("a small file system cannot be mounted here (needs the superuser)");
    // The catalogue is in its own temporary folder and not on the small disk, so it is the export
    // alone that runs out of room.
    MainWindowFixture fixture(TempCatalogue::Demo);
    // Makes the export larger than the space that is left.
    TestSupport::fillBooks(*fixture.catalogue, 200);
    disk.fill(8192);
    const QString file = disk.filePath(QStringLiteral("books.csv"));
    {
        ModalAnswerer answers(answering(file));
        fixture.main->menuEntry(QStringLiteral("mnuExportBooksCsv"))->trigger();
        QVERIFY2(answers.text().startsWith(QStringLiteral("The books could not be exported:")),
                 qPrintable(answers.text()));
        // The system's own words have to come through to the user, not just the fact that it
        // failed.
        QVERIFY2(answers.text().contains(QStringLiteral("No space left on device")),
                 qPrintable(answers.text()));
    }
    // No half-written list may stay behind, since it could be taken for a complete one.
    QVERIFY(!QFile::exists(file));
    {
        // The same disk again for the export of the whole catalogue, which writes several files.
        ModalAnswerer answers(answering(disk.path()));
        fixture.main->menuEntry(QStringLiteral("mnuExportCatalogueCsv"))->trigger();
        QVERIFY2(answers.text().startsWith(QStringLiteral("The catalogue could not be exported:")),
                 qPrintable(answers.text()));
    }
    // Hidden files are listed as well, so temporary files left by either export would be noticed.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"filler"});
}

// Supplies main() with a QApplication, which the windows and dialogs need.
QTEST_MAIN(TestExchangeCommands)
#include "tst_exchangecommands.moc"
