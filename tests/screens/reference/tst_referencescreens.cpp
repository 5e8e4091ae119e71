// The author, publisher and topic screens, one row per screen, driven through the main window.
#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "data/DataCombo.h"
#include "data/DataControl.h"
#include "prompts/dlgDelPrompt.h"
#include "reference/ReferenceScreen.h"
#include "window/MessageBox.h"
#include "window/Settings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

using TestSupport::ModalAnswerer;

namespace {

// What the user sees of one screen of the family.
struct Family
{
    // Name of the menu entry that opens the screen. The entry is disabled while the screen is
    // open.
    const char* menu;
    // Object name of the screen. It is also the section its prompt settings are saved under and
    // the caller name a prompt uses to find it.
    const char* window;
    const char* table;
    // Key column of the table. With "txt" in front it names the box that shows the key, so
    // PublisherID is shown in txtPublisherID.
    const char* key;
    // Column that orders the rows, and the one fillTable puts its names into.
    const char* sortField;
    const char* lookup;
    // Starts the position text and ends the prompt captions, as in "Author 2 of 3" and "Delete
    // Author".
    const char* noun;
    // The first entry must be the box of sortField, because sortBox() relies on it.
    QStringList mandatory; // boxes, in the order they are checked
    // Runs parallel to the boxes above: the message at index i belongs to the box at index i, so
    // both lists must have the same length.
    QStringList mandatoryMessages;
    // Not always a mandatory box: an author add starts in the first name, although the surname is
    // the field that is checked.
    const char* focusAfterAdd;
    QStringList otherBoxes; // filled for a complete new row besides the mandatory ones
    // Compared with the whole text of the message box, so it has to follow the screen's wording
    // letter for letter.
    const char* addedMessage;
    const char* removedMessage;
    // Title of the message box that reports an empty mandatory field.
    const char* caption;
};

// The order is part of the contract: 0 is the publisher, 1 the author and 2 the topic. Tests that
// concern one screen, and the rows of the refused delete, pick their family by these numbers. The
// list is static, so the pointer kept in m_family stays valid for the whole run.
const QList<Family>& families()
{
    static const QList<Family> list{
        {"mnuPublishers",
         "frmPublisher",
         "tblPublisher",
         "PublisherID",
         "PublisherName",
         "dboPublisherLkup",
         "Publisher",
         {"txtPublisherName"},
         {"Please enter a Publisher name"},
         "txtPublisherName",
         {"txtPublisherPlace", "txtPublisherNotes"},
         "New Publisher Sucessfully added",
         "Publisher Successfully removed",
         "Publisher Maintenance"},
        {"mnuAuthorS",
         "frmAuthor",
         "tblAuthor",
         "AuthorID",
         "AuthorSurname",
         "dboAuthorLkup",
         "Author",
         {"txtAuthorSurname"},
         {"Please enter the Author surname"},
         "txtAuthorFirstName",
         {"txtAuthorFirstName", "txtAuthorNotes"},
         "New Author Sucessfully added",
         "Author Successfully removed",
         "Author Maintenance"},
        {"mnuTopicS",
         "frmTopic",
         "tblTopic",
         "TopicID",
         "TopicDescription",
         "dboTopicLkup",
         "Topic",
         {"txtTopicDescription", "txtTopicNotes"},
         {"Please enter a topic description", "Please enter topic notes"},
         "txtTopicDescription",
         {},
         "New topic Sucessfully added",
         "Topic Successfully removed",
         "Topic Maintenance"},
    };
    return list;
}

// Reads a control by its kind, so one test body can serve line edits, multi-line notes and combo
// boxes. A control of any other kind reads as an empty string.
QString textOf(QWidget* control)
{
    if (auto* line = qobject_cast<QLineEdit*>(control))
        return line->text();
    if (auto* notes = qobject_cast<QPlainTextEdit*>(control))
        return notes->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    return {};
}

// Types into a box as the user does (clearing it first with the keyboard).
void typeInto(QWidget* control, const QString& text)
{
    // Keys are sent instead of calling setText, because Qt reports typed changes as the user's own
    // edits, and an edit by the user is what these tests are about.
    control->setFocus();
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(control, Qt::Key_Delete);
    // With an empty text the box is simply left cleared, which is how the tests empty a mandatory
    // field.
    if (!text.isEmpty())
        QTest::keyClicks(control, text);
}

} // namespace

