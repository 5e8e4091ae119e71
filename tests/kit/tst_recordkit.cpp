// The record screens' shared mechanics: causes-validation, mandatory fields, navigation
// rules and the add and delete prompts with their settings.
#include "TestSupport.h"
#include "prompts/Prompts.h"
#include "prompts/dlgAddPrompt.h"
#include "prompts/dlgDelPrompt.h"
#include "record/CausesValidation.h"
#include "record/MandatoryFields.h"
#include "record/RecordScreen.h"
#include "window/ButtonColours.h"
#include "window/MessageBox.h"
#include "window/Settings.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using RecordKit::ValidationGuard;
using TestSupport::ModalAnswerer;

namespace {

// A screen with one guarded field, a plain field and buttons that do and do not validate.
struct GuardedForm
{
    // Builds the form ready for a test: shown, asked to become active and with the focus in the
    // guarded field. The field starts empty, so its check fails until a test puts text in it.
    GuardedForm()
    {
        auto* layout = new QVBoxLayout(&screen);
        field = new QLineEdit(&screen);
        other = new QLineEdit(&screen);
        // The ampersand makes Alt+M the button's mnemonic, which the shortcut test presses.
        next = new QPushButton(QStringLiteral("Confir&m Add"), &screen);
        exit = new QPushButton(QStringLiteral("E&xit"), &screen);
        // The casts give the list a single element type. Without them the mixed pointer types
        // couldn't form an initializer list.
        for (QWidget* w : {static_cast<QWidget*>(field), static_cast<QWidget*>(other),
                           static_cast<QWidget*>(next), static_cast<QWidget*>(exit)})
            layout->addWidget(w);
        guard = new ValidationGuard(&screen);
        // Only this button is exempted. The other one is left at its default, which the tests
        // expect to run the check.
        ValidationGuard::setCausesValidation(exit, false);
        // The check returns true when the field may be left. It counts its own calls, so a test
        // can also notice a check that runs twice for one action.
        guard->setCheck(field, [this] {
            ++checks;
            return !field->text().isEmpty();
        });
        // The handlers capture this, so the form has to stay at the address where it was built.
        QObject::connect(next, &QPushButton::clicked, [this] { ++nextPresses; });
        QObject::connect(exit, &QPushButton::clicked, [this] { ++exitPresses; });
        screen.show();
        screen.activateWindow();
        field->setFocus();
    }
    // Parent of the fields and buttons below, which are deleted with it. The raw pointers are for
    // access only.
    QWidget screen;
    QLineEdit* field;
    QLineEdit* other;
    QPushButton* next;
    QPushButton* exit;
    ValidationGuard* guard;
    int checks = 0;
    int nextPresses = 0;
    int exitPresses = 0;
};

} // namespace

