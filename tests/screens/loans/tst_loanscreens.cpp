// The loan and wish list windows driven through their real widgets in the main window: a book
// lent to a new borrower and shown so on the book screen, overdue after its day (on a fixed
// day), returned and lent again with its history; the refusals; the overdue notice at
// opening; a wish bought becoming a book.
#include "MainWindowFixture.h"
#include "books/frmBookMaintenance.h"
#include "loans/Loans.h"
#include "loans/Today.h"
#include "loans/WishList.h"
#include "prompts/Prompts.h"
#include "window/MessageBox.h"
#include "window/ReportWindow.h"
#include "window/ScreenHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

using TestSupport::requiredChild;
using TestSupport::TempCatalogue;

namespace {

QDate day(const char* iso)
{
    return QDate::fromString(QLatin1String(iso), Qt::ISODate);
}

// Answers each modal window once, as it opens: a dialog by a step given for its name, a
// message box with the next answer given. A step runs from the event loop, so a dialog it
// opens in turn is answered too. The message boxes' texts are kept in order.
class Dialogs final
{
public:
    Dialogs() : m_answerer([this](QWidget* modal) { handle(modal); }) {}

    void on(const QString& name, std::function<void(QDialog*)> step) { m_steps[name] << std::move(step); }
    void answer(int button) { m_answers << button; }
    QStringList messages() const { return *m_messages; }

private:
    void handle(QWidget* modal)
    {
        for (const QPointer<QWidget>& seen : m_seen) {
            if (seen == modal)
                return;
        }
        m_seen << modal;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            *m_messages << box->text();
            const int button = m_answers.isEmpty() ? MsgBox::OK : m_answers.takeFirst();
            QTimer::singleShot(0, box, [box, button] { TestSupport::pressMessageBoxButton(box, button); });
            return;
        }
        auto* dialog = qobject_cast<QDialog*>(modal);
        QList<std::function<void(QDialog*)>>& steps = m_steps[modal->objectName()];
        if (!dialog || steps.isEmpty()) {
            QTimer::singleShot(0, modal, [modal] { modal->close(); });
            return;
        }
        QTimer::singleShot(0, dialog, [dialog, step = steps.takeFirst()] { step(dialog); });
    }

    QHash<QString, QList<std::function<void(QDialog*)>>> m_steps;
    QList<int> m_answers;
    QList<QPointer<QWidget>> m_seen;
    std::shared_ptr<QStringList> m_messages = std::make_shared<QStringList>();
    TestSupport::ModalAnswerer m_answerer;
};

void press(QDialog* dialog, const char* button)
{
    requiredChild<QPushButton>(dialog, QLatin1String(button))->click();
}

// The book screen, loaded hidden at the open, shown as the toolbar's Books button shows it.
frmBookMaintenance* openBooks(MainWindowFixture& fixture)
{
    return qobject_cast<frmBookMaintenance*>(fixture.main->showScreen(QStringLiteral("frmBookMaintenance")));
}

// Two books and one borrower, Ann Smith.
void twoBooksAndAnn(const TempCatalogue& catalogue)
{
    catalogue.addBook("Emma");
    catalogue.addBook("Persuasion");
    catalogue.exec("insert into tblBorrower (BorrowerName) values ('Ann Smith')");
}

} // namespace