// Runs one set of tests over the three screens: a _data slot supplies the family index, and the
// helpers below take names and texts from the chosen family. A test usually chooses the family,
// fills the table, sets the prompts and then opens the screen. The table has to be filled first,
// since the tests expect the screen to come up on these rows. Results are checked twice where it
// matters, in the controls and in the catalogue, because a value shown in a box need not be stored
// yet.
class tst_referencescreens final : public QObject
{
    Q_OBJECT
private:
    // Owns the main window and the temporary catalogue. It is built anew for each data row, so
    // rows and settings of one test are not carried over through it.
    std::unique_ptr<MainWindowFixture> m_fixture;
    // Null until a test chooses its family. The helpers use it unchecked, so the choice has to
    // come first.
    const Family* m_family = nullptr;
    // Guarded: a screen that unloads is deleted with the next round of events.
    QPointer<ReferenceScreen> m_screen;

    // True in both stages of closing: when the screen has unloaded but still waits to be deleted,
    // and when it is deleted and the guarded pointer has become null.
    bool screenUnloaded() const { return !m_screen || m_screen->isUnloaded(); }

    void useFamily()
    {
        QFETCH(int, family);
        m_family = &families()[family];
    }
    // Shared by the _data slots. Rows are named after the window, so a failure says which screen
    // it concerns, and the value is the index into families().
    static void addFamilyColumn()
    {
        QTest::addColumn<int>("family");
        for (int i = 0; i < families().size(); ++i)
            QTest::newRow(families()[i].window) << i;
    }
    // Add and Delete may each show a prompt first. The tests that press them set this explicitly,
    // because an unexpected prompt would change which boxes appear and what the answerer collects.
    void setPrompts(bool on)
    {
        for (const char* key : {"AddNewPrompt", "DeletePrompt"})
            Settings::save(m_family->window, key, on ? "Y" : "N");
    }
    // Replaces the table's rows by rows whose sort field holds `names` (with the other
    // mandatory field filled), and returns their keys in the order given.
    QList<int> fillTable(const QStringList& names)
    {
        TestSupport::TempCatalogue& catalogue = *m_fixture->catalogue;
        // Emptying the table first lets the tests rely on exact counts and positions.
        catalogue.exec(QStringLiteral("delete from %1").arg(m_family->table));
        QList<int> keys;
        for (const QString& name : names) {
            if (QLatin1String(m_family->table) == QLatin1String("tblPublisher"))
                keys << catalogue.addPublisher(name, "London");
            else if (QLatin1String(m_family->table) == QLatin1String("tblAuthor"))
                keys << catalogue.addAuthor("Ann", name);
            else
                keys << catalogue.addTopic(name, "Notes of " + name);
        }
        // The keys follow the order of `names`, not the sort order: for Carter, Adams, Baker the
        // first key is Carter's although Adams is shown first.
        return keys;
    }
    // Counts in the catalogue itself, so rows the screen shows but has not stored do not count.
    int rowCount() const
    {
        return m_fixture->catalogue->scalar(QStringLiteral("select count(*) from %1").arg(m_family->table))
            .toInt();
    }
    // Table and column names cannot be bound as SQL parameters, so they are put into the text and
    // only the key is bound. A key without a row gives a null value, which is how the delete tests
    // see that a row has gone.
    QVariant stored(const QString& field, int key) const
    {
        return m_fixture->catalogue->scalar(
            QStringLiteral("select %1 from %2 where %3 = ?").arg(field, m_family->table, m_family->key),
            {key});
    }
    void openScreen()
    {
        m_screen = m_fixture->open<ReferenceScreen>(m_family->menu, m_family->window);
        QVERIFY(m_screen);
    }
    template <typename T = QWidget> T* child(const QString& name) const
    {
        return TestSupport::requiredChild<T>(m_screen, name);
    }
    // The control that has the focus in the main window (a message box may still hold the
    // window system's activation).
    QWidget* focused() const { return m_fixture->main->focusWidget(); }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    QString position() const
    {
        // The position is the second label found in the status bar, hence index 1.
        return child<QStatusBar>("stbContents")->findChildren<QLabel*>().value(1)->text();
    }
    QString currentKey() const { return child<QLineEdit>(QStringLiteral("txt") + m_family->key)->text(); }
    QString sortBox() const { return m_family->mandatory.first(); }
    // Presses a button and answers every box it shows with `answer`; returns their texts.
    QStringList press(const char* name, int answer = MsgBox::OK)
    {
        // The answerer has to exist before the click. A modal box runs its own event loop inside
        // the click, so nothing after the click would run until the box is answered.
        ModalAnswerer answerer(answer);
        QTest::mouseClick(button(name), Qt::LeftButton);
        // Lets work the click has queued finish while the answerer is still alive, so a box that
        // opens late is answered and recorded too.
        QApplication::processEvents();
        return answerer.texts();
    }
    // Clicks `name` and cancels the prompt dialog it opens; returns the prompt's caption.
    QString pressAndCancelPrompt(const char* name)
    {
        // Stays empty if no prompt opens, so a comparison with the expected caption also proves
        // that the prompt was shown.
        QString caption;
        ModalAnswerer answerer([&caption](QWidget* modal) {
            caption = modal->windowTitle();
            QTest::mouseClick(modal->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        });
        QTest::mouseClick(button(name), Qt::LeftButton);
        return caption;
    }
    // In the order first, previous, next, last. On the first of several rows this gives false,
    // false, true, true.
    QList<bool> navigationEnabled() const
    {
        return {button("cmdFirst")->isEnabled(), button("cmdPrevious")->isEnabled(),
                button("cmdNext")->isEnabled(), button("cmdLast")->isEnabled()};
    }
    // All four signs must agree: the two add buttons are visible and Add and Delete are disabled.
    // A false result therefore does not prove the normal layout, and tests that need that ask for
    // the buttons one by one.
    bool addLayoutShown() const
    {
        return button("cmdConfirmAdd")->isVisible() && button("cmdCancelAdd")->isVisible() &&
               !button("cmdAdd")->isEnabled() && !button("cmdDelete")->isEnabled();
    }
    // The base colour is the background of a text box. The screens turn it yellow in the mandatory
    // boxes during an add and white again afterwards.
    QColor backOf(const QString& name) const { return child(name)->palette().color(QPalette::Base); }
    // Clicks a row of the lookup list's drop-down, as the mouse does.
    void pickInLookup(const QString& text)
    {
        auto* lookup = child<DataCombo>(m_family->lookup);
        // findText gives -1 when the text is not in the list, which the next check turns into a
        // failure.
        const int row = lookup->findText(text);
        QVERIFY(row >= 0);
        lookup->setFocus();
        // Called through the base class, where showPopup is public. The function is virtual, so an
        // override in DataCombo would still run.
        static_cast<QComboBox*>(lookup)->showPopup();
        QAbstractItemView* list = lookup->view();
        // The place of a row is reliable only once the list is on the screen, so the rectangle is
        // taken after this wait.
        QTRY_VERIFY(list->isVisible());
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        // visualRect is measured in the viewport's coordinates, so the click goes to the viewport
        // and not to the list around it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QApplication::processEvents();
    }

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }
    void init() { m_fixture = std::make_unique<MainWindowFixture>(); }
    // The order matters: the pending edit is cancelled while the screen still exists, then the
    // pointer is dropped, and the main window goes last. Closing with an edit pending would open
    // the question whether to save, and no answerer is left here to reply.
    void cleanup()
    {
        // Whatever a test left pending is discarded, not asked about.
        if (!screenUnloaded())
            m_screen->browsingSet()->recordset().cancelUpdate();
        m_screen = nullptr;
        m_fixture.reset();
    }