// Each test builds its own widgets, but the stored settings last from one test to the next. A test
// that depends on a setting must write it first, or be sure that no earlier test did.
class tst_recordkit final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestSupport::initEnvironment(); }

    void failingCheckStopsMousePress()
    {
        GuardedForm form;
        // Focus moves only in an active window, and the guard's work is about the focus leaving
        // the field.
        QVERIFY(QTest::qWaitForWindowActive(&form.screen));
        QVERIFY(form.field->hasFocus());
        QTest::mouseClick(form.next, Qt::LeftButton);
        QCOMPARE(form.checks, 1);
        // The click must not reach the button although the mouse was pressed and released on it.
        QCOMPARE(form.nextPresses, 0);
        QVERIFY(form.field->hasFocus());
        // Once the field holds a value the same press goes through.
        form.field->setText(QStringLiteral("x"));
        // With text in the field the check passes, so the count of presses goes from 0 to 1.
        QTest::mouseClick(form.next, Qt::LeftButton);
        QCOMPARE(form.nextPresses, 1);
    }

    void failingCheckStopsShortcutAndTab()
    {
        GuardedForm form;
        QVERIFY(QTest::qWaitForWindowActive(&form.screen));
        // Sent to the screen and not to the button, as a mnemonic works wherever the focus is in
        // the window.
        QTest::keyClick(&form.screen, Qt::Key_M, Qt::AltModifier);
        // A mnemonic that got through would hold the button down and click it on release.
        QTRY_VERIFY(form.checks == 1 && !form.next->isDown());
        QCOMPARE(form.nextPresses, 0);
        QVERIFY(form.field->hasFocus());
        QTest::keyClick(form.field, Qt::Key_Tab);
        QVERIFY(form.field->hasFocus());
        // One check for the mnemonic and one for the Tab key. A higher number would mean that a
        // single attempt asked more than once.
        QCOMPARE(form.checks, 2);
    }

    void exitDoesNotValidate()
    {
        GuardedForm form;
        QVERIFY(QTest::qWaitForWindowActive(&form.screen));
        QTest::mouseClick(form.exit, Qt::LeftButton);
        // The field is empty and its check would fail, so 0 shows that it was never asked, not
        // that it passed.
        QCOMPARE(form.checks, 0);
        QCOMPARE(form.exitPresses, 1);
    }

    // A suspension ends with its scope, also when the scope is left by an exception, and an
    // inner one leaves the outer in force.
    void suspensionEndsWithItsScope()
    {
        // The screen is declared first and so outlives the guard that refers to it.
        QWidget screen;
        ValidationGuard guard(&screen);
        // The outer suspension lives inside the try block, so the exception destroys it on the way
        // to the handler.
        try {
            const ValidationGuard::Suspension outer(guard);
            {
                const ValidationGuard::Suspension inner(guard);
                QVERIFY(guard.isSuspended());
            }
            // The inner suspension has ended by now. A plain flag cleared by its destructor would
            // already read as not suspended here.
            QVERIFY(guard.isSuspended());
            throw std::runtime_error("interrupted");
        } catch (const std::runtime_error&) {
        }
        QVERIFY(!guard.isSuspended());
    }

    void mandatoryFieldsStopAtFirstEmpty()
    {
        QWidget screen;
        auto* layout = new QVBoxLayout(&screen);
        auto* title = new QLineEdit(&screen);
        auto* price = new QLineEdit(&screen);
        layout->addWidget(title);
        layout->addWidget(price);
        ValidationGuard guard(&screen);
        // The last argument becomes the title of the message box, as the first check below shows.
        RecordKit::MandatoryFields fields(&screen, guard, QStringLiteral("Adding new book"));
        // The order of these calls is the order of checking: the title is asked for before the
        // price although both are empty.
        fields.add(title, QStringLiteral("Please enter a book title"));
        fields.add(price, QStringLiteral("Please enter a book price"));
        screen.show();
        {
            // Has to exist before checkAll is called, because the message box blocks until it is
            // answered.
            ModalAnswerer ok(MsgBox::OK);
            // checkAll returns true when it stopped at an empty field and false when all are
            // filled, so true is the failing case for the record.
            QVERIFY(fields.checkAll());
            QCOMPARE(ok.texts(), QStringList{"Please enter a book title"});
            QCOMPARE(ok.titles(), QStringList{"Adding new book"});
        }
        title->setText(QStringLiteral(" ")); // blanks are text
        {
            ModalAnswerer ok(MsgBox::OK);
            QVERIFY(fields.checkAll());
            // The title now holds a blank and passes, so the price is the first empty field and
            // its message is the only one shown.
            QCOMPARE(ok.texts(), QStringList{"Please enter a book price"});
            // Real focus depends on the window being active, which this test doesn't wait for.
            // screen.focusWidget() still names the field that would get the focus, so any of the
            // three is accepted.
            QVERIFY(price->hasFocus() || QApplication::focusWidget() == nullptr ||
                    price == screen.focusWidget());
        }
        // A zero is text as well. The check looks for an empty field, not at the value of the
        // number.
        price->setText(QStringLiteral("0"));
        QVERIFY(!fields.checkAll());
        fields.setHighlighted(true);
        // Highlighting paints the mandatory fields yellow, and switching it off brings back white.
        QCOMPARE(RecordKit::backColour(price), QColor(255, 255, 0));
        fields.setHighlighted(false);
        QCOMPARE(RecordKit::backColour(price), QColor(255, 255, 255));
    }

    // A choice box offers its choices, takes a text typed that is none of them without adding
    // it, and stands as a box made editable the usual way does.
    void choiceBoxOffersItsChoicesAndTakesAnyText()
    {
        QWidget screen;
        auto* layout = new QVBoxLayout(&screen);
        const QStringList choices{QStringLiteral("Boxed"), QStringLiteral("Hardback"),
                                  QStringLiteral("Paperback")};
        QComboBox* box = RecordKit::makeChoiceBox(&screen, choices);
        // A reference box built in the plain Qt way. It is compared in size and palette, so a
        // change in style affects both alike.
        auto* usual = new QComboBox(&screen);
        usual->setEditable(true);
        usual->addItems(choices);
        layout->addWidget(box);
        layout->addWidget(usual);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        QVERIFY(box->isEditable());
        QCOMPARE(box->sizeHint(), usual->sizeHint());
        QCOMPARE(box->lineEdit()->palette(), usual->lineEdit()->palette());
        box->showPopup();
        QAbstractItemView* list = box->view();
        // The popup may open and close with a delay, so both states are waited for and not checked
        // at once.
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(list->model()->rowCount(), 3);
        // Rows count from 0, so row 1 is the second choice, "Hardback". Its rectangle is relative
        // to the list's viewport, which therefore receives the click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(1, 0)).center());
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(box->currentText(), QStringLiteral("Hardback"));

        // Selects "Hardback" so that the typed word replaces it and isn't added to it.
        box->lineEdit()->selectAll();
        box->setFocus();
        QTest::keyClicks(box->lineEdit(), "Vellum");
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QCOMPARE(box->currentText(), QStringLiteral("Vellum"));
        // An editable QComboBox by default inserts a new text into its list on Return, which would
        // make 4 here. The text is kept as the current one but the choices stay at 3.
        QCOMPARE(box->count(), 3);
    }

    // Positions count from 1, and 0 goes with an empty set. Each of the four places in the text
    // holds the button's letter when it is enabled and a dash when it is not.
    void navigationRules_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("enabled"); // first, previous, next, last
        QTest::addColumn<bool>("empty");
        QTest::newRow("empty") << 0 << 0 << "----" << true;
        // A single record is both first and last, so there is nowhere to go, yet the set isn't
        // empty. The flag tells this case from the row above.
        QTest::newRow("one") << 1 << 1 << "----" << false;
        QTest::newRow("first of three") << 3 << 1 << "--NL" << false;
        QTest::newRow("middle") << 3 << 2 << "FPNL" << false;
        QTest::newRow("last") << 3 << 3 << "FP--" << false;
        // The count and position are beyond the range of a signed 16-bit integer, so a narrower
        // type anywhere in the rules would show up here.
        QTest::newRow("past 32767") << 100000 << 40000 << "FPNL" << false;
    }
    void navigationRules()
    {
        QFETCH(int, count);
        QFETCH(int, position);
        QFETCH(QString, enabled);
        QFETCH(bool, empty);
        const RecordKit::NavigationState state = RecordKit::navigationState(count, position);
        // Starting with a QString makes each plus append a character; plain chars would be added
        // as numbers. For 3 records at position 1 this gives "--NL".
        const QString got = QString(state.first ? 'F' : '-') + (state.previous ? 'P' : '-') +
                            (state.next ? 'N' : '-') + (state.last ? 'L' : '-');
        QCOMPARE(got, enabled);
        QCOMPARE(state.empty, empty);
        // The position comes before the count here, the other way round from navigationState
        // above. Both are integers, so the compiler won't notice a swap.
        QCOMPARE(RecordKit::positionText("Book", position, count),
                 QStringLiteral("Book %1 of %2").arg(position).arg(count));
    }

    // Only a capital "Y" for a known action asks for the prompt; "N", a small "y" and an action
    // that is neither Add nor Delete all give false.
    void promptWantedReadsOnlyExactY_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("wanted");
        QTest::newRow("missing") << QString() << "Add" << true;
        QTest::newRow("Y") << "Y"
                           << "Delete" << true;
        QTest::newRow("N") << "N"
                           << "Add" << false;
        QTest::newRow("lower case") << "y"
                                    << "Add" << false;
        QTest::newRow("other action") << "Y"
                                      << "Print" << false;
    }
    void promptWantedReadsOnlyExactY()
    {
        QFETCH(QString, stored);
        QFETCH(QString, action);
        QFETCH(bool, wanted);
        const QString section = QStringLiteral("frmTopic");
        const QString key = action == "Delete" ? "DeletePrompt" : "AddNewPrompt";
        Settings::save(section, "AddNewPrompt", stored.isNull() ? "Y" : stored);
        // Both settings get the same value, so the result depends on the action asked for and not
        // on which of the two was written.
        Settings::save(section, "DeletePrompt", stored.isNull() ? "Y" : stored);
        QCOMPARE(PromptWanted(section, action), wanted);
    }

    // The expected first lines keep their trailing space, since the text is cut at the line break
    // and compared exactly.
    void promptTexts_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("add book") << true << "frmBookMaintenance"
                                  << "Add New Book"
                                  << "Enter Book details then confirm or cancel, then ";
        QTest::newRow("add author") << true << "frmAuthor"
                                    << "Add New Author"
                                    << "Enter Author details then confirm or cancel.";
        QTest::newRow("add publisher") << true << "frmPublisher"
                                       << "Add New Publisher"
                                       << "Enter Publisher details then confirm or cancel.";
        // An unknown caller gets the book's caption but no text, so the first line is empty.
        QTest::newRow("add unknown") << true << "frmOther"
                                     << "Add New Book"
                                     << "";
        QTest::newRow("delete book") << false << "frmBookMaintenance"
                                     << "Delete Book"
                                     << "Delete will remove connections with the associated topics and ";
        QTest::newRow("delete topic") << false << "frmTopic"
                                      << "Delete Topic"
                                      << "Are you sure you wish to delete this topic, ";
        QTest::newRow("delete publisher") << false << "frmPublisher"
                                          << "Delete Publisher"
                                          << "Are you sure you wish to delete this Publisher, ";
        // The delete prompt has no texts for the search screen and falls back to another caption
        // than the add prompt does for an unknown caller.
        QTest::newRow("delete search") << false << "frmSearch"
                                       << "Dialog Caption"
                                       << "";
    }
    void promptTexts()
    {
        QFETCH(bool, add);
        QFETCH(QString, caller);
        QFETCH(QString, caption);
        QFETCH(QString, firstLine);
        QWidget parent;
        // Declared after the parent and so destroyed before it. In the other order the parent
        // would delete its child dialog and the unique_ptr would delete it again.
        std::unique_ptr<PromptDialog> dialog;
        if (add)
            dialog = std::make_unique<dlgAddPrompt>(&parent);
        else
            dialog = std::make_unique<dlgDelPrompt>(&parent);
        // The caption and text depend on the caller's name, so it has to be set before they are
        // read.
        dialog->setCallerName(caller);
        QCOMPARE(dialog->windowTitle(), caption);
        // The label has this name in the delete prompt too, so one lookup serves both dialogs.
        const QString text = dialog->findChild<QLabel*>("lblAddPrompt")->text();
        QCOMPARE(text.split("\r\n").first(), firstLine);
        // The note on mandatory fields is expected as the last line for books only.
        if (add && caller == "frmBookMaintenance")
            QCOMPARE(text.split("\r\n").last(), QString("Note: manditory fields are highlighted in yellow"));
    }

    void searchPromptShowsHitCount()
    {
        QWidget search;
        search.setObjectName("frmSearch");
        // A plain widget stands in for the search screen. The count is a dynamic property, which
        // the prompt finds by its name on the parent and puts into its text.
        search.setProperty("HitCount", 12);
        search.setProperty("PromptAnswer", 0);
        dlgAddPrompt dialog(&search);
        dialog.setCallerName("frmSearch");
        QCOMPARE(dialog.findChild<QLabel*>("lblAddPrompt")->text(),
                 QString("The search found 12 Books, \r\n\r\nWould you like to see the results?"));
        QCOMPARE(dialog.windowTitle(), QString("Search Results"));
    }

    // The answer reaches the caller's PromptAnswer; the box switches the prompt off at once
    // and takes the check mark from the main window's On entry.
    void answersAndShowAgain()
    {
        // Reproduces the part of the main window that the prompt reaches for: menu entries found
        // by their object names, with On checked at the start.
        QMainWindow main;
        QMenu* prompts = main.menuBar()->addMenu("Set All Help Prompts");
        QAction* on = prompts->addAction("On");
        on->setObjectName("mnuOn");
        on->setCheckable(true);
        on->setChecked(true);
        QAction* off = prompts->addAction("Off");
        off->setObjectName("mnuOff");
        off->setCheckable(true);
        auto* screen = new QWidget(&main);
        screen->setObjectName("frmAuthor");
        // Starts at 0, which is neither of the answers 6 and 7, so a later value must have come
        // from the dialog.
        screen->setProperty("PromptAnswer", 0);
        main.setCentralWidget(screen);
        Settings::save("frmAuthor", "DeletePrompt", "Y");

        dlgDelPrompt dialog(screen);
        dialog.setCallerName("frmAuthor");
        {
            // exec() blocks until the dialog closes, so the clicks are arranged beforehand and
            // carried out while it is open. The box is clicked before Cancel, which ends the
            // dialog.
            ModalAnswerer press([](QWidget* w) {
                w->findChild<QCheckBox*>("chkShowAgain")->click();
                w->findChild<QPushButton*>("cmdCancel")->click();
            });
            dialog.exec();
        }
        QCOMPARE(screen->property("PromptAnswer").toInt(), 7);
        // The setting was "N" although the dialog was cancelled: the box takes effect by itself
        // and doesn't wait for OK.
        QCOMPARE(Settings::get("frmAuthor", "DeletePrompt"), QString("N"));
        QVERIFY(!on->isChecked());
        // With one prompt off and others untouched neither On nor Off describes the whole, so
        // neither is checked.
        QVERIFY(!off->isChecked());
        QVERIFY(!PromptWanted("frmAuthor", "Delete"));

        // Ticking and unticking ends as "Y"; OK answers 6.
        dialog.setCallerName("frmAuthor");
        // The same dialog is shown again with the caller's name set anew. The box must start
        // unticked: if it were still ticked, two clicks would end at "N".
        ModalAnswerer twice([](QWidget* w) {
            w->findChild<QCheckBox*>("chkShowAgain")->click();
            w->findChild<QCheckBox*>("chkShowAgain")->click();
            w->findChild<QPushButton*>("OKButton")->click();
        });
        dialog.exec();
        QCOMPARE(screen->property("PromptAnswer").toInt(), 6);
        // "N" was stored by the first round, so "Y" can only come from the second click.
        QCOMPARE(Settings::get("frmAuthor", "DeletePrompt"), QString("Y"));
    }

    // Nine is five add settings and four delete settings; the search screen has only an add
    // prompt.
    void setAllStoresNineValues()
    {
        Prompts::setAll(false);
        for (const char* s : {"frmBookMaintenance", "frmSearch", "frmAuthor", "frmTopic", "frmPublisher"})
            QCOMPARE(Settings::get(s, "AddNewPrompt"), QString("N"));
        for (const char* s : {"frmBookMaintenance", "frmAuthor", "frmTopic", "frmPublisher"})
            QCOMPARE(Settings::get(s, "DeletePrompt"), QString("N"));
        // The third argument is returned when nothing is stored. This holds only as long as no
        // earlier test writes a delete setting for the search screen.
        QCOMPARE(Settings::get("frmSearch", "DeletePrompt", "unset"), QString("unset"));
        // Switches everything back on and reads it through PromptWanted, the same question the
        // prompts' users ask, instead of through the stored text.
        Prompts::setAll(true);
        QVERIFY(PromptWanted("frmPublisher", "Delete"));
        QVERIFY(PromptWanted("frmSearch", "Add"));
    }
};

QTEST_MAIN(tst_recordkit)
#include "tst_recordkit.moc"
