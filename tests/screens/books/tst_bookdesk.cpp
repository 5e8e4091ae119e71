// The book screen and its pickers as a collector works at them: by keyboard alone, with an
// open drop-down list, on an empty catalogue.
#include "MainWindowFixture.h"
#include "ReportCommands.h"
#include "books/LinkPicker.h"
#include "books/frmBookMaintenance.h"
#include "data/DataCombo.h"
#include "data/DataControl.h"
#include "data/DataGrid.h"
#include "prompts/Prompts.h"
#include "window/Contrast.h"
#include "window/Help.h"
#include "window/HelpWindow.h"
#include "window/MessageBox.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QtTest>

using TestSupport::ModalAnswerer;
using TestSupport::TempCatalogue;

// Each test builds its own catalogue and main window, mostly through openBooks(), and cleanup()
// takes them down again, so no row of a test depends on what another one wrote. The helpers before
// the slots send keys and look up screens by their object names.
class tst_bookdesk final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindowFixture> m_fixture;
    // The fixture's main window holds the screen, so this is only a watching pointer: it turns
    // null when the screen is destroyed, and has to be fetched again when the screen is opened
    // anew.
    QPointer<frmBookMaintenance> m_books;

    const TempCatalogue& catalogue() const { return *m_fixture->catalogue; }
    MDIForm1& main() const { return *m_fixture->main; }
    // Looks only below the book screen, so openBooks() must have run. Controls of other screens
    // and of the pickers are looked up with requiredChild on their own window.
    template <typename T = QWidget> T* w(const char* name) const
    {
        return TestSupport::requiredChild<T>(m_books, QLatin1String(name));
    }
    int count(const QString& sql) const { return catalogue().scalar(sql).toInt(); }

    // Leaves the book screen open and m_books pointing to it. A QVERIFY that fails in here records
    // the failure and returns from this helper only; the calling test goes on to its next line.
    void openBooks(TempCatalogue::Content content = TempCatalogue::Empty,
                   const std::function<void(const TempCatalogue&)>& fill = {})
    {
        m_fixture = std::make_unique<MainWindowFixture>(content);
        if (fill) {
            // The rows go in before the screen reads them: the open is made again on them.
            fill(catalogue());
            for (ChildWindow* screen : main().screens())
                screen->closeWithoutAsking();
            // The event loop runs until the old screen is gone. Otherwise the lookup below could
            // find that one, which read the catalogue before the rows went in.
            QTRY_VERIFY(!main().screen("frmBookMaintenance"));
        }
        main().showScreen("frmBookMaintenance");
        m_books = qobject_cast<frmBookMaintenance*>(main().screen("frmBookMaintenance"));
        QVERIFY(m_books && m_books->isVisible());
    }
    // Gives null when no such picker is open, and the tests use that to see that it has closed.
    // Look it up again after each step that may close it, rather than keep the pointer.
    LinkPicker* picker(const char* windowName) const
    {
        return qobject_cast<LinkPicker*>(main().screen(QLatin1String(windowName)));
    }
    // The offscreen platform does not give the main window back its activation after a
    // message box, as a window manager would.
    void ensureActive() const
    {
        if (!main().isActiveWindow()) {
            main().activateWindow();
            (void)QTest::qWaitForWindowActive(&main(), 1000);
        }
    }
    // The key goes where the user's key would go: the focused widget of the active window, or
    // the open list.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        // Activation comes first because focusWidget() gives null while no window of the program
        // has the focus.
        ensureActive();
        QWidget* target = QApplication::focusWidget();
        QVERIFY2(target, "nothing has the focus");
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    void typeKeys(const QString& text) const
    {
        // The focus is looked up once for the whole text: if a letter moves it, the remaining
        // letters still go to the first widget. Text for several fields therefore needs one call
        // for each field, with Tab between them.
        ensureActive();
        QWidget* target = QApplication::focusWidget();
        QVERIFY2(target, "nothing has the focus");
        QTest::keyClicks(target, text);
    }

    // The controls a user can reach with Tab that a screen reader would find nameless.
    static QStringList namelessControls(const QWidget* screen)
    {
        QStringList nameless;
        // Hidden controls are looked at too, so those shown only while adding or only while
        // browsing are covered by one call. A control that is found is reported as its class, its
        // name and its parent's name.
        for (QWidget* control : screen->findChildren<QWidget*>()) {
            // The focus policy is a set of bits: StrongFocus and WheelFocus contain TabFocus and
            // pass, while ClickFocus and NoFocus do not and are left out.
            if (!(control->focusPolicy() & Qt::TabFocus))
                continue;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
            // A control without an accessible interface counts as nameless, and so does one whose
            // name is only blanks.
            if (!face || face->text(QAccessible::Name).trimmed().isEmpty())
                nameless << QLatin1String(control->metaObject()->className()) + u' ' + control->objectName() +
                                QStringLiteral(" in ") + control->parentWidget()->objectName();
        }
        return nameless;
    }

    // Tab until `button` has the focus, then Space presses it, as a user without a mouse does.
    void pressByTab(const QWidget* screen, const char* button) const
    {
        auto* target = TestSupport::requiredChild<QAbstractButton>(screen, QLatin1String(button));
        // The limit ends the search when Tab never reaches the button, because it is disabled,
        // hidden or outside the tab order. The comparison after the loop then fails, where an open
        // loop would hang.
        for (int i = 0; i < 80 && QApplication::focusWidget() != target; ++i)
            press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), target);
        press(Qt::Key_Space);
    }
    // A message box answered with Return, its default button.
    static std::function<void(QWidget*)> returnKey()
    {
        return [](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); };
    }
    QWidget* focusNow() const
    {
        ensureActive();
        return QApplication::focusWidget();
    }
    ChildWindow* screenNamed(const char* windowName) const
    {
        return main().screen(QLatin1String(windowName));
    }

    // A colour scheme of light text on dark grounds, as dark desktop themes have it.
    static QPalette darkPalette()
    {
        QPalette dark;
        const QColor window(45, 45, 48), base(30, 30, 30), text(230, 230, 230);
        dark.setColor(QPalette::Window, window);
        dark.setColor(QPalette::WindowText, text);
        dark.setColor(QPalette::Base, base);
        dark.setColor(QPalette::AlternateBase, window);
        dark.setColor(QPalette::Text, text);
        dark.setColor(QPalette::Button, window);
        dark.setColor(QPalette::ButtonText, text);
        // This has to follow the general Text colour: setColor() without a group writes to all
        // groups, so in the other order it would overwrite the grey of disabled text.
        dark.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
        return dark;
    }
    // Each enabled control of `screen` in sight whose text reads worse than 4.5:1 on its ground.
    static QStringList poorContrast(const QWidget* screen)
    {
        // Judges the palette each control holds, not the pixels it draws. Each kind of control
        // needs its own pair of roles, since an input field paints Text on Base while a button
        // paints ButtonText on Button. Labels and check boxes keep the pair set at the start.
        QStringList poor;
        for (const QWidget* control : screen->findChildren<QWidget*>()) {
            if (!control->isVisible() || !control->isEnabled())
                continue;
            const QPalette colours = control->palette();
            QPalette::ColorRole text = QPalette::WindowText, back = QPalette::Window;
            if (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QPlainTextEdit*>(control) ||
                qobject_cast<const QAbstractItemView*>(control)) {
                text = QPalette::Text;
                back = QPalette::Base;
            } else if (const auto* box = qobject_cast<const QComboBox*>(control); box && !box->isEditable()) {
                text = QPalette::ButtonText;
                back = QPalette::Button;
            } else if (qobject_cast<const QPushButton*>(control)) {
                text = QPalette::ButtonText;
                back = QPalette::Button;
            } else if (!qobject_cast<const QLabel*>(control) && !qobject_cast<const QCheckBox*>(control)) {
                continue;
            }
            const double ratio = Contrast::ratio(colours.color(text), colours.color(back));
            // A ratio exactly at the limit passes. The figure in the message is rounded to one
            // decimal, so 4.46 is reported as 4.5:1 although it is below the limit.
            if (ratio < Contrast::readable)
                poor << QStringLiteral("%1 %2:1").arg(control->objectName()).arg(ratio, 0, 'f', 1);
        }
        return poor;
    }

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }
    // Runs before each test and each data row, so that all of them start with the same prompt
    // settings.
    void init() { Prompts::setAll(false); }
    void cleanup()
    {
        // The fixture is null when a test ended before making one. The screens are closed while
        // the main window still lives, and a question raised by closing gets No as its answer, so
        // the run does not wait for a user.
        if (m_fixture) {
            ModalAnswerer no(MsgBox::No);
            main().closeAllChildren();
            m_fixture.reset();
        }
    }

    // ---- the pickers ---------------------------------------------------------------------------

    void pickerByKeys_data()
    {
        // The two pickers differ only in names and in one message, so a single test drives both.
        // The table column names the link table in which a confirmed pick must add one row.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("windowName");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("nothingPicked");
        QTest::newRow("topic") << "cmdAddTopic"
                               << "dlgGetTopic"
                               << "dboTopicLkup"
                               << "tblBookTopic"
                               << "Please pick a topic from the list, or cancel to exit";
        QTest::newRow("author") << "cmdAddAuthor"
                                << "dlgGetAuthor"
                                << "dboAuthorLkup"
                                << "tblBookAuthor"
                                << "Please pick an author from the list, or cancel to exit";
    }
    void pickerByKeys()
    {
        QFETCH(QString, button);
        QFETCH(QString, windowName);
        QFETCH(QString, list);
        QFETCH(QString, table);
        QFETCH(QString, nothingPicked);
        openBooks(TempCatalogue::Empty, [](const TempCatalogue& rows) {
            rows.addBook("Emma");
            // Travel goes in before Trains on purpose: typing "tr" must find Trains first and Down
            // must lead to Travel, which holds only if the list is sorted by name and not by order
            // of entry.
            for (const char* name : {"Travel", "Trains", "Novels", "Poetry"}) {
                rows.addTopic(name);
                rows.addAuthor("Ann", name);
            }
        });
        // Opened: the focus is in the list, nothing picked yet.
        w<QPushButton>(button.toLatin1())->click();
        LinkPicker* dialog = picker(windowName.toLatin1());
        QVERIFY(dialog);
        auto* lookup = TestSupport::requiredChild<DataCombo>(dialog, list);
        // The focus arrives through the event loop, so it is waited for. The index of -1 checked
        // next means that no row is current.
        QTRY_COMPARE(QApplication::focusWidget(), lookup);
        QCOMPARE(lookup->currentIndex(), -1);
        QVERIFY(!lookup->accessibleName().isEmpty());
        // Return with nothing picked: the message, as OK gives it.
        {
            // The answerer lives only in this block, so it answers this one message and its list
            // of texts holds nothing else.
            ModalAnswerer ok(MsgBox::OK);
            press(Qt::Key_Return);
            QCOMPARE(ok.texts(), QStringList{nothingPicked});
        }
        ensureActive();
        QTRY_COMPARE(QApplication::focusWidget(), lookup);
        // Typed letters pick the first row they begin; Down the next.
        typeKeys("tr");
        // The check is for a part of the text because the rows look different: a topic is shown as
        // the bare name, an author with the first name after it.
        QVERIFY2(lookup->currentText().contains("Trains"), qPrintable(lookup->currentText()));
        // The typed letters are kept apart from the row they picked: the box shows the whole row,
        // yet typedText() is still "tr" and not the completed name.
        QCOMPARE(lookup->typedText(), QString("tr"));
        press(Qt::Key_Down);
        QVERIFY2(lookup->currentText().contains("Travel"), qPrintable(lookup->currentText()));
        // F4 and Alt+Down open the list; Escape there closes only the list.
        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_F4, Qt::NoModifier}, std::pair{Qt::Key_Down, Qt::AltModifier}}) {
            press(key, modifiers);
            QTRY_VERIFY(QApplication::activePopupWidget());
            press(Qt::Key_Escape);
            QTRY_VERIFY(!QApplication::activePopupWidget());
            // The picker is looked up afresh: an Escape that went past the list would have
            // cancelled the whole dialog.
            QVERIFY(picker(windowName.toLatin1()));
        }
        // Return confirms: the link is written and the picker closes.
        QTRY_COMPARE(QApplication::focusWidget(), lookup);
        press(Qt::Key_Return);
        QTRY_VERIFY(!picker(windowName.toLatin1()));
        // One row also proves that the earlier Return, with nothing picked, wrote no link, since
        // the book started without any.
        QCOMPARE(count("select count(*) from " + table), 1);
        // Escape cancels: nothing is written.
        w<QPushButton>(button.toLatin1())->click();
        QTRY_VERIFY(picker(windowName.toLatin1()));
        // The letter picks Poetry, so there is a choice that could be written. Without it, the
        // unchanged count below would say nothing about Escape.
        typeKeys("p");
        press(Qt::Key_Escape);
        QTRY_VERIFY(!picker(windowName.toLatin1()));
        QCOMPARE(count("select count(*) from " + table), 1);
    }

    // ---- a whole book by keys alone --------------------------------------------------------------

    // An empty new catalogue: a book is added with a new publisher, then linked to a new author
    // and a new topic, each made where it is needed, without the mouse.
    void firstBookByKeysAlone()
    {
        openBooks();
        // It lives to the end of the test and collects the messages in order: index 0 is the
        // publisher's, index 1 the book's. A further message before either of them would shift
        // these indexes.
        ModalAnswerer messages(returnKey());
        // The empty catalogue starts adding, the focus in the title.
        QTRY_VERIFY(w<QPushButton>("cmdConfirmAdd")->isVisible());
        // The keys that follow carry no field names and go wherever the focus is. From here on the
        // test depends on the tab order: title, condition, publisher, price, cover, one field
        // passed over, pages.
        QTRY_COMPARE(focusNow(), w("txtDescription"));
        QVERIFY(w("fraGettingStarted")->isVisible());
        typeKeys("Emma");
        press(Qt::Key_Tab);
        typeKeys("Good"); // condition
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w("cboPublisher"));
        typeKeys("Pen"); // no such publisher yet
        // Alt+W opens the publisher screen and carries the typed "Pen" into its name field, so
        // that only the rest has to be typed.
        press(Qt::Key_W, Qt::AltModifier);
        QTRY_VERIFY(screenNamed("frmPublisher"));
        ChildWindow* publishers = screenNamed("frmPublisher");
        auto* name = TestSupport::requiredChild<QLineEdit>(publishers, "txtPublisherName");
        QCOMPARE(name->text(), QString("Pen"));
        QTRY_COMPARE(focusNow(), name);
        // Moves the cursor to the end and drops a selection, so that "guin Books" is added to
        // "Pen"; with the text selected, typing would replace it.
        name->end(false);
        typeKeys("guin Books");
        pressByTab(publishers, "cmdConfirmAdd");
        // Confirming closes this screen because it was opened from the book. The same button
        // leaves it open in newPublisherCancelledChoosesNothing(), where the request had been
        // cancelled first.
        QTRY_VERIFY(!screenNamed("frmPublisher"));
        QCOMPARE(messages.texts().value(0), QString("New Publisher Sucessfully added"));
        // Back on the book, the new publisher chosen.
        QTRY_COMPARE(focusNow(), w("cboPublisher"));
        QCOMPARE(w<DataCombo>("cboPublisher")->text(), QString("Penguin Books"));
        press(Qt::Key_Tab);
        typeKeys("9.99");
        press(Qt::Key_Tab);
        typeKeys("Paper Back"); // cover
        press(Qt::Key_Tab);
        // The second Tab passes over a field that is left as it is.
        press(Qt::Key_Tab);
        typeKeys("474"); // pages
        // (Alt+M is also Main Text's key: pressing it moves between the two.)
        pressByTab(m_books, "cmdConfirmAdd");
        // The confirm button is in sight only while a book is being added, so its going shows that
        // the add has ended.
        QTRY_VERIFY(!w<QPushButton>("cmdConfirmAdd")->isVisible());
        QCOMPARE(messages.texts().value(1),
                 QString("New Book Sucessfully added, now allocate topic(s) and author(s)"));
        const int book =
            catalogue().scalar("select BookID from tblBook where BookDescription = 'Emma'").toInt();
        // Reads the publisher through the key stored with the book. The text in the box, checked
        // earlier, could be right while the wrong key was saved.
        QCOMPARE(catalogue().scalar("select PublisherName from tblPublisher, tblBook where "
                                    "PublisherID = BookPublisherId and BookID = ?",
                                    {book}),
                 QVariant("Penguin Books"));

        // An author made from its picker, then linked.
        pressByTab(m_books, "cmdAddAuthor");
        QTRY_VERIFY(picker("dlgGetAuthor"));
        typeKeys("Aus");
        press(Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY(screenNamed("frmAuthor"));
        QCOMPARE(TestSupport::requiredChild<QLineEdit>(screenNamed("frmAuthor"), "txtAuthorSurname")->text(),
                 QString("Aus"));
        // The surname is already filled from the picker, so the focus starts in the first name.
        // Tab then leads to the surname.
        QTRY_COMPARE(focusNow()->objectName(), QString("txtAuthorFirstName"));
        typeKeys("Jane");
        press(Qt::Key_Tab);
        // Entering a line edit with Tab selects its text. End removes the selection, so "ten"
        // makes "Austen" out of "Aus" and does not replace it.
        press(Qt::Key_End);
        typeKeys("ten");
        pressByTab(screenNamed("frmAuthor"), "cmdConfirmAdd");
        QTRY_VERIFY(!screenNamed("frmAuthor"));
        // The picker stayed open behind the author screen and now has the new author chosen;
        // Return has only to confirm.
        QTRY_COMPARE(focusNow(), picker("dlgGetAuthor")->list());
        QCOMPARE(picker("dlgGetAuthor")->list()->currentText(), QString("Austen ,  Jane"));
        press(Qt::Key_Return);
        QTRY_VERIFY(!picker("dlgGetAuthor"));

        // A topic made from its picker (its notes are asked for), then linked.
        ensureActive();
        pressByTab(m_books, "cmdAddTopic");
        QTRY_VERIFY(picker("dlgGetTopic"));
        typeKeys("Nov");
        press(Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY(screenNamed("frmTopic"));
        // Here the focus starts in the prefilled description, not in the next field as for an
        // author, so "Nov" is completed to "Novels" before Tab leads to the notes.
        QTRY_COMPARE(focusNow()->objectName(), QString("txtTopicDescription"));
        press(Qt::Key_End);
        typeKeys("els");
        press(Qt::Key_Tab);
        typeKeys("Fiction of every kind");
        pressByTab(screenNamed("frmTopic"), "cmdConfirmAdd");
        QTRY_VERIFY(!screenNamed("frmTopic"));
        QTRY_COMPARE(focusNow(), picker("dlgGetTopic")->list());
        QCOMPARE(picker("dlgGetTopic")->list()->currentText(), QString("Novels"));
        press(Qt::Key_Return);
        QTRY_VERIFY(!picker("dlgGetTopic"));

        QCOMPARE(count(QString("select count(*) from tblBookAuthor, tblAuthor where BookID = %1 and "
                               "tblBookAuthor.AuthorID = tblAuthor.AuthorID and AuthorSurname = 'Austen'")
                           .arg(book)),
                 1);
        QCOMPARE(count(QString("select count(*) from tblBookTopic, tblTopic where BookID = %1 and "
                               "tblBookTopic.TopicID = tblTopic.TopicID and TopicDescription = 'Novels'")
                           .arg(book)),
                 1);
        // The queries above prove what was stored; the row counts prove that the grids on the open
        // screen were read again after the links were made.
        QCOMPARE(w<DataGrid>("dbgBookAuthor")->model()->rowCount(), 1);
        QCOMPARE(w<DataGrid>("dbgBookTopic")->model()->rowCount(), 1);
        // Everything there now: the guidance has gone.
        QTRY_VERIFY(!w("fraGettingStarted")->isVisible());

        // Found again through the quick filter, and its label printed.
        press(Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(focusNow()->objectName(), QString("txtQuickFilter"));
        typeKeys("emm");
        QTRY_VERIFY(screenNamed("frmQuickFilter"));
        press(Qt::Key_Return);
        // The single = is meant: the book screen may have been made anew, so each try fetches it
        // again and tests the pointer. The lines below need m_books to be the screen now open.
        QTRY_VERIFY(m_books = qobject_cast<frmBookMaintenance*>(screenNamed("frmBookMaintenance")));
        QTRY_VERIFY(m_books->isVisible() && m_books->currentBookId() == book);
        pressByTab(m_books, "cmdPrintLabel");
        QTRY_VERIFY(ReportCommands::reportWindow(main(), "DataReport5"));
    }

    // ---- the guidance and New… ------------------------------------------------------------------

    void guidanceSaysWhatIsMissing_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QStringList>("buttons");
        // A new catalogue already has a publisher, so only authors and topics are missing. The
        // next row deletes it to get all three.
        QTest::newRow("a new catalogue")
            << QStringList{} << "authors or topics" << QStringList{"cmdGuideNewAuthor", "cmdGuideNewTopic"};
        QTest::newRow("no publisher either")
            << QStringList{"delete from tblPublisher"} << "publishers, authors or topics"
            << QStringList{"cmdGuideNewPublisher", "cmdGuideNewAuthor", "cmdGuideNewTopic"};
        QTest::newRow("topics only missing")
            << QStringList{"insert into tblAuthor (AuthorSurname) values ('Eliot')"} << "topics"
            << QStringList{"cmdGuideNewTopic"};
        QTest::newRow("nothing missing")
            << QStringList{"insert into tblAuthor (AuthorSurname) values ('Eliot')",
                           "insert into tblTopic (TopicDescription, TopicNotes) "
                           "values ('Novels', 'n')"}
            << QString() << QStringList{};
    }
    void guidanceSaysWhatIsMissing()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, missing);
        QFETCH(QStringList, buttons);
        // The statements run before the screen is opened again, because the guidance is judged on
        // what the screen finds in the catalogue when it opens.
        openBooks(TempCatalogue::Empty, [&](const TempCatalogue& rows) {
            for (const QString& statement : statements)
                rows.exec(statement);
        });
        QWidget* guide = w("fraGettingStarted");
        QCOMPARE(guide->isVisible(), !missing.isEmpty());
        if (missing.isEmpty())
            return;
        // Only the beginning is compared, such as "This catalogue has no authors or topics yet.";
        // the advice after it may be reworded freely.
        QVERIFY2(
            w<QLabel>("lblGettingStarted")->text().startsWith("This catalogue has no " + missing + " yet."),
            qPrintable(w<QLabel>("lblGettingStarted")->text()));
        QStringList shown;
        // The buttons come in the order in which the panel holds them, and the lists are compared
        // in order. Moving a button within the panel can therefore fail this test even if the
        // right ones are shown.
        for (const QPushButton* button : guide->findChildren<QPushButton*>()) {
            if (button->isVisible())
                shown << button->objectName();
        }
        QCOMPARE(shown, buttons);
    }

    // New… beside the publisher, cancelled on the publisher screen: nothing is chosen, and a
    // later add there is not taken for the book.
    void newPublisherCancelledChoosesNothing()
    {
        openBooks(TempCatalogue::Empty, [](const TempCatalogue& rows) { rows.addBook("Emma"); });
        auto* publisher = w<DataCombo>("cboPublisher");
        QCOMPARE(publisher->text(), QString("UnKnown"));
        w<QPushButton>("cmdNewPublisher")->click();
        QTRY_VERIFY(screenNamed("frmPublisher"));
        ChildWindow* publishers = screenNamed("frmPublisher");
        TestSupport::requiredChild<QPushButton>(publishers, "cmdCancelAdd")->click();
        // With nothing to go back to, cancelling could close the screen; here it stays open, and
        // the add that follows is made on this same screen.
        QVERIFY(screenNamed("frmPublisher")); // it had rows to go back to
        TestSupport::requiredChild<QPushButton>(publishers, "cmdAdd")->click();
        auto* name = TestSupport::requiredChild<QLineEdit>(publishers, "txtPublisherName");
        name->setText("Virago");
        // setText() does not send textEdited, which comes only from a user's typing, so the signal
        // is sent by hand for the screen to take the name as typed.
        emit name->textEdited("Virago");
        {
            ModalAnswerer ok(MsgBox::OK);
            TestSupport::requiredChild<QPushButton>(publishers, "cmdConfirmAdd")->click();
        }
        QCOMPARE(count("select count(*) from tblPublisher where PublisherName = 'Virago'"), 1);
        QVERIFY(screenNamed("frmPublisher"));
        QCOMPARE(publisher->text(), QString("UnKnown"));
        // The box could show the old publisher while the stored row had changed, so the row is
        // checked too. Key 1 is the publisher shown as UnKnown.
        QCOMPARE(count("select count(*) from tblBook where BookPublisherId = 1"), 1);
    }

    // ---- colour schemes -------------------------------------------------------------------------

    void readableInLightAndDarkSchemes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("adding");
        QTest::newRow("light, browsing") << false << false;
        QTest::newRow("light, adding") << false << true;
        QTest::newRow("dark, browsing") << true << false;
        QTest::newRow("dark, adding") << true << true;
    }
    void readableInLightAndDarkSchemes()
    {
        QFETCH(bool, dark);
        QFETCH(bool, adding);
        const QPalette before = QApplication::palette();
        // The palette is set before any screen is made, so that screens which pick their colours
        // while being built see it too. The light case takes the style's own palette, not the
        // desktop's, so it stays light on a dark desktop.
        QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        // A failed check returns from the test at once. The guard restores the palette on that way
        // out as well, so that later tests do not run in the wrong colours.
        const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
        openBooks(TempCatalogue::Empty, [](const TempCatalogue& rows) { rows.addBook("Emma"); });
        if (adding)
            w<QPushButton>("cmdAdd")->click();
        // The title's ground is yellow while adding and white while browsing, in the dark scheme
        // as well. Light scheme text would be unreadable on either, so a fixed ground needs a
        // fixed dark text, which the contrast check below demands.
        QCOMPARE(w<QPlainTextEdit>("txtDescription")->palette().color(QPalette::Base),
                 adding ? QColor(255, 255, 0) : QColor(255, 255, 255));
        const QStringList poor = poorContrast(m_books);
        QVERIFY2(poor.isEmpty(), qPrintable(poor.join(", ")));
        for (const char* entry : {"mnuAuthorS", "mnuPublishers", "mnuTopicS"})
            main().menuEntry(entry)->trigger();
        for (const char* windowName : {"frmAuthor", "frmPublisher", "frmTopic"}) {
            ChildWindow* screen = screenNamed(windowName);
            QVERIFY(screen);
            // Adding is switched on for each screen separately, since each has its own fields that
            // change with it.
            if (adding)
                TestSupport::requiredChild<QPushButton>(screen, "cmdAdd")->click();
            const QStringList poorThere = poorContrast(screen);
            QVERIFY2(poorThere.isEmpty(), qPrintable(QString(windowName) + ": " + poorThere.join(", ")));
        }
    }

    // ---- message boxes ----------------------------------------------------------------------------

    // A screen in the bottom right corner of the frame (filling the offscreen desktop): its
    // message stands on it, not on the middle of the main window.
    void messageBoxStandsOnTheScreenThatRaisedIt()
    {
        m_fixture = std::make_unique<MainWindowFixture>(TempCatalogue::Demo);
        main().setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        // Lets the new size reach the MDI area before it is measured; the position of the frame is
        // worked out from it.
        QApplication::processEvents();
        ChildWindow* publishers = m_fixture->open("mnuPublishers", "frmPublisher");
        QVERIFY(publishers);
        QMdiSubWindow* frame = publishers->subWindow();
        const QSize area = main().mdiArea()->viewport()->size();
        // The far corner is the area less the frame: in an area of 780 by 500, a frame of 400 by
        // 300 would stand at 380, 200.
        frame->move(area.width() - frame->width(), area.height() - frame->height());
        TestSupport::requiredChild<QPushButton>(publishers, "cmdAdd")->click();
        // Declared before the answerer whose function writes to it, so that it outlives that
        // function.
        QRect boxPlace;
        // The place has to be taken while the box is open. The function given here replaces the
        // fixed answer, so it must also press OK itself, or the box would stay.
        ModalAnswerer ok([&boxPlace](QWidget* box) {
            boxPlace = box->frameGeometry();
            TestSupport::pressMessageBoxButton(qobject_cast<QMessageBox*>(box), MsgBox::OK);
        });
        // The new publisher has no name yet, so confirming raises a message.
        TestSupport::requiredChild<QPushButton>(publishers, "cmdConfirmAdd")->click();
        QTRY_VERIFY(boxPlace.isValid());
        const QPoint screenCentre = publishers->mapToGlobal(publishers->rect().center());
        const QPoint mainCentre = main().mapToGlobal(main().rect().center());
        // The distance is the sum of both offsets, so 2 across and 2 down still pass, while 3 and
        // 2 do not. This leaves room for halves lost when centres are rounded.
        QVERIFY2((boxPlace.center() - screenCentre).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("box at %1,%2, screen centre %3,%4")
                                .arg(boxPlace.center().x())
                                .arg(boxPlace.center().y())
                                .arg(screenCentre.x())
                                .arg(screenCentre.y())));
        // Shows that the two centres really lie apart; were they close together, the check above
        // would pass for a box centred on the main window too.
        QVERIFY((boxPlace.center() - mainCentre).manhattanLength() > 60);
    }

    // ---- windows on a small desktop --------------------------------------------------------------

    // The offscreen desktop is 800x600: the help window (1000x680 as made) stands inside it.
    void helpWindowFitsTheDesktop()
    {
        openBooks(TempCatalogue::Empty, [](const TempCatalogue& rows) { rows.addBook("Emma"); });
        press(Qt::Key_F1);
        QTRY_VERIFY(Help::window() && Help::window()->isVisible());
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // The frame geometry includes the title bar and borders, so the whole window has to fit,
        // not just its contents.
        QVERIFY2(available.contains(Help::window()->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(Help::window()->frameGeometry().x())
                                .arg(Help::window()->frameGeometry().y())
                                .arg(Help::window()->frameGeometry().width())
                                .arg(Help::window()->frameGeometry().height())));
        // The help window is reached through Help and not through the fixture, so the test closes
        // it itself.
        Help::closeWindow();
    }

    // ---- accessible names ---------------------------------------------------------------------

    void everyControlHasAnAccessibleName()
    {
        openBooks(TempCatalogue::Empty, [](const TempCatalogue& rows) { rows.addBook("Emma"); });
        QVERIFY2(namelessControls(m_books).isEmpty(), qPrintable(namelessControls(m_books).join(", ")));
        // Both pickers are opened before either is checked, so they have to be able to stand open
        // side by side.
        for (const char* button : {"cmdAddTopic", "cmdAddAuthor"})
            w<QPushButton>(button)->click();
        for (const char* windowName : {"dlgGetTopic", "dlgGetAuthor"}) {
            QVERIFY(picker(windowName));
            QVERIFY2(namelessControls(picker(windowName)).isEmpty(),
                     qPrintable(namelessControls(picker(windowName)).join(", ")));
        }
        for (const char* entry : {"mnuAuthorS", "mnuPublishers", "mnuTopicS"})
            main().menuEntry(entry)->trigger();
        for (const char* windowName : {"frmAuthor", "frmPublisher", "frmTopic"}) {
            ChildWindow* screen = main().screen(windowName);
            QVERIFY2(screen, windowName);
            QVERIFY2(namelessControls(screen).isEmpty(), qPrintable(namelessControls(screen).join(", ")));
        }
    }

    // ---- Escape on an open list ----------------------------------------------------------------

    void escapeClosesOnlyTheOpenList_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("box");
        // Both states are needed because Escape means different things in them: it leaves the
        // screen at once while browsing, but asks first while adding.
        QTest::newRow("condition, browsing") << false << "cboCondition";
        QTest::newRow("publisher, browsing") << false << "cboPublisher";
        QTest::newRow("cover, adding") << true << "cboCover";
        QTest::newRow("publisher, adding") << true << "cboPublisher";
    }
    void escapeClosesOnlyTheOpenList()
    {
        QFETCH(bool, adding);
        QFETCH(QString, box);
        openBooks(TempCatalogue::Empty, [](const TempCatalogue& rows) { rows.addBook("Emma"); });
        if (adding) {
            w<QPushButton>("cmdAdd")->click();
            // A title, so that leaving it asks nothing.
            typeKeys("Persuasion");
        }
        auto* list = TestSupport::requiredChild<QComboBox>(m_books, box);
        list->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), list);
        // Made after the add has begun, so it counts only what Escape raises. Its Cancel answers
        // the question expected at the end and keeps the screen open.
        ModalAnswerer asked(MsgBox::Cancel);
        press(Qt::Key_F4);
        QTRY_VERIFY(QApplication::activePopupWidget());
        press(Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(main().screen("frmBookMaintenance"));
        // No question was asked, so the first Escape went to the list alone. The screen being open
        // would not prove this while adding, as the answer Cancel keeps it open too.
        QCOMPARE(asked.count(), 0);
        // With the list closed, Escape is Exit again (asking first while a book is added).
        press(Qt::Key_Escape);
        if (adding) {
            // Comparing the whole list also shows that the question came exactly once.
            QCOMPARE(asked.titles(), QStringList{"Confirm Exit"});
            QVERIFY(main().screen("frmBookMaintenance"));
        } else {
            QTRY_VERIFY(!main().screen("frmBookMaintenance"));
        }
    }
};

// The widgets, palettes and focus used here need a full QApplication, which this macro makes.
QTEST_MAIN(tst_bookdesk)
#include "tst_bookdesk.moc"