    // A prompt opened without its caller as parent still answers the caller: the frame's
    // screen named by CallerName.
    void promptWithoutParentAnswersTheNamedScreen_data() { addFamilyColumn(); }
    void promptWithoutParentAnswersTheNamedScreen()
    {
        useFamily();
        fillTable({"One"});
        openScreen();
        // Set to 0 first, so the 7 found at the end can only have come from this prompt.
        m_screen->setProperty("PromptAnswer", 0);
        dlgDelPrompt prompt(nullptr);
        prompt.setCallerName(m_family->window);
        // Made before exec(), which does not return until the prompt is closed.
        ModalAnswerer cancel([](QWidget* modal) { modal->findChild<QPushButton*>("cmdCancel")->click(); });
        prompt.exec();
        QCOMPARE(m_screen->property("PromptAnswer").toInt(), 7);
    }

    void anEmptyTableStartsAnAddAtOnce_data() { addFamilyColumn(); }
    void anEmptyTableStartsAnAddAtOnce()
    {
        useFamily();
        fillTable({});
        setPrompts(true);
        // The add prompt shows, and OK goes ahead.
        int prompts = 0;
        // Counts each prompt it answers. The same counter is used for opening and for cancelling,
        // so a total of 1 at the end shows that cancelling started no second add.
        auto pressOk = [&prompts](QWidget* modal) {
            ++prompts;
            QTest::mouseClick(modal->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        };
        {
            // In place before the screen opens, because the prompt comes from opening and not from
            // a button. The block ends the answerer before the layout is checked.
            ModalAnswerer answerer(pressOk);
            openScreen();
            QTRY_COMPARE(prompts, 1);
        }
        QCOMPARE(position(), QStringLiteral("%1 0 of 0").arg(m_family->noun));
        QVERIFY(addLayoutShown());
        QCOMPARE(navigationEnabled(), QList<bool>({false, false, false, false}));
        for (const QString& name : m_family->mandatory)
            QCOMPARE(backOf(name), QColor(255, 255, 0));
        QCOMPARE(focused(), child(m_family->focusAfterAdd));

        // Cancel Add on an empty table has no row to go back to: the screen closes, rather than
        // start the next add straight away and never let the user out.
        {
            ModalAnswerer answerer(pressOk);
            QTest::mouseClick(button("cmdCancelAdd"), Qt::LeftButton);
            // An unloaded screen is deleted by a later event, so the test waits for the guarded
            // pointer to become null.
            QTRY_VERIFY(!m_screen);
        }
        QCOMPARE(prompts, 1);
        QCOMPARE(rowCount(), 0);
    }

    void navigationFollowsThePosition_data() { addFamilyColumn(); }
    void navigationFollowsThePosition()
    {
        useFamily();
        // Stored out of order on purpose. The screen sorts them to Adams, Baker, Carter, so Next
        // leads to Baker, Last to Carter, and Previous from there back to Baker.
        fillTable({"Carter", "Adams", "Baker"});
        openScreen();
        QCOMPARE(position(), QStringLiteral("%1 1 of 3").arg(m_family->noun));
        QCOMPARE(textOf(child(sortBox())), QStringLiteral("Adams"));
        QCOMPARE(child<DataCombo>(m_family->lookup)->text(), QStringLiteral("Adams"));
        QCOMPARE(navigationEnabled(), QList<bool>({false, false, true, true}));
        QVERIFY(button("cmdDelete")->isEnabled());
        QVERIFY(!button("cmdConfirmAdd")->isVisible());

        press("cmdNext");
        QCOMPARE(position(), QStringLiteral("%1 2 of 3").arg(m_family->noun));
        QCOMPARE(navigationEnabled(), QList<bool>({true, true, true, true}));
        press("cmdLast");
        QCOMPARE(textOf(child(sortBox())), QStringLiteral("Carter"));
        QCOMPARE(navigationEnabled(), QList<bool>({true, true, false, false}));
        press("cmdPrevious");
        QCOMPARE(child<DataCombo>(m_family->lookup)->text(), QStringLiteral("Baker"));
        press("cmdFirst");
        QCOMPARE(position(), QStringLiteral("%1 1 of 3").arg(m_family->noun));
    }

    void oneRowDisablesAllFourMoves_data() { addFamilyColumn(); }
    void oneRowDisablesAllFourMoves()
    {
        useFamily();
        fillTable({"Only"});
        openScreen();
        QCOMPARE(position(), QStringLiteral("%1 1 of 1").arg(m_family->noun));
        // The only row is the first and the last at once, so neither direction has anywhere to go.
        QCOMPARE(navigationEnabled(), QList<bool>({false, false, false, false}));
    }

    void addChecksTheMandatoryFieldsThenStoresTheRow_data() { addFamilyColumn(); }
    void addChecksTheMandatoryFieldsThenStoresTheRow()
    {
        useFamily();
        fillTable({"Adams", "Carter"});
        setPrompts(false);
        openScreen();
        press("cmdAdd");
        QVERIFY(addLayoutShown());
        QVERIFY(!child(m_family->lookup)->isEnabled());
        QCOMPARE(focused(), child(m_family->focusAfterAdd));
        QCOMPARE(position(), QStringLiteral("%1 1 of 2").arg(m_family->noun)); // unchanged while adding

        // Each empty mandatory field in turn stops the confirmation; nothing is stored.
        for (int i = 0; i < m_family->mandatory.size(); ++i) {
            const QStringList shown = press("cmdConfirmAdd");
            QCOMPARE(shown, QStringList{m_family->mandatoryMessages[i]});
            QCOMPARE(focused(), child(m_family->mandatory[i]));
            QVERIFY(addLayoutShown());
            QCOMPARE(rowCount(), 2);
            typeInto(child(m_family->mandatory[i]),
                     i == 0 ? QStringLiteral("Baker's") : QStringLiteral("Some notes"));
        }
        for (const QString& other : m_family->otherBoxes)
            typeInto(child(other), "Extra");

        QCOMPARE(press("cmdConfirmAdd"), QStringList{m_family->addedMessage});
        QCOMPARE(rowCount(), 3);
        // The key of the row just stored. With it the row can be checked in the catalogue without
        // relying on the position shown.
        const int key = m_screen->newRowKey();
        QCOMPARE(currentKey(), QString::number(key));
        QCOMPARE(stored(m_family->sortField, key).toString(), QStringLiteral("Baker's"));
        for (const QString& other : m_family->otherBoxes)
            QCOMPARE(textOf(child(other)), QStringLiteral("Extra"));
        // "Baker's" sorts between Adams and Carter, so the new row becomes 2 of 3, and index 1 in
        // the lookup list, which counts from 0.
        QCOMPARE(position(), QStringLiteral("%1 2 of 3").arg(m_family->noun));
        QVERIFY(!button("cmdConfirmAdd")->isVisible());
        QVERIFY(button("cmdDelete")->isEnabled());
        for (const QString& name : m_family->mandatory)
            QCOMPARE(backOf(name), QColor(255, 255, 255));
        auto* lookup = child<DataCombo>(m_family->lookup);
        QVERIFY(lookup->isEnabled());
        QCOMPARE(lookup->itemText(1), QStringLiteral("Baker's"));
        QCOMPARE(lookup->text(), QStringLiteral("Baker's"));
    }

    void cancelAddReturnsToTheRowBefore_data() { addFamilyColumn(); }
    void cancelAddReturnsToTheRowBefore()
    {
        useFamily();
        fillTable({"Adams", "Baker", "Carter"});
        setPrompts(false);
        openScreen();
        // Starts from the second row, so a cancel that went back to the first row instead of the
        // one before would be noticed.
        press("cmdNext");
        press("cmdAdd");
        typeInto(child(sortBox()), "Discarded");
        press("cmdCancelAdd");
        QCOMPARE(rowCount(), 3);
        QCOMPARE(textOf(child(sortBox())), QStringLiteral("Baker"));
        QCOMPARE(position(), QStringLiteral("%1 2 of 3").arg(m_family->noun));
        QVERIFY(!button("cmdCancelAdd")->isVisible());
        QCOMPARE(navigationEnabled(), QList<bool>({true, true, true, true}));
    }

    void theAddPromptCanStopTheAdd_data() { addFamilyColumn(); }
    void theAddPromptCanStopTheAdd()
    {
        useFamily();
        fillTable({"Adams"});
        setPrompts(true);
        openScreen();
        QCOMPARE(pressAndCancelPrompt("cmdAdd"), QStringLiteral("Add New %1").arg(m_family->noun));
        // The prompt's Cancel reaches the screen as 7, and no add may have begun in the record
        // set.
        QCOMPARE(m_screen->promptAnswer(), 7);
        QVERIFY(!button("cmdConfirmAdd")->isVisible());
        QCOMPARE(m_screen->browsingSet()->recordset().editMode(), Recordset::EditNone);
    }

    void deleteMakesTheFollowingRowCurrent_data() { addFamilyColumn(); }
    void deleteMakesTheFollowingRowCurrent()
    {
        useFamily();
        // The deletes walk through the three cases in turn: Baker at 2 of 3 gives way to Carter at
        // 2 of 2, deleting Carter leaves Adams at 1 of 1, and deleting Adams leaves 0 of 0.
        const QList<int> keys = fillTable({"Adams", "Baker", "Carter"});
        setPrompts(false);
        openScreen();
        press("cmdNext");
        QCOMPARE(press("cmdDelete"), QStringList{m_family->removedMessage});
        QVERIFY(stored(m_family->key, keys[1]).isNull());
        QCOMPARE(textOf(child(sortBox())), QStringLiteral("Carter"));
        QCOMPARE(position(), QStringLiteral("%1 2 of 2").arg(m_family->noun));
        QCOMPARE(child<DataCombo>(m_family->lookup)->findText("Baker"), -1);

        // The last in sort order: the new last row becomes current.
        QCOMPARE(press("cmdDelete"), QStringList{m_family->removedMessage});
        QVERIFY(stored(m_family->key, keys[2]).isNull());
        QCOMPARE(textOf(child(sortBox())), QStringLiteral("Adams"));
        QCOMPARE(position(), QStringLiteral("%1 1 of 1").arg(m_family->noun));

        // The only row: adding starts at once.
        QCOMPARE(press("cmdDelete"), QStringList{m_family->removedMessage});
        QCOMPARE(rowCount(), 0);
        QCOMPARE(position(), QStringLiteral("%1 0 of 0").arg(m_family->noun));
        QVERIFY(addLayoutShown());
    }

    void theDeletePromptCanStopTheDelete_data() { addFamilyColumn(); }
    void theDeletePromptCanStopTheDelete()
    {
        useFamily();
        fillTable({"Adams", "Baker"});
        setPrompts(true);
        openScreen();
        QCOMPARE(pressAndCancelPrompt("cmdDelete"), QStringLiteral("Delete %1").arg(m_family->noun));
        QCOMPARE(rowCount(), 2);
        QCOMPARE(textOf(child(sortBox())), QStringLiteral("Adams"));
    }

    void leavingAnEmptyMandatoryFieldIsRefused_data() { addFamilyColumn(); }
    void leavingAnEmptyMandatoryFieldIsRefused()
    {
        useFamily();
        const QList<int> keys = fillTable({"Adams", "Baker"});
        openScreen();
        // The last mandatory box is used so that a topic is tested on its notes, while the other
        // two screens have only the one box.
        const QString last = m_family->mandatory.last();
        typeInto(child(last), QString());
        {
            // Not done with press(), because the titles of the boxes are needed as well as their
            // texts.
            ModalAnswerer ok(MsgBox::OK);
            QTest::mouseClick(button("cmdNext"), Qt::LeftButton);
            QApplication::processEvents();
            QCOMPARE(ok.texts(), QStringList{m_family->mandatoryMessages.last()});
            QCOMPARE(ok.titles(), QStringList{m_family->caption});
        }
        QCOMPARE(position(), QStringLiteral("%1 1 of 2").arg(m_family->noun));
        QCOMPARE(focused(), child(last));
        QVERIFY(!stored(m_family->sortField, keys[0]).toString().isEmpty());

        // Help does not check the field; it leaves the row as it is.
        press("cmdHelp");
        QCOMPARE(position(), QStringLiteral("%1 1 of 2").arg(m_family->noun));
    }

    void aPickSavesTheChangedRowAndShowsThePickedOne_data() { addFamilyColumn(); }
    void aPickSavesTheChangedRowAndShowsThePickedOne()
    {
        useFamily();
        const QList<int> keys = fillTable({"Adams", "Baker", "Carter"});
        openScreen();
        // Leaves an unsaved change in the first row. The pick must store it before moving on, or
        // the new name would be lost.
        typeInto(child(sortBox()), "Aaron");
        pickInLookup("Carter");
        QCOMPARE(stored(m_family->sortField, keys[0]).toString(), QStringLiteral("Aaron"));
        QCOMPARE(currentKey(), QString::number(keys[2]));
        QCOMPARE(position(), QStringLiteral("%1 3 of 3").arg(m_family->noun));
        QCOMPARE(child<DataCombo>(m_family->lookup)->text(), QStringLiteral("Carter"));
    }

    void typingIntoTheLookupChangesNothing_data() { addFamilyColumn(); }
    void typingIntoTheLookupChangesNothing()
    {
        useFamily();
        fillTable({"Adams", "Baker"});
        openScreen();
        auto* lookup = child<DataCombo>(m_family->lookup);
        lookup->setFocus();
        // In an ordinary combo box "Ba" would select Baker and Down would step to the next row.
        // Here both must be ignored, so that a row is changed only by a pick from the list.
        QTest::keyClicks(lookup, "Ba");
        QTest::keyClick(lookup, Qt::Key_Down);
        QCOMPARE(position(), QStringLiteral("%1 1 of 2").arg(m_family->noun));
        QCOMPARE(lookup->text(), QStringLiteral("Adams"));
        // Tab still has to work, otherwise the keyboard user could not leave the lookup.
        QTest::keyClick(lookup, Qt::Key_Tab);
        QVERIFY(focused() != lookup);
    }

    void closingWithAnEditAsksFirst_data() { addFamilyColumn(); }
    void closingWithAnEditAsksFirst()
    {
        useFamily();
        const QList<int> keys = fillTable({"Adams", "Baker"});
        openScreen();
        QAction* entry = m_fixture->main->menuEntry(m_family->menu);
        QVERIFY(!entry->isEnabled());

        // Cancel keeps the window and the edit; Exit enables the menu entry all the same.
        typeInto(child(sortBox()), "Changed");
        // Only the first line of the question is compared, so section() cuts the text at the first
        // line break. If no box came up, value(0) gives an empty string and the comparison fails.
        QCOMPARE(press("cmdExit", MsgBox::Cancel).value(0).section("\r\n", 0, 0),
                 QStringLiteral("Edit in progress do you wish apply updates"));
        QVERIFY(!screenUnloaded());
        QVERIFY(entry->isEnabled());
        QCOMPARE(textOf(child(sortBox())), QStringLiteral("Changed"));
        QCOMPARE(stored(m_family->sortField, keys[0]).toString(), QStringLiteral("Adams"));

        // Yes with an empty mandatory field keeps the window open and stores nothing.
        typeInto(child(sortBox()), QString());
        {
            ModalAnswerer answerer(MsgBox::Yes);
            // Closes the window by its frame instead of the Exit button, so this way out is
            // covered as well.
            m_screen->subWindow()->close();
            QApplication::processEvents();
            // Two boxes are expected: index 0 is the question about the edit, index 1 the
            // complaint about the empty field. The answerer replies Yes to both.
            QCOMPARE(answerer.texts().value(1), m_family->mandatoryMessages.first());
        }
        QVERIFY(!screenUnloaded());
        QCOMPARE(stored(m_family->sortField, keys[0]).toString(), QStringLiteral("Adams"));

        // No discards the edit and closes.
        typeInto(child(sortBox()), "Discarded");
        press("cmdExit", MsgBox::No);
        QVERIFY(screenUnloaded());
        QCOMPARE(stored(m_family->sortField, keys[0]).toString(), QStringLiteral("Adams"));
        QVERIFY(entry->isEnabled());
        // The screen may still exist until events run, but it is finished, so the pointer is
        // dropped here.
        m_screen = nullptr;
    }

    void yesOnCloseStoresTheEdit_data() { addFamilyColumn(); }
    void yesOnCloseStoresTheEdit()
    {
        useFamily();
        const QList<int> keys = fillTable({"Adams"});
        openScreen();
        typeInto(child(sortBox()), "Stored");
        // With Yes the edit is stored before the screen unloads, so the name is read from the
        // catalogue afterwards and not from the screen.
        press("cmdExit", MsgBox::Yes);
        QVERIFY(screenUnloaded());
        m_screen = nullptr;
        QCOMPARE(stored(m_family->sortField, keys[0]).toString(), QStringLiteral("Stored"));
    }

    void aRefusedDeleteLeavesTheRow_data()
    {
        // The numbers in the rows are indexes into families(). The message is only the start of
        // the expected text, since a reason may follow it.
        QTest::addColumn<int>("family");
        QTest::addColumn<bool>("usedByBook");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::newRow("publisher used by a book")
            << 0 << true
            << "Publisher in use, please re-assign any books\r\nusing this publisher to another publisher!"
            << "Maintain Publisher";
        QTest::newRow("author refused by the store") << 1 << false << "The author could not be removed:"
                                                     << "Delete Author";
        QTest::newRow("topic refused by the store") << 2 << false << "The topic could not be removed:"
                                                    << "Delete Topic";
    }
    void aRefusedDeleteLeavesTheRow()
    {
        useFamily();
        QFETCH(bool, usedByBook);
        QFETCH(QString, message);
        QFETCH(QString, title);
        const QList<int> keys = fillTable({"Adams", "Baker"});
        TestSupport::TempCatalogue& catalogue = *m_fixture->catalogue;
        if (usedByBook) {
            // The book refers to the first publisher, which is the row the screen shows when it
            // opens, so deleting that row has to be refused.
            catalogue.exec("insert into tblBook (BookDescription, BookPublisherId, BookCover, BookCondition,"
                           " BookPrice, BookPagesText) values ('Emma', ?, 'Soft Back', 'Good', 5, 100)",
                           {keys[0]});
        } else {
            // The trigger makes SQLite abort a delete from this table, so the refusal comes from
            // the store. It is created after fillTable, which itself deletes the old rows.
            catalogue.exec(QStringLiteral("create trigger keep before delete on %1 begin"
                                          " select raise(abort, 'kept by the archive'); end")
                               .arg(m_family->table));
        }
        setPrompts(false);
        openScreen();
        // An edit is left pending on purpose: a refused delete must also drop the edit and show
        // the stored value again.
        typeInto(child(m_family->mandatory.last()), "Edited");
        QStringList shown;
        QStringList titles;
        {
            ModalAnswerer ok(MsgBox::OK);
            QTest::mouseClick(button("cmdDelete"), Qt::LeftButton);
            QApplication::processEvents();
            shown = ok.texts();
            titles = ok.titles();
        }
        // Exactly one box, so the success message must not follow the refusal.
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(message), qPrintable(shown[0]));
        QCOMPARE(titles, QStringList{title});
        QVERIFY(!stored(m_family->key, keys[0]).isNull());
        QCOMPARE(rowCount(), 2);
        QCOMPARE(currentKey(), QString::number(keys[0]));
        QCOMPARE(position(), QStringLiteral("%1 1 of 2").arg(m_family->noun));
        // The pending change was cancelled with it.
        QCOMPARE(m_screen->browsingSet()->recordset().editMode(), Recordset::EditNone);
        QVERIFY(textOf(child(m_family->mandatory.last())) != QLatin1String("Edited"));
    }

