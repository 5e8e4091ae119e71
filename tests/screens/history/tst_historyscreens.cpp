// Undo and Redo in the Edit menu, the history window and the book screen's History of This
// Book, as a collector uses them: every open screen shows what an undo put back, unsaved edits
// are asked about first, and a refused undo says why and changes nothing.
#include "MainWindowFixture.h"
#include "UndoMenu.h"
#include "books/frmBookMaintenance.h"
#include "catalogue/CatalogueGenerator.h"
#include "data/DataCombo.h"
#include "data/DataControl.h"
#include "data/DataGrid.h"
#include "history/History.h"
#include "history/HistoryListModel.h"
#include "history/frmHistory.h"
#include "prompts/Prompts.h"
#include "reference/ReferenceScreen.h"
#include "search/BookTreeWindow.h"
#include "search/frmBookListing.h"
#include "window/Help.h"
#include "window/HelpContext.h"
#include "window/MessageBox.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

using TestSupport::ModalAnswerer;
using TestSupport::TempCatalogue;

// Tests change the catalogue with plain SQL or through the screens, then undo from the Edit menu
// or the history window and compare both the rows and the open screens. Changes made by SQL appear
// in the history too, so a test can prepare an action without going through a screen. Each test
// makes its own fixture and cleanup removes it.
class tst_historyscreens final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindowFixture> m_fixture;
    // The ids stay 0 until openCatalogue fills them, so tests that build the fixture themselves
    // must not use them.
    int m_middlemarch = 0;
    int m_bleakHouse = 0;
    int m_eliot = 0;

    const TempCatalogue& catalogue() const { return *m_fixture->catalogue; }
    MDIForm1& main() const { return *m_fixture->main; }
    // The first value of a query as a whole number. Besides counts it reads Bleak House's price,
    // which the tests keep whole: 450, 475 or 480.
    int count(const QString& sql, const QVariantList& values = {}) const
    {
        return catalogue().scalar(sql, values).toInt();
    }
    // Gives an empty text when the book is not there, so a comparison with a title also proves
    // that the row exists.
    QString titleOf(int book) const
    {
        return catalogue()
            .scalar(QStringLiteral("select BookDescription from tblBook where BookID = ?"), {book})
            .toString();
    }

    // Two books, the first linked to an author and a topic, written before the screens read
    // them; then the book screen shown on the first.
    void openCatalogue()
    {
        m_fixture = std::make_unique<MainWindowFixture>();
        m_middlemarch = catalogue().addBook(QStringLiteral("Middlemarch"), 12.5);
        // The starting price that many tests rely on: they change it to 475 and expect 450 again
        // after an undo.
        m_bleakHouse = catalogue().addBook(QStringLiteral("Bleak House"), 450);
        m_eliot = catalogue().addAuthor(QStringLiteral("George"), QStringLiteral("Eliot"));
        const int topic = catalogue().addTopic(QStringLiteral("Victorian novels"));
        catalogue().exec(QStringLiteral("insert into tblBookAuthor (BookID, AuthorID) values (?, ?)"),
                         {m_middlemarch, m_eliot});
        catalogue().exec(QStringLiteral("insert into tblBookTopic (BookID, TopicID) values (?, ?)"),
                         {m_middlemarch, topic});
        // Screens the fixture already opened were filled before these books were written. Closing
        // them makes the next showScreen read the rows afresh.
        for (ChildWindow* screen : main().screens())
            screen->closeWithoutAsking();
        // Closing ends only when events are handled. Without the wait, showBooks could still be
        // handed the old screen.
        QTRY_VERIFY(!main().screen(QStringLiteral("frmBookMaintenance")));
    }
    // Null if the screen could not be shown or is of another type, so callers verify it.
    frmBookMaintenance* showBooks() const
    {
        auto* books =
            qobject_cast<frmBookMaintenance*>(main().showScreen(QStringLiteral("frmBookMaintenance")));
        return books;
    }
    template <typename T = QWidget> static T* w(const QWidget* screen, const char* name)
    {
        return TestSupport::requiredChild<T>(screen, QLatin1String(name));
    }
    // The Edit menu's entry as the user sees it when the menu opens.
    QAction* editEntry(const char* name) const
    {
        emit main().menu(QStringLiteral("mnuMaintain"))->aboutToShow();
        return main().menuEntry(QLatin1String(name));
    }
    // Shortcuts and focus work only in the active window. The wait ends after a second and its
    // result is ignored; a failure then shows in the checks that follow.
    void ensureActive() const
    {
        if (!main().isActiveWindow()) {
            main().activateWindow();
            (void)QTest::qWaitForWindowActive(&main(), 1000);
        }
    }
    // Sends the key where the user's key press would go, so a text box gets its chance to take
    // Ctrl+Z before the menu does. The check inside only leaves this helper: the test is marked as
    // failed but runs on.
    void pressOnFocus(int key, Qt::KeyboardModifiers modifiers) const
    {
        ensureActive();
        QWidget* target = QApplication::focusWidget();
        QVERIFY2(target, "nothing has the focus");
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    frmHistory* openHistory() const
    {
        main().menuEntry(QStringLiteral("mnuHistory"))->trigger();
        return qobject_cast<frmHistory*>(main().screen(QStringLiteral("frmHistory")));
    }
    // The book screen goes to `title` through its book list, as a pick does.
    static void goTo(frmBookMaintenance* books, const QString& title)
    {
        for (int i = 0; i < 10 && w<QPlainTextEdit>(books, "txtDescription")->toPlainText() != title; ++i)
            w<QPushButton>(books, "cmdNext")->click();
        QCOMPARE(w<QPlainTextEdit>(books, "txtDescription")->toPlainText(), title);
    }

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }
    // Runs before every test and data row, so the prompt settings are the same at the start
    // whatever an earlier test did.
    void init() { Prompts::setAll(false); }
    void cleanup()
    {
        // A test can fail before it has built a fixture, and then there is nothing to close.
        if (m_fixture) {
            // Some tests end with unsaved typing, such as the "go on editing" rows. The answer No
            // drops it, so closing is not held up by the question.
            ModalAnswerer no(MsgBox::No);
            main().closeAllChildren();
            // The windows are closed first, while the catalogue they read is still there.
            m_fixture.reset();
        }
    }

    void menuEntriesNameTheLatestAction()
    {
        // No openCatalogue here: its rows would already be actions to undo, and this test starts
        // from an empty history.
        m_fixture = std::make_unique<MainWindowFixture>();
        // Nothing done yet: plain, disabled entries under their separator, above the history.
        QAction* undo = editEntry("mnuUndo");
        QAction* redo = editEntry("mnuRedo");
        QCOMPARE(undo->text(), QStringLiteral("Undo"));
        QVERIFY(!undo->isEnabled());
        QCOMPARE(redo->text(), QStringLiteral("Redo"));
        QVERIFY(!redo->isEnabled());
        QCOMPARE(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(redo->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        const QList<QAction*> entries = main().menu(QStringLiteral("mnuMaintain"))->actions();
        const qsizetype at = entries.indexOf(undo);
        // The position must be above 0 before the entry in front of it is read.
        QVERIFY(at > 0 && entries[at - 1]->isSeparator());
        QCOMPARE(entries.value(at + 1), redo);
        QCOMPARE(entries.value(at + 2), main().menuEntry(QStringLiteral("mnuHistory")));

        const int book = catalogue().addBook(QStringLiteral("Middlemarch"));
        // Asked of the history directly, so the menu's text is compared with the recorded name and
        // not with a wording fixed in the test.
        const std::optional<History::Action> added = History::nextUndo(*catalogue().connect());
        QVERIFY(added);
        QCOMPARE(editEntry("mnuUndo")->text(), QStringLiteral("Undo ") + added->name);
        QVERIFY(editEntry("mnuUndo")->isEnabled());
        QVERIFY(added->name.contains(QStringLiteral("Middlemarch")));

        // The latest action is what the entry names, whoever did it.
        catalogue().exec(QStringLiteral("delete from tblBook where BookID = ?"), {book});
        // Kept to compare with later: the same action must be named in the same words when it is
        // redone and becomes undoable again.
        const QString deleted = editEntry("mnuUndo")->text();
        QVERIFY2(deleted.startsWith(QStringLiteral("Undo ")) &&
                     deleted != QStringLiteral("Undo ") + added->name,
                 qPrintable(deleted));

        editEntry("mnuUndo")->trigger();
        QCOMPARE(count(QStringLiteral("select count(*) from tblBook")), 1);
        // "Undo " is five characters long, so mid(5) leaves the bare name of the action, which
        // must now stand after "Redo ".
        QCOMPARE(editEntry("mnuRedo")->text(), QStringLiteral("Redo ") + deleted.mid(5));
        QVERIFY(editEntry("mnuRedo")->isEnabled());
        // With the deletion undone, the next action in line is the adding of the book. The undo is
        // not itself offered for undoing, or the user would go back and forth between two states.
        QCOMPARE(editEntry("mnuUndo")->text(), QStringLiteral("Undo ") + added->name);

        editEntry("mnuRedo")->trigger();
        QCOMPARE(count(QStringLiteral("select count(*) from tblBook")), 0);
        // Redoing puts the deletion back at the head of the line, under its old name.
        QCOMPARE(editEntry("mnuUndo")->text(), deleted);

        // Closing the catalogue leaves nothing to undo, before the menu is even opened.
        {
            // Answers a message that closing the catalogue may show, which would otherwise stop
            // the test.
            ModalAnswerer ok(MsgBox::Ok);
            main().closeCatalogue();
        }
        // Read through menuEntry and not editEntry, so that no aboutToShow is sent: the shortcut
        // works without opening the menu, and the entries must be right already.
        QCOMPARE(main().menuEntry(QStringLiteral("mnuUndo"))->text(), QStringLiteral("Undo"));
        QVERIFY(!main().menuEntry(QStringLiteral("mnuUndo"))->isEnabled());
        QVERIFY(!main().menuEntry(QStringLiteral("mnuRedo"))->isEnabled());
    }

    void undoWorksAfterTheProgramStartsAgain()
    {
        openCatalogue();
        catalogue().exec(QStringLiteral("update tblBook set BookPrice = 475 where BookID = ?"),
                         {m_bleakHouse});
        // The text is remembered across the restart and shows that the same action is meant, not
        // just that something can be undone.
        const QString named = editEntry("mnuUndo")->text();
        // The program ends and starts again on the same catalogue.
        for (ChildWindow* screen : main().screens())
            screen->closeWithoutAsking();
        // The window goes before the catalogue is closed, so no screen is left holding on to a
        // closed file.
        m_fixture->main.reset();
        CatalogueFile::close();
        CatalogueFile::open(catalogue().path());
        m_fixture->main = std::make_unique<MDIForm1>();
        main().show();
        // The file was opened without the window's help, so the new window has to be told that
        // there is a catalogue.
        main().catalogueOpened();
        // Nothing in memory links the two windows, so the name can only have come from what is
        // stored in the catalogue.
        QCOMPARE(editEntry("mnuUndo")->text(), named);
        editEntry("mnuUndo")->trigger();
        QCOMPARE(count(QStringLiteral("select BookPrice from tblBook where BookID = ?"), {m_bleakHouse}),
                 450);
    }

    void undoPutsTheDeletedBookBackOnTheOpenScreens()
    {
        openCatalogue();
        frmBookMaintenance* books = showBooks();
        QVERIFY(books);
        auto* listing = qobject_cast<frmBookListing*>(main().showScreen(QStringLiteral("frmBookListing")));
        QVERIFY(listing);
        auto* list = w<QTreeView>(listing, "lstBookList");
        // The list may be filled a little after the window is shown, so the count is waited for.
        // This also fixes the starting point of 2 rows for the check after the undo.
        QTRY_COMPARE(list->model()->rowCount(), 2);
        // The listing was opened last and would be in front, so the book screen is raised before
        // its buttons are used.
        main().bringToFront(books);
        goTo(books, QStringLiteral("Middlemarch"));
        {
            // Present only for the click, to answer what the deletion asks.
            ModalAnswerer ok(MsgBox::Ok);
            w<QPushButton>(books, "cmdDelete")->click();
        }
        QCOMPARE(count(QStringLiteral("select count(*) from tblBook")), 1);
        // With its book gone, the screen moves to the one that is left.
        QCOMPARE(w<QPlainTextEdit>(books, "txtDescription")->toPlainText(), QStringLiteral("Bleak House"));

        const QString undo = editEntry("mnuUndo")->text();
        QVERIFY2(undo.contains(QStringLiteral("Middlemarch")), qPrintable(undo));
        editEntry("mnuUndo")->trigger();
        // The book, its number and its links are back, and the screens show it at once.
        QCOMPARE(titleOf(m_middlemarch), QStringLiteral("Middlemarch"));
        QCOMPARE(
            count(QStringLiteral("select count(*) from tblBookAuthor where BookID = ?"), {m_middlemarch}), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from tblBookTopic where BookID = ?"), {m_middlemarch}),
                 1);
        QCOMPARE(w<QPlainTextEdit>(books, "txtDescription")->toPlainText(), QStringLiteral("Middlemarch"));
        QCOMPARE(w<QLineEdit>(books, "txtBookID")->text(), QString::number(m_middlemarch));
        // The grid is counted as well as the table: the links must be read again along with the
        // book.
        QCOMPARE(books->authorLinks().grid->model()->rowCount(), 1);
        // Compared at once, without waiting: the list must be up to date by the time the undo
        // returns.
        QCOMPARE(list->model()->rowCount(), 2);
    }

    void treesAndReferenceScreensShowTheUndo()
    {
        openCatalogue();
        const int dickens = catalogue().addTopic(QStringLiteral("Dickens"));
        catalogue().exec(QStringLiteral("insert into tblBookTopic (BookID, TopicID) values (?, ?)"),
                         {m_bleakHouse, dickens});
        catalogue().addAuthor(QStringLiteral("Charles"), QStringLiteral("Dickens"));
        // The author is deleted before the topic. Undo works backwards, so the topic returns first
        // and the author second.
        catalogue().exec(QStringLiteral("delete from tblAuthor where AuthorID = ?"), {m_eliot});
        catalogue().exec(QStringLiteral("delete from tblTopic where TopicID = ?"), {dickens});
        auto* tree = qobject_cast<BookTreeWindow*>(main().showScreen(QStringLiteral("frmTopicBook")));
        auto* authors = qobject_cast<ReferenceScreen*>(main().showScreen(QStringLiteral("frmAuthor")));
        ChildWindow* search = main().showScreen(QStringLiteral("frmSearch"));
        QVERIFY(tree && authors && search);
        auto* authorList = w<DataCombo>(search, "dboAuthorLkup");
        // The list may hold entries besides the two authors, so the test keeps the count and
        // expects one more instead of a fixed number.
        const int listed = authorList->count();
        // Only "Victorian novels" is left as a branch, and in the author screen only Charles
        // Dickens. All three screens were opened after the deletions, so the later changes must
        // come from the undo.
        QCOMPARE(tree->tree()->topLevelItemCount(), 1);
        QCOMPARE(authors->rowTotal(), 1);

        // The topic and its link come back in the tree, then the author in the author screen.
        editEntry("mnuUndo")->trigger();
        QCOMPARE(tree->tree()->topLevelItemCount(), 2);
        // Still 1: the first undo concerned the topic alone, and the author must not return with
        // it.
        QCOMPARE(authors->rowTotal(), 1);
        editEntry("mnuUndo")->trigger();
        QCOMPARE(count(QStringLiteral("select count(*) from tblAuthor")), 2);
        QCOMPARE(authors->rowTotal(), 2);
        // The search offers the author again.
        QCOMPARE(authorList->count(), listed + 1);
    }

    void hiddenBookScreenShowsTheUndoOnceShown()
    {
        m_fixture = std::make_unique<MainWindowFixture>(TempCatalogue::Demo);
        auto* books = qobject_cast<frmBookMaintenance*>(main().screen(QStringLiteral("frmBookMaintenance")));
        // The test depends on the screen being loaded but hidden, so that is verified before
        // anything is changed.
        QVERIFY(books && !books->isVisible());
        // The book with the highest number, which the screen must stand on once it is shown.
        const int book = count(QStringLiteral("select max(BookID) from tblBook"));
        // The price is kept as text, so it is compared exactly as it reads, whatever the demo data
        // holds.
        const QString price =
            catalogue()
                .scalar(QStringLiteral("select BookPrice from tblBook where BookID = ?"), {book})
                .toString();
        catalogue().exec(QStringLiteral("update tblBook set BookPrice = BookPrice + 100 where BookID = ?"),
                         {book});
        editEntry("mnuUndo")->trigger();
        QCOMPARE(catalogue()
                     .scalar(QStringLiteral("select BookPrice from tblBook where BookID = ?"), {book})
                     .toString(),
                 price);
        // Undoing must not bring a hidden screen into view.
        QVERIFY(!books->isVisible());
        // Shown, it reads the rows and stands on the book the undo concerned.
        main().showScreen(QStringLiteral("frmBookMaintenance"));
        QCOMPARE(w<QLineEdit>(books, "txtBookID")->text(), QString::number(book));
    }

    void ctrlZUndoesTypingFirstThenTheCatalogue()
    {
        openCatalogue();
        frmBookMaintenance* books = showBooks();
        QVERIFY(books);
        // Changed before the typing starts, so there are two things Ctrl+Z could undo and the test
        // can tell which one it took.
        catalogue().exec(QStringLiteral("update tblBook set BookPrice = 475 where BookID = ?"),
                         {m_bleakHouse});
        auto* title = w<QPlainTextEdit>(books, "txtDescription");
        title->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), title);
        const QString before = title->toPlainText();
        // The cursor goes to the end, so " II" is added after the title and the result can be
        // foretold.
        title->moveCursor(QTextCursor::End);
        QTest::keyClicks(title, QStringLiteral(" II"));
        QCOMPARE(title->toPlainText(), before + QStringLiteral(" II"));

        // The typing goes; the catalogue keeps the price.
        pressOnFocus(Qt::Key_Z, Qt::ControlModifier);

        QCOMPARE(title->toPlainText(), before);
        // 475 shows that the text box used the key itself and the Edit menu's shortcut did not
        // fire as well.
        QCOMPARE(count(QStringLiteral("select BookPrice from tblBook where BookID = ?"), {m_bleakHouse}),
                 475);

        // Outside a text box the key undoes the catalogue's last action (the edit left in the
        // screen is dropped first, as the user answers).
        w<QPushButton>(books, "cmdHelp")->setFocus();
        // Makes sure that the focus has left the title box, where the key would act on the typing
        // instead.
        QCOMPARE(QApplication::focusWidget(), w<QPushButton>(books, "cmdHelp"));
        {
            // Ready in case the screen still counts its book as edited: No drops the edit and lets
            // the undo go on.
            ModalAnswerer no(MsgBox::No);
            pressOnFocus(Qt::Key_Z, Qt::ControlModifier);
        }
        QCOMPARE(count(QStringLiteral("select BookPrice from tblBook where BookID = ?"), {m_bleakHouse}),
                 450);
        // And Ctrl+Shift+Z does it again (outside the title box, which could redo its typing).
        ensureActive();
        w<QPushButton>(books, "cmdHelp")->setFocus();
        QCOMPARE(QApplication::focusWidget(), w<QPushButton>(books, "cmdHelp"));
        // The same key with Shift is Redo, which sets the price from 450 back to 475.
        pressOnFocus(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(count(QStringLiteral("select BookPrice from tblBook where BookID = ?"), {m_bleakHouse}),
                 475);
    }

    void unsavedEditIsAskedAboutFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("storedTitle");
        // The price shows whether the undo ran: 450 if it did, 475 if the user stopped it.
        QTest::addColumn<int>("price"); // Bleak House's, after the undo or not
        QTest::addColumn<QString>("shown");
        // After the undo the screen shows the book it concerned.
        QTest::newRow("save it first") << int(MsgBox::Yes) << "Middlemarch Revised" << 450 << "Bleak House";
        QTest::newRow("drop it") << int(MsgBox::No) << "Middlemarch" << 450 << "Bleak House";
        // Cancel stops the undo as a whole: the price stays at 475, the stored title is unchanged
        // and the typed words are still in the box.
        QTest::newRow("go on editing")
            << int(MsgBox::Cancel) << "Middlemarch" << 475 << "Middlemarch Revised";
    }
    void unsavedEditIsAskedAboutFirst()
    {
        QFETCH(int, answer);
        QFETCH(QString, storedTitle);
        QFETCH(int, price);
        QFETCH(QString, shown);
        openCatalogue();
        frmBookMaintenance* books = showBooks();
        QVERIFY(books);
        goTo(books, QStringLiteral("Middlemarch"));
        // The change to undo concerns the other book, so the edit and the undo can be told apart,
        // and the move to Bleak House afterwards can be seen.
        catalogue().exec(QStringLiteral("update tblBook set BookPrice = 475 where BookID = ?"),
                         {m_bleakHouse});
        auto* title = w<QPlainTextEdit>(books, "txtDescription");
        title->setFocus();
        title->moveCursor(QTextCursor::End);
        QTest::keyClicks(title, QStringLiteral(" Revised"));

        ModalAnswerer answerer(answer);
        // When the answer is Yes, saving the title is itself a newer change, yet the price is what
        // returns to 450 and the revised title stays. The undo therefore applies to the action
        // named when the entry was chosen, not to whatever is newest after saving.
        editEntry("mnuUndo")->trigger();
        // One question only, whatever the answer.
        QCOMPARE(answerer.count(), 1);
        QCOMPARE(answerer.titles().value(0), QStringLiteral("Unsaved Changes"));
        QCOMPARE(titleOf(m_middlemarch), storedTitle);
        QCOMPARE(count(QStringLiteral("select BookPrice from tblBook where BookID = ?"), {m_bleakHouse}),
                 price);
        // Nothing typed is lost without the user's word: kept in the box when editing goes on.
        QCOMPARE(title->toPlainText(), shown);
    }

    void editInOtherScreensIsAskedAboutFirst_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("stored"); // counts the rows holding what was typed
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("undone");
        const QString wish = QStringLiteral("select count(*) from tblWish where WishTitle = 'Sanditon'");
        // The typing is added to the first name already in the box, so the search matches the end
        // of the value. The wish above is compared in full.
        const QString owner =
            QStringLiteral("select count(*) from tblCatalogueControl where Firstname like '%Sanditon'");
        // Two screens times three answers make six rows; the window's name in each row's tag keeps
        // the tags apart.
        for (const auto& [window, box, stored] : {std::tuple{"frmWishList", "txtWishTitle", wish},
                                                  std::tuple{"frmCatalogueControl", "txtFirstName", owner}}) {
            QTest::addRow("%s save it first", window) << window << box << stored << int(MsgBox::Yes) << true;
            QTest::addRow("%s drop it", window) << window << box << stored << int(MsgBox::No) << true;
            QTest::addRow("%s go on editing", window)
                << window << box << stored << int(MsgBox::Cancel) << false;
        }
    }
    void editInOtherScreensIsAskedAboutFirst()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, stored);
        QFETCH(int, answer);
        QFETCH(bool, undone);
        openCatalogue();
        catalogue().exec(QStringLiteral("update tblBook set BookPrice = 475 where BookID = ?"),
                         {m_bleakHouse});
        ChildWindow* screen = main().showScreen(window);
        QVERIFY(screen);
        auto* typed = TestSupport::requiredChild<QLineEdit>(screen, box);
        const QString before = typed->text();
        typed->setFocus();
        // Moves to the end without selecting. A box that selects its text on getting the focus
        // would otherwise lose it to the first key typed.
        typed->end(false);
        QTest::keyClicks(typed, QStringLiteral("Sanditon"));

        ModalAnswerer answerer(answer);
        editEntry("mnuUndo")->trigger();
        // Only the first message is examined, and by a part of its text.
        QVERIFY(answerer.texts().value(0).contains(QStringLiteral("not saved yet")));
        // Only Yes writes the typed text, so one row holds it then and none after No or Cancel.
        QCOMPARE(count(stored), answer == MsgBox::Yes ? 1 : 0);
        QCOMPARE(count(QStringLiteral("select BookPrice from tblBook where BookID = ?"), {m_bleakHouse}),
                 undone ? 450 : 475);
        // No puts the old text back in the box; after Yes it is the saved text and after Cancel
        // the unsaved one, so both still end in "Sanditon".
        QCOMPARE(typed->text(), answer == MsgBox::No ? before : before + QStringLiteral("Sanditon"));
    }

    void refusedUndoSaysWhyAndChangesNothing()
    {
        openCatalogue();
        catalogue().exec(QStringLiteral("update tblBook set BookPrice = 475 where BookID = ?"),
                         {m_bleakHouse});
        // Fetched once and kept. Calling editEntry again after the next update would refresh the
        // entry to name the newer change, and there would be nothing to refuse.
        QAction* undo = editEntry("mnuUndo");
        QVERIFY(undo->isEnabled());
        // Another program changes the same book while the menu names the change above.
        catalogue().exec(QStringLiteral("update tblBook set BookPrice = 480 where BookID = ?"),
                         {m_bleakHouse});
        ModalAnswerer ok(MsgBox::Ok);
        // The entry still stands for the change from 450 to 475, but the price is now 480. Undoing
        // it would wipe out the newer change, so it has to be refused.
        undo->trigger();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(ok.titles().value(0), QStringLiteral("Undo"));
        QVERIFY2(ok.text().contains(QStringLiteral("Bleak House")), qPrintable(ok.text()));
        // 480 means that neither the old change nor the newer one was undone in its place.
        QCOMPARE(count(QStringLiteral("select BookPrice from tblBook where BookID = ?"), {m_bleakHouse}),
                 480);

        // The history window greys Undo for the older change and says why.
        frmHistory* history = openHistory();
        QVERIFY(history);
        HistoryListModel* model = history->model();
        // Row 0 is the change to 480 and row 1 the one to 475, so both must be listed before they
        // are selected.
        QVERIFY(model->rowCount() >= 2);
        auto* list = w<QTreeView>(history, "lstActions");
        list->setCurrentIndex(model->index(1, 0));
        QVERIFY(!w<QPushButton>(history, "cmdUndo")->isEnabled());
        QVERIFY(!w<QLabel>(history, "lblState")->text().isEmpty());
        // The newest change has nothing after it, so it can be undone: the button follows the
        // selected row and is not off for the whole book.
        list->setCurrentIndex(model->index(0, 0));
        QVERIFY(w<QPushButton>(history, "cmdUndo")->isEnabled());
    }

    void historyWindowFilters_data()
    {
        // The words are codes that the test below turns into settings of the window; an empty one
        // leaves the window as it opens.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("someShown");
        QTest::newRow("every action") << "" << true;
        QTest::newRow("one book") << "book" << true;
        QTest::newRow("authors only") << "kind" << true;
        QTest::newRow("today") << "today" << true;
        QTest::newRow("a day long ago") << "long ago" << false;
    }
    void historyWindowFilters()
    {
        QFETCH(QString, filter);
        QFETCH(bool, someShown);
        openCatalogue();
        frmHistory* history = openHistory();
        QVERIFY(history);
        HistoryListModel* model = history->model();
        // The unfiltered count, taken before a filter is set, against which the filtered lists are
        // measured.
        const int all = model->rowCount();
        // Two books, an author, a topic and the links were written by openCatalogue, which leaves
        // enough actions for a filter to leave some out.
        QVERIFY(all >= 5);
        if (filter == u"book") {
            history->showBook(m_bleakHouse);
            QCOMPARE(w<QLabel>(history, "lblBook")->text(), QStringLiteral("'Bleak House'"));
        } else if (filter == u"kind") {
            auto* kinds = w<QComboBox>(history, "cboKind");
            // Found by the value stored with the entry, so the test does not depend on the text
            // shown in the box.
            kinds->setCurrentIndex(kinds->findData(int(History::Kind::Author)));
        } else if (!filter.isEmpty()) {
            w<QDateEdit>(history, "dtpDay")
                ->setDate(filter == u"today" ? QDate::currentDate() : QDate::currentDate().addYears(-3));
            // The day counts only while this box is ticked, so it is set first and then switched
            // on.
            w<QCheckBox>(history, "chkDay")->setChecked(true);
        }
        // Needed beside the loop, which checks nothing when the list is empty.
        QCOMPARE(model->rowCount() > 0, someShown);
        for (int row = 0; row < model->rowCount(); ++row) {
            const History::Action& action = model->action(row);
            if (filter == u"book")
                QCOMPARE(action.bookId, qint64(m_bleakHouse));
            if (filter == u"kind")
                QCOMPARE(action.kind, History::Kind::Author);
            // Ids grow with time, so each must be lower than the one in the row above. This also
            // rules out a row listed twice.
            if (row > 0)
                QVERIFY2(model->action(row - 1).id > action.id, "newest first");
        }
        // The fixture has only just written the catalogue, so today's filter must keep all its
        // actions. The filters by book and by kind must leave some out, or they did nothing.
        if (filter.isEmpty() || filter == u"today")
            QCOMPARE(model->rowCount(), all);
        else if (someShown)
            QVERIFY(model->rowCount() < all);
    }

    void historyOfThisBookListsOnlyItsActions()
    {
        openCatalogue();
        frmBookMaintenance* books = showBooks();
        QVERIFY(books);
        goTo(books, QStringLiteral("Middlemarch"));
        auto* button = w<QPushButton>(books, "cmdBookHistory");
        QVERIFY(button->isVisible());
        button->click();
        auto* history = qobject_cast<frmHistory*>(main().screen(QStringLiteral("frmHistory")));
        QVERIFY(history && history->isVisible());
        // An empty value would mean that every book is listed, so the comparison checks both that
        // a book is set and which one. The type has to be spelled out because the ids kept by the
        // test are plain ints.
        QCOMPARE(history->shownBook(), std::optional<qint64>(m_middlemarch));
        QCOMPARE(w<QLabel>(history, "lblBook")->text(), QStringLiteral("'Middlemarch'"));
        HistoryListModel* model = history->model();
        // The test selects no row itself, so the details checked further down must already be
        // filled when the window opens.
        QVERIFY(model->rowCount() > 0);
        for (int row = 0; row < model->rowCount(); ++row)
            QCOMPARE(model->action(row).bookId, qint64(m_middlemarch));
        // The details show the fields of the selected action.
        QVERIFY(w<QTreeWidget>(history, "lstDetails")->topLevelItemCount() > 0);
        // All Books lists every action again.
        w<QPushButton>(history, "cmdAllBooks")->click();
        // No book is set any more, and the label must say so too instead of keeping the old title.
        QVERIFY(!history->shownBook());
        QCOMPARE(w<QLabel>(history, "lblBook")->text(), QStringLiteral("every book"));
    }

    void deletedBookIsRestoredFromTheWindow()
    {
        openCatalogue();
        // Deleted before any book screen is shown, so the screen opens without this book and only
        // the restoring can bring it there.
        catalogue().exec(QStringLiteral("delete from tblBook where BookID = ?"), {m_middlemarch});
        // Counted over the whole table: Middlemarch had the only author link, and it went with the
        // book.
        QCOMPARE(count(QStringLiteral("select count(*) from tblBookAuthor")), 0);
        frmBookMaintenance* books = showBooks();
        QVERIFY(books);
        frmHistory* history = openHistory();
        QVERIFY(history);
        auto* list = w<QTreeView>(history, "lstActions");
        list->setCurrentIndex(history->model()->index(0, 0));
        auto* restore = w<QPushButton>(history, "cmdUndo");
        // For a deleted book the undo button carries this wording; the ampersand marks the letter
        // used with Alt.
        QCOMPARE(restore->text(), QStringLiteral("&Restore Book"));
        QVERIFY(restore->isEnabled());
        restore->click();
        QCOMPARE(titleOf(m_middlemarch), QStringLiteral("Middlemarch"));
        QCOMPARE(
            count(QStringLiteral("select count(*) from tblBookAuthor where BookID = ?"), {m_middlemarch}), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from tblBookTopic where BookID = ?"), {m_middlemarch}),
                 1);
        // The book screen shows the book brought back; the window marks the deletion undone and
        // offers to do it again.
        QCOMPARE(w<QPlainTextEdit>(books, "txtDescription")->toPlainText(), QStringLiteral("Middlemarch"));
        // The undo adds a row of its own at the top, so the deletion is no longer at row 0. The
        // row is found through the id of the current action, which the list must have kept
        // selected.
        const int row = history->model()->rowOf(history->model()->action(list->currentIndex().row()).id);
        // This field is 0 as long as an action has not been undone.
        QVERIFY(history->model()->action(row).undoneBy != 0);
        QVERIFY(w<QPushButton>(history, "cmdRedo")->isEnabled());
        // An action already undone cannot be undone twice; of the two buttons only Redo is left.
        QVERIFY(!restore->isEnabled());
        // The undo itself, newest, offers Redo alone: the book goes again.
        list->setCurrentIndex(history->model()->index(0, 0));
        QCOMPARE(history->model()->action(0).kind, History::Kind::Undo);
        QVERIFY(!w<QPushButton>(history, "cmdUndo")->isEnabled());
        w<QPushButton>(history, "cmdRedo")->click();
        // Redoing from the undo's own row has the same effect as redoing the deletion: the book is
        // removed again, and the book screen goes to the other one.
        QCOMPARE(count(QStringLiteral("select count(*) from tblBook where BookID = ?"), {m_middlemarch}), 0);
        QCOMPARE(w<QPlainTextEdit>(books, "txtDescription")->toPlainText(), QStringLiteral("Bleak House"));
    }

    void longHistoryIsReadAsTheListScrolls()
    {
        m_fixture = std::make_unique<MainWindowFixture>();
        const int book = catalogue().addBook(QStringLiteral("Middlemarch"));
        // One connection serves all the updates, so it is not opened again for each of them.
        const std::unique_ptr<Connection> connection = catalogue().connect();
        // A little over three pages, so the list cannot be complete after its first reading and
        // the last page is only partly filled.
        const int changes = 3 * HistoryListModel::pageSize + 10;
        // Each price differs from the one before, so every update is a real change.
        for (int price = 1; price <= changes; ++price)
            connection->execute(QStringLiteral("update tblBook set BookPrice = ? where BookID = ?"),
                                {price, book});
        frmHistory* history = openHistory();
        QVERIFY(history);
        HistoryListModel* model = history->model();
        // The first pages only: what the list has room for.
        const int first = model->rowCount();
        // At least one full page, but not everything: a window that reads the whole history at
        // once fails here.
        QVERIFY(first >= HistoryListModel::pageSize && first < changes);
        QVERIFY(model->canFetchMore({}));
        w<QTreeView>(history, "lstActions")->scrollToBottom();
        // Scrolling alone must bring more rows; the test calls fetchMore itself only after this
        // has been shown.
        QTRY_VERIFY(model->rowCount() > first);
        // Reads the rest to the end, so the total and the order can be checked across the borders
        // between pages.
        while (model->canFetchMore({}))
            model->fetchMore({});
        // Every change and the book's adding, each once, newest first.
        QCOMPARE(model->rowCount(), changes + 1);
        // Strictly falling ids show that no action was read twice where one page ends and the next
        // begins.
        for (int row = 1; row < model->rowCount(); ++row)
            QVERIFY(model->action(row - 1).id > model->action(row).id);
    }

    void revaluationDetailsListOnlyTheFirstBooks()
    {
        m_fixture = std::make_unique<MainWindowFixture>();
        {
            // The block closes this connection before the history window opens, so the window
            // reads what has been stored.
            const std::unique_ptr<Connection> connection = catalogue().connect();
            CatalogueGenerator::Size size;
            size.books = 2000;
            CatalogueGenerator::generate(*connection, size);
            // The factor 1.05 is the 5% named in the text. The whole revaluation is one action in
            // the history, not one for each of the 2000 books.
            History::revalue(*connection, 1.05, QStringLiteral("Raise Prices"),
                             QStringLiteral("Raised all prices by 5%: %1"));
        }
        frmHistory* history = openHistory();
        QVERIFY(history);
        QCOMPARE(history->model()->action(0).kind, History::Kind::Revaluation);
        // The first books, then a line that says there are more: never a row for every book.
        auto* details = w<QTreeWidget>(history, "lstDetails");
        QVERIFY(details->topLevelItemCount() > 1);
        // A loose limit, well below 2000: it does not fix how many books are listed, only that the
        // list is cut short.
        QVERIFY(details->topLevelItemCount() < 1000);
        QVERIFY(details->topLevelItem(details->topLevelItemCount() - 1)
                    ->text(0)
                    .contains(QStringLiteral("more")));
        // The shortened list is only for display; the action as a whole can still be undone.
        QVERIFY(w<QPushButton>(history, "cmdUndo")->isEnabled());
    }

    void f1OnTheWindowOpensItsHelp()
    {
        m_fixture = std::make_unique<MainWindowFixture>();
        frmHistory* history = openHistory();
        QVERIFY(history);
        // No key is pressed here: the test checks the two links F1 depends on, from the window to
        // its context number and from the number to the topic's file.
        QCOMPARE(history->helpContextId(), HelpContext::history);
        QCOMPARE(Help::topicFile(HelpContext::history), QStringLiteral("history.html"));
    }
};

// Supplies main with a QApplication and runs the private slots as tests. The moc file must follow
// the class, since that is defined in this source file.
QTEST_MAIN(tst_historyscreens)
#include "tst_historyscreens.moc"