class tst_loanscreens final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initEnvironment();
        Prompts::setAll(false);
    }

    // Edit > Loans and Wish List after the book entries' last, a separator first; Reports >
    // Loans and Wish List after the listings, a separator first.
    void menuEntriesInTheirPlaces()
    {
        MainWindowFixture fixture;
        const auto captions = [&](const char* menu) {
            QStringList texts;
            for (QAction* entry : requiredChild<QMenu>(fixture.main.get(), QLatin1String(menu))->actions())
                texts << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
            return texts;
        };
        const QStringList edit = captions("mnuMaintain");
        QVERIFY2(edit.indexOf("Catalogue Control") < edit.indexOf("Loans"), qPrintable(edit.join(", ")));
        QCOMPARE(edit.value(edit.indexOf("Loans") - 1), QString("-"));
        QCOMPARE(edit.value(edit.indexOf("Loans") + 1), QString("Wish List"));
        const QStringList reports = captions("mnuReports");
        QCOMPARE(reports.mid(0, 6),
                 (QStringList{"by Title", "by Author", "by Topic", "-", "Loans", "Wish List"}));
    }

    // Reports > Loans and Wish List open their lists in report windows, the wish list on the
    // pages chosen in its window.
    void reportsShowTheLists()
    {
        MainWindowFixture fixture(TempCatalogue::Empty, [](const TempCatalogue& catalogue) {
            twoBooksAndAnn(catalogue);
            catalogue.exec(
                "insert into tblLoan (LoanBookID, LoanBorrowerID, LoanLent) values (1, 1, '2026-03-03')");
            catalogue.exec("insert into tblWish (WishTitle) values ('Sanditon')");
        });
        fixture.main->menuEntry("mnuRepLoans")->trigger();
        auto* loans = qobject_cast<ReportWindow*>(fixture.main->screen("rptLoans"));
        QVERIFY(loans);
        QVERIFY(loans->layout());
        QVERIFY(loans->layout()->pages.front().text().contains("Emma"));

        auto* wishes = fixture.open("mnuWishList", "frmWishList");
        requiredChild<QCheckBox>(wishes, "chkPocketPages")->setChecked(true);
        requiredChild<QPushButton>(wishes, "cmdPrintWishes")->click();
        auto* list = qobject_cast<ReportWindow*>(fixture.main->screen("rptWishList"));
        QVERIFY(list);
        QVERIFY(list->layout());
        QCOMPARE(list->layout()->page.paperWidth, 5953); // A6
        QVERIFY(list->layout()->pages.front().text().contains("Sanditon"));
        requiredChild<QCheckBox>(wishes, "chkPocketPages")->setChecked(false);
    }

    // The whole road: lent to a new borrower with a day due, shown so on the book screen;
    // overdue after that day, and so marked in the loans window; returned; lent again; the
    // history holds both loans.
    void lentOverdueReturnedAndItsHistory()
    {
        auto today = std::make_unique<Today::FixedDay>(day("2026-03-03"));
        MainWindowFixture fixture(TempCatalogue::Empty, [](const TempCatalogue& catalogue) {
            catalogue.addBook("Emma");
            catalogue.addBook("Persuasion");
        });
        auto* books = openBooks(fixture);
        QVERIFY(books);
        auto* state = requiredChild<QLabel>(books, "lblLoanState");
        QTRY_COMPARE(state->text(), QString("Not on loan"));

        Dialogs dialogs;
        dialogs.on("dlgLendBook", [](QDialog* lend) {
            press(lend, "cmdNewBorrower");
            requiredChild<QDateEdit>(lend, "dtpDue")->setDate(day("2026-04-03"));
            press(lend, "cmdLendOk");
        });
        dialogs.on("dlgBorrower", [](QDialog* borrower) {
            requiredChild<QLineEdit>(borrower, "txtBorrowerName")->setText("Ann Smith");
            requiredChild<QLineEdit>(borrower, "txtBorrowerContact")->setText("ann@example.org");
            borrower->accept();
        });
        requiredChild<QPushButton>(books, "cmdLend")->click();
        QTRY_COMPARE(state->text(), QString("Lent on 3 March 2026 to Ann Smith, due 3 April"));
        QVERIFY(!requiredChild<QPushButton>(books, "cmdLend")->isEnabled());
        QCOMPARE(fixture.catalogue->scalar("select BorrowerContact from tblBorrower").toString(),
                 QString("ann@example.org"));

        today.reset(); // one fixed day at a time
        today = std::make_unique<Today::FixedDay>(day("2026-04-10"));
        auto* loans = fixture.open("mnuLoans", "frmLoans");
        QVERIFY(loans);
        auto* current = requiredChild<QTreeWidget>(loans, "lstCurrentLoans");
        QCOMPARE(current->topLevelItemCount(), 1);
        QCOMPARE(current->topLevelItem(0)->text(4), QString("Overdue"));
        emit ScreenHost::instance()->events().loansChanged();
        QTRY_COMPARE(state->text(), QString("Lent on 3 March 2026 to Ann Smith, overdue since 3 April"));

        dialogs.on("dlgReturnBook", [](QDialog* giveBack) { giveBack->accept(); });
        requiredChild<QPushButton>(books, "cmdReturn")->click();
        QTRY_COMPARE(state->text(), QString("Not on loan"));
        QTRY_COMPARE(current->topLevelItemCount(), 0);
        QCOMPARE(fixture.catalogue->scalar("select LoanReturned from tblLoan").toString(),
                 QString("2026-04-10"));

        dialogs.on("dlgLendBook", [](QDialog* lend) {
            QCOMPARE(requiredChild<QComboBox>(lend, "cboBorrower")->currentText(), QString("Ann Smith"));
            requiredChild<QCheckBox>(lend, "chkDue")->setChecked(false);
            press(lend, "cmdLendOk");
        });
        requiredChild<QPushButton>(books, "cmdLend")->click();
        QTRY_COMPARE(state->text(), QString("Lent on 10 April 2026 to Ann Smith"));

        auto* history = requiredChild<QTreeWidget>(loans, "lstHistory");
        QTRY_COMPARE(history->topLevelItemCount(), 1);
        QCOMPARE(history->topLevelItem(0)->text(0), QString("Emma"));
        QCOMPARE(history->topLevelItem(0)->childCount(), 2);
        QCOMPARE(history->topLevelItem(0)->child(0)->text(3), QString("10 April 2026"));
        QCOMPARE(history->topLevelItem(0)->child(1)->text(3), QString("on loan"));
        QVERIFY(dialogs.messages().isEmpty());
    }

    // A day due before the day lent is refused with a message; the dialog stays and nothing
    // is lent.
    void dueBeforeLentIsRefused()
    {
        const Today::FixedDay today(day("2026-03-03"));
        MainWindowFixture fixture(TempCatalogue::Empty, twoBooksAndAnn);
        auto* books = openBooks(fixture);
        bool stayed = false;
        Dialogs dialogs;
        dialogs.on("dlgLendBook", [&stayed](QDialog* lend) {
            requiredChild<QDateEdit>(lend, "dtpDue")->setDate(day("2026-03-02"));
            press(lend, "cmdLendOk");
            stayed = lend->isVisible();
            lend->reject();
        });
        requiredChild<QPushButton>(books, "cmdLend")->click();
        QTRY_VERIFY(stayed);
        QCOMPARE(dialogs.messages(), QStringList{"The day due cannot be before the day the book is lent."});
        QCOMPARE(fixture.catalogue->scalar("select count(*) from tblLoan").toInt(), 0);
        QCOMPARE(requiredChild<QLabel>(books, "lblLoanState")->text(), QString("Not on loan"));
    }

    // Deleting a book lent before asks first: No keeps it, Yes deletes it and its loan stays
    // in the history under its title.
    void deletingALentBookAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("no") << int(MsgBox::No);
        QTest::newRow("yes") << int(MsgBox::Yes);
    }
    void deletingALentBookAsksFirst()
    {
        QFETCH(int, answer);
        MainWindowFixture fixture(TempCatalogue::Empty, [](const TempCatalogue& catalogue) {
            twoBooksAndAnn(catalogue);
            catalogue.exec(
                "insert into tblLoan (LoanBookID, LoanBorrowerID, LoanLent) values (1, 1, '2026-03-03')");
        });
        auto* books = openBooks(fixture);
        Dialogs dialogs;
        dialogs.answer(answer);
        requiredChild<QPushButton>(books, "cmdDelete")->click();
        QTRY_VERIFY(!dialogs.messages().isEmpty());
        QVERIFY2(
            dialogs.messages().first().startsWith("This book is on loan: Lent on 3 March 2026 to Ann Smith."),
            qPrintable(dialogs.messages().first()));
        const bool deleted = answer == MsgBox::Yes;
        QTRY_COMPARE(fixture.catalogue->scalar("select count(*) from tblBook where BookID = 1").toInt(),
                     deleted ? 0 : 1);
        QCOMPARE(
            fixture.catalogue->scalar("select coalesce(LoanBookID, LoanBookTitle) from tblLoan").toString(),
            deleted ? QString("Emma") : QString("1"));
    }

    // A borrower who has a book is not deleted, and is told why; one whose books are back is.
    void borrowerWithABookIsKept()
    {
        MainWindowFixture fixture(TempCatalogue::Empty, [](const TempCatalogue& catalogue) {
            twoBooksAndAnn(catalogue);
            catalogue.exec(
                "insert into tblLoan (LoanBookID, LoanBorrowerID, LoanLent) values (1, 1, '2026-03-03')");
        });
        auto* loans = fixture.open("mnuLoans", "frmLoans");
        auto* borrowers = requiredChild<QTreeWidget>(loans, "lstBorrowers");
        QCOMPARE(borrowers->topLevelItemCount(), 1);
        QCOMPARE(borrowers->topLevelItem(0)->text(1), QString("1"));
        borrowers->setCurrentItem(borrowers->topLevelItem(0));
        QCOMPARE(requiredChild<QTreeWidget>(loans, "lstBorrowerBooks")->topLevelItemCount(), 1);
        {
            Dialogs dialogs;
            requiredChild<QPushButton>(loans, "cmdDeleteBorrower")->click();
            QTRY_COMPARE(dialogs.messages(), QStringList{Loans::stillLentText(1)});
        }
        QCOMPARE(fixture.catalogue->scalar("select count(*) from tblBorrower").toInt(), 1);

        // Returned from the list, the book leaves her free to go.
        auto* current = requiredChild<QTreeWidget>(loans, "lstCurrentLoans");
        current->setCurrentItem(current->topLevelItem(0));
        Dialogs dialogs;
        dialogs.on("dlgReturnBook", [](QDialog* giveBack) { giveBack->accept(); });
        dialogs.answer(MsgBox::Yes);
        requiredChild<QPushButton>(loans, "cmdReturn")->click();
        QTRY_COMPARE(current->topLevelItemCount(), 0);
        QTRY_COMPARE(borrowers->topLevelItemCount(), 1);
        borrowers->setCurrentItem(borrowers->topLevelItem(0));
        requiredChild<QPushButton>(loans, "cmdDeleteBorrower")->click();
        QTRY_COMPARE(borrowers->topLevelItemCount(), 0);
        QCOMPARE(fixture.catalogue->scalar("select LoanBorrowerName from tblLoan").toString(),
                 QString("Ann Smith"));
    }

    // Opening a catalogue with overdue loans says how many in a quiet line, no message box;
    // one without says nothing.
    void overdueLoansToldAtOpening_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("notice");
        QTest::newRow("overdue") << "2026-04-03"
                                 << "1 loan is overdue (Edit > Loans).";
        QTest::newRow("due later") << "2026-05-03"
                                   << "";
    }
    void overdueLoansToldAtOpening()
    {
        QFETCH(QString, due);
        QFETCH(QString, notice);
        const Today::FixedDay today(day("2026-04-10"));
        Dialogs dialogs;
        MainWindowFixture fixture(TempCatalogue::Empty, [&](const TempCatalogue& catalogue) {
            twoBooksAndAnn(catalogue);
            catalogue.exec("insert into tblLoan (LoanBookID, LoanBorrowerID, LoanLent, LoanDue) values "
                           "(1, 1, '2026-03-03', ?)",
                           {due});
        });
        if (notice.isEmpty()) {
            // The notice is told from the event loop once the open is done: let it run.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            QCOMPARE(fixture.main->overdueNotice(), QString());
        } else {
            QTRY_COMPARE(fixture.main->overdueNotice(), notice);
        }
        QVERIFY(dialogs.messages().isEmpty());
    }

    // A wish bought becomes a new book on the book screen, its fields filled; once the book is
    // saved (confirmed, or saved as the screen closes), it is linked to the wish's author and
    // the wish is gone.
    void wishBoughtBecomesABook_data()
    {
        QTest::addColumn<bool>("savedOnClose");
        QTest::newRow("confirmed") << false;
        QTest::newRow("saved as the screen closes") << true;
    }
    void wishBoughtBecomesABook()
    {
        QFETCH(bool, savedOnClose);
        MainWindowFixture fixture(TempCatalogue::Empty, [](const TempCatalogue& catalogue) {
            catalogue.addBook("Emma");
            const int austen = catalogue.addAuthor("Jane", "Austen");
            catalogue.addPublisher("Clarendon Press");
            catalogue.exec("insert into tblWish (WishTitle, WishAuthorID, WishPublisher, WishEdition, "
                           "WishMaxPrice, WishPriority, WishNotes) values ('Sanditon', ?, 'Clarendon Press', "
                           "'First', 250.5, 1, 'fine copy only')",
                           {austen});
        });
        auto* wishes = fixture.open("mnuWishList", "frmWishList");
        QVERIFY(wishes);
        auto* list = requiredChild<QTableView>(wishes, "grdWishes");
        QCOMPARE(list->model()->rowCount(), 1);
        list->setCurrentIndex(list->model()->index(0, 0));
        QCOMPARE(requiredChild<QLineEdit>(wishes, "txtWishTitle")->text(), QString("Sanditon"));
        QCOMPARE(requiredChild<QComboBox>(wishes, "cboWishAuthors")->currentText(), QString("Jane Austen"));
        requiredChild<QPushButton>(wishes, "cmdBought")->click();

        auto* books = qobject_cast<frmBookMaintenance*>(fixture.main->screen("frmBookMaintenance"));
        QVERIFY(books);
        QTRY_VERIFY(books->isAdding());
        QCOMPARE(requiredChild<QPlainTextEdit>(books, "txtDescription")->toPlainText(), QString("Sanditon"));
        QCOMPARE(requiredChild<QComboBox>(books, "cboPublisher")->currentText(), QString("Clarendon Press"));
        QCOMPARE(requiredChild<QLineEdit>(books, "txtPrice")->text(), QString("250.5"));
        QVERIFY(
            requiredChild<QPlainTextEdit>(books, "Text3")->toPlainText().contains("Edition wanted: First."));
        QTest::keyClicks(requiredChild<QLineEdit>(books, "txtPages"), "120");
        requiredChild<QComboBox>(books, "cboCover")->setCurrentText("Boxed");
        requiredChild<QComboBox>(books, "cboCondition")->setCurrentText("Good");
        Dialogs dialogs;
        if (savedOnClose) {
            dialogs.answer(MsgBox::Yes);
            books->close();
        } else {
            requiredChild<QPushButton>(books, "cmdConfirmAdd")->click();
        }
        QTRY_COMPARE(WishList::count(*fixture.catalogue->connect()), 0);
        if (!savedOnClose)
            QCOMPARE(dialogs.messages().value(0),
                     QString("New Book Sucessfully added, now allocate topic(s) and author(s)"));
        QCOMPARE(
            fixture.catalogue
                ->scalar("select a.AuthorSurname from tblBook b join tblBookAuthor ba on ba.BookID = b.BookID"
                         " join tblAuthor a on a.AuthorID = ba.AuthorID where b.BookDescription = 'Sanditon'")
                .toString(),
            QString("Austen"));
        QCOMPARE(fixture.catalogue->scalar("select BookPrice from tblBook where BookDescription = 'Sanditon'")
                     .toDouble(),
                 250.5);
        QTRY_COMPARE(list->model()->rowCount(), 0);
    }

    // The wish list sorts by the most to pay as an amount and filters on any column's text.
    // Tab goes along the bottom row of buttons as it is seen, left to right.
    void tabFollowsTheButtonsAsSeen_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("wish list") << "mnuWishList"
                                   << "frmWishList"
                                   << QStringList{"cmdNewWish", "cmdSaveWish",    "cmdDeleteWish",
                                                  "cmdBought",  "cmdPrintWishes", "chkPocketPages",
                                                  "cmdHelp",    "cmdExit"};
        QTest::newRow("loans") << "mnuLoans"
                               << "frmLoans" << QStringList{"cmdReturn", "cmdExit", "spnLoanDays", "cmdHelp"};
    }
    void tabFollowsTheButtonsAsSeen()
    {
        QFETCH(QString, entry);
        QFETCH(QString, window);
        QFETCH(QStringList, order);
        MainWindowFixture fixture(TempCatalogue::Empty);
        QCOMPARE(TestSupport::focusOrder(fixture.open(entry, window), order), order);
    }

    void wishListSortsAndFilters()
    {
        MainWindowFixture fixture(TempCatalogue::Empty, [](const TempCatalogue& catalogue) {
            catalogue.exec("insert into tblWish (WishTitle, WishAuthors, WishMaxPrice, WishPriority) values "
                           "('Sanditon', 'Austen', 250, 1), ('Ivanhoe', 'Scott', 9.5, 3), "
                           "('Waverley', 'Scott', 80, 2)");
        });
        auto* wishes = fixture.open("mnuWishList", "frmWishList");
        auto* list = requiredChild<QTableView>(wishes, "grdWishes");
        const auto titles = [list] {
            QStringList texts;
            for (int row = 0; row < list->model()->rowCount(); ++row)
                texts << list->model()->index(row, 0).data().toString();
            return texts;
        };
        QCOMPARE(titles(), (QStringList{"Sanditon", "Waverley", "Ivanhoe"})); // by priority
        list->sortByColumn(4, Qt::AscendingOrder);
        QCOMPARE(titles(), (QStringList{"Ivanhoe", "Waverley", "Sanditon"}));
        QTest::keyClicks(requiredChild<QLineEdit>(wishes, "txtFilter"), "scott");
        QCOMPARE(titles(), (QStringList{"Ivanhoe", "Waverley"}));
    }
};

QTEST_MAIN(tst_loanscreens)
#include "tst_loanscreens.moc"