    void reactivationWhileAddingKeepsTheAddLayout()
    {
        m_family = &families()[1];
        fillTable({"Adams", "Baker"});
        setPrompts(false);
        openScreen();
        press("cmdAdd");
        // Stands for the user coming back to this window from another. Showing the row afresh at
        // that moment could bring back the normal buttons in the middle of an add.
        m_screen->notifyActivated();
        QVERIFY(addLayoutShown());
        QCOMPARE(navigationEnabled(), QList<bool>({false, false, false, false}));
    }

    void theAuthorScreenOffersTwentyNationalities()
    {
        m_family = &families()[1];
        const QList<int> keys = fillTable({"Adams", "Baker"});
        openScreen();
        auto* nationality = child<QComboBox>("cboAuthorNationality");
        QVERIFY(nationality->isEditable());
        QStringList items;
        for (int i = 0; i < nationality->count(); ++i)
            items << nationality->itemText(i);
        // Compared as a whole list, so the order and spelling of the entries count too.
        QCOMPARE(items, QStringList({"American", "Australian", "Austrian",  "Belgian", "British",
                                     "Canadian", "Danish",     "Dutch",     "French",  "German",
                                     "Greek",    "Isreali",    "Norwegian", "Polish",  "Portuguese",
                                     "Russian",  "Spanish",    "Swedish",   "Swiss",   "Turkish"}));
        nationality->setFocus();
        // "Welsh" is not in the list, so this shows that a free entry is accepted. Moving to the
        // next row is what stores it.
        QTest::keyClicks(nationality->lineEdit(), "Welsh");
        press("cmdNext");
        QCOMPARE(stored("AuthorNationality", keys[0]).toString(), QStringLiteral("Welsh"));
    }

    void aTopicWithoutNotesCannotBeLeftUntilNotesAreGiven()
    {
        m_family = &families()[2];
        const QList<int> keys = fillTable({"Art", "Birds"});
        // The notes are emptied directly in the catalogue, before the screen opens, because the
        // screen itself refuses to store a topic without notes.
        m_fixture->catalogue->exec("update tblTopic set TopicNotes = '' where TopicID = ?", {keys[0]});
        openScreen();
        // Puts the focus into the empty box, so that pressing Next means leaving it.
        child("txtTopicNotes")->setFocus();
        QCOMPARE(press("cmdNext"), QStringList{"Please enter topic notes"});
        QCOMPARE(position(), QStringLiteral("Topic 1 of 2"));
        typeInto(child("txtTopicNotes"), "Paintings");
        press("cmdNext");
        QCOMPARE(position(), QStringLiteral("Topic 2 of 2"));
        QCOMPARE(m_fixture->catalogue->scalar("select TopicNotes from tblTopic where TopicID = ?", {keys[0]})
                     .toString(),
                 QStringLiteral("Paintings"));
    }

    void closingThePublisherScreenRefreshesTheBookScreensPublishers()
    {
        m_family = &families()[0];
        const QList<int> keys = fillTable({"Adams", "Baker"});
        // The book screen belongs to the same main window and keeps its own list of publishers,
        // which is what has to be brought up to date.
        auto* books = m_fixture->main->screen("frmBookMaintenance");
        QVERIFY(books);
        auto* publishers = books->findChild<DataCombo*>("cboPublisher");
        QVERIFY(publishers);
        setPrompts(false);
        openScreen();
        // Two kinds of change are made: a rename, which Next stores, and a new row, which Confirm
        // stores.
        typeInto(child(sortBox()), "Abbott");
        press("cmdNext");
        press("cmdAdd");
        typeInto(child(sortBox()), "Zephyr Press");
        press("cmdConfirmAdd");
        // The book screen's list follows only when the publisher screen closes.
        QCOMPARE(publishers->findText("Zephyr Press"), -1);
        press("cmdExit");
        QVERIFY(screenUnloaded());
        m_screen = nullptr;
        QVERIFY(publishers->findText("Zephyr Press") >= 0);
        QVERIFY(publishers->findText("Abbott") >= 0);
        // The old name must be gone as well, so the list has to be read afresh and not merely
        // extended.
        QCOMPARE(publishers->findText("Adams"), -1);
        QCOMPARE(stored("PublisherName", keys[0]).toString(), QStringLiteral("Abbott"));
    }
};

// Qt Test runs the slots in the order they are declared. A slot ending in _data fills the rows for
// the slot of the same name, and init and cleanup run around each row.
QTEST_MAIN(tst_referencescreens)
#include "tst_referencescreens.moc"
