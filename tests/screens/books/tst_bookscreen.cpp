// The book screen driven through its real widgets inside the main window, on small
// catalogues; the database is checked after each writing action.
#include "CatalogueFile.h"
#include "MDIForm1.h"
#include "ReportCommands.h"
#include "TestSupport.h"
#include "books/BookFieldsGroup.h"
#include "books/LinkPicker.h"
#include "books/frmBookMaintenance.h"
#include "data/DataCombo.h"
#include "data/DataControl.h"
#include "data/DataGrid.h"
#include "prompts/Prompts.h"
#include "record/MandatoryFields.h"
#include "record/RecordStatusBar.h"
#include "search/frmBookListing.h"
#include "store/CurrentCatalogue.h"
#include "store/OwnFields.h"
#include "store/Recordset.h"
#include "window/MessageBox.h"
#include "window/Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeView>
#include <QtTest>

using TestSupport::ModalAnswerer;
using TestSupport::TempCatalogue;

// Each test fills a temporary catalogue, opens it in a real main window with openBooks() and works
// the book screen by mouse and keyboard. Rows and settings that the screen reads while loading
// must therefore be written before openBooks(). What the screen shows is read through small
// helpers, and what it wrote is checked with SQL on the same catalogue. The helpers look inside
// m_books, so they can be used only while that screen exists. cleanup() takes everything down in
// the reverse order, discarding unsaved edits.
class tst_bookscreen final : public QObject
{
    Q_OBJECT

private:
    // Made afresh for each test by init(). It has to outlive the main window, which works on its
    // file.
    std::unique_ptr<TempCatalogue> m_catalogue;
    std::unique_ptr<MDIForm1> m_main;
    // A QPointer, so it turns null by itself when Qt deletes the closed screen; tests wait for
    // that to know the screen has gone. After reopening, it must be set again.
    QPointer<frmBookMaintenance> m_books;
    // The numbers of the books made by threeBooks(). They mean something only in a test that has
    // called it, since init() does not reset them.
    int m_emma = 0, m_middlemarch = 0, m_persuasion = 0;

    // Finds a named child of the book screen as the type asked for. m_books must be set, so
    // openBooks() comes first.
    template <typename T = QWidget> T* w(const char* name) const
    {
        return TestSupport::requiredChild<T>(m_books, QLatin1String(name));
    }
    QPushButton* button(const char* name) const { return w<QPushButton>(name); }
    QLineEdit* line(const char* name) const { return w<QLineEdit>(name); }
    // Panel 1 holds the screen's state, such as "Ready" or "Filtered"; panel 2 holds the position,
    // such as "Book 2 of 3".
    QString status(int panel) const { return w<RecordKit::RecordStatusBar>("stbContents")->panelText(panel); }
    QString title() const { return w<QPlainTextEdit>("txtDescription")->toPlainText(); }
    QString enabledNavigation() const
    {
        QString s;
        // Builds one character for each button, the letter after "cmd" when enabled and a dash
        // when not. On the first of three books the result is "--NL", on the last "FP--".
        for (const char* name : {"cmdFirst", "cmdPrevious", "cmdNext", "cmdLast"})
            s += button(name)->isEnabled() ? QChar(name[3]) : QChar('-');
        return s;
    }
    int count(const QString& sql) const { return m_catalogue->scalar(sql).toInt(); }

    // The books are added out of title order on purpose: the screen shows Emma, Middlemarch,
    // Persuasion, so a test can tell sorting by title from the order of adding. Only Emma gets a
    // year.
    void threeBooks()
    {
        m_middlemarch = m_catalogue->addBook("Middlemarch", 10.2);
        m_emma = m_catalogue->addBook("Emma", 1234.5, 1816);
        m_persuasion = m_catalogue->addBook("Persuasion", 3);
    }
    // Opens the catalogue (the book screen loads hidden) and shows the book screen.
    void openBooks()
    {
        // The order matters: the catalogue is open before the main window is told so, and
        // catalogueOpened() is what loads the hidden screen. On an empty catalogue a message can
        // already appear during that call, so a ModalAnswerer must exist before this method is
        // called.
        CatalogueFile::open(m_catalogue->path());
        m_main = std::make_unique<MDIForm1>();
        m_main->show();
        // A QVERIFY that fails in a helper like this one leaves the helper alone; the test that
        // called it carries on.
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        ensureActive();
        m_main->catalogueOpened();
        m_books = qobject_cast<frmBookMaintenance*>(m_main->screen("frmBookMaintenance"));
        QVERIFY(m_books);
        QVERIFY(!m_books->isVisible());
        m_main->showScreen("frmBookMaintenance");
        QVERIFY(m_books->isVisible());
    }
    // The offscreen platform does not give the main window back its activation after a
    // message box: the screen's own focus child is what the user would see focused.
    bool focused(const QWidget* widget) const { return m_books->focusWidget() == widget; }
    void ensureActive()
    {
        // Focus and key events depend on an active window, and a message box can take the
        // activation away, so the helpers that click or set focus come through here first.
        if (!m_main->isActiveWindow()) {
            m_main->activateWindow();
            // Without a window manager (a bare X server) activation may never come.
            (void)QTest::qWaitForWindowActive(m_main.get(), 1000);
        }
    }
    void focusOn(QWidget* widget)
    {
        ensureActive();
        widget->setFocus();
    }
    // Sends real mouse events, so the button takes the focus and the box just left is validated.
    // Where a test wants to press a button without leaving a box, it calls the button's own
    // click() instead.
    void click(const char* name)
    {
        ensureActive();
        QTest::mouseClick(button(name), Qt::LeftButton);
    }
    // Types at the cursor and clears nothing. A test that means to replace the contents selects
    // them first.
    void type(QWidget* box, const QString& text)
    {
        focusOn(box);
        QTest::keyClicks(box, text);
    }
    void pickTitle(const QString& text)
    {
        auto* lookup = w<DataCombo>("dboBookLkup");
        // findText() gives the first row with that title, so where titles repeat, the later ones
        // cannot be reached through this helper.
        const int row = lookup->findText(text);
        QVERIFY(row >= 0);
        lookup->setCurrentIndex(row);
        // Qt emits activated() for a user's choice only, not for setCurrentIndex(), and the screen
        // acts on this signal; without it the list would change and the book would not.
        emit lookup->activated(row);
    }
    // Fills the boxes a new book needs before Confirm Add accepts it, plus the number of pages.
    // Cover, condition and publisher are chosen from their lists, the publisher with the signal a
    // user's pick would send.
    void fillNewBook(const QString& bookTitle)
    {
        type(w("txtDescription"), bookTitle);
        type(line("txtPrice"), "12.5");
        type(line("txtPages"), "320");
        w<QComboBox>("cboCover")->setCurrentText("Boxed");
        w<QComboBox>("cboCondition")->setCurrentText("Good");
        auto* publisher = w<DataCombo>("cboPublisher");
        publisher->setCurrentIndex(0);
        emit publisher->activated(0);
    }

    // The browsing rows and the lookup's rows as (title, number), in their order.
    static QStringList rowsOf(const Recordset& rows)
    {
        QStringList shown;
        // The columns are found by name, so the same function serves the browsing rows and the
        // lookup rows whatever the order of their columns.
        const int title = rows.fieldIndex("BookDescription");
        const int id = rows.fieldIndex("BookID");
        for (int row = 0; row < rows.recordCount(); ++row)
            shown << rows.valueAt(row, title).toString() + "#" + rows.valueAt(row, id).toString();
        return shown;
    }
    // The same rows as a fresh read of the statement gives them.
    QStringList rowsRead(const QString& statement) const
    {
        // A new connection reads what is really in the file, independent of the rows the screen
        // holds. It must stay alive while the recordset is read, so it is declared first and
        // destroyed last.
        auto connection = m_catalogue->connect();
        Recordset rows;
        rows.open(statement, *connection);
        return rowsOf(rows);
    }
    // After an add or a delete the screen changes its rows in place and does not read them again.
    // This compares both lists, and the combo box filled from the second, with a fresh read of the
    // same statements.
    void checkRowsAsIfReadAgain()
    {
        const auto* books = w<DataControl>("adoBook");
        const auto* lookupRows = w<DataControl>("adoBookLkup");
        QCOMPARE(rowsOf(books->recordset()), rowsRead(books->recordSource()));
        QCOMPARE(rowsOf(lookupRows->recordset()), rowsRead(lookupRows->recordSource()));
        auto* lookup = w<DataCombo>("dboBookLkup");
        QCOMPARE(lookup->count(), lookupRows->recordset().recordCount());
        // The combo keeps texts of its own, so they are compared row by row with column 1, the
        // title. A row put into one and not the other would shift the picks.
        for (int row = 0; row < lookup->count(); ++row)
            QCOMPARE(lookup->itemText(row), lookupRows->recordset().valueAt(row, 1).toString());
    }

    // What a user or a test can see of a screen: each child's class, name, visibility, state
    // and text, each data control's rows and position, the status texts and the tab order.
    static QStringList describe(const frmBookMaintenance& screen)
    {
        QStringList seen;
        // The children come in the order of the object tree, and the lists are compared place by
        // place, so two screens must also have made their children in the same order.
        for (const QObject* child : screen.findChildren<QObject*>()) {
            QString line = QLatin1String(child->metaObject()->className()) + u' ' + child->objectName();
            if (const auto* control = qobject_cast<const DataControl*>(child)) {
                const Recordset& rows = control->recordset();
                // A control whose rows are not open is written as -1, which keeps it apart from
                // one that is open and empty.
                line += QStringLiteral(" rows %1 at %2")
                            .arg(rows.isOpen() ? rows.recordCount() : -1)
                            .arg(rows.isOpen() ? rows.absolutePosition() : -1);
            }
            const auto* widget = qobject_cast<const QWidget*>(child);
            if (!widget) {
                seen << line;
                continue;
            }
            // isHidden() is used because the screens compared are not shown: isVisible() would be
            // false for everything, while this still tells which children were hidden on purpose.
            line += QStringLiteral(" hidden %1 enabled %2 tip '%3'")
                        .arg(widget->isHidden())
                        .arg(widget->isEnabled())
                        .arg(widget->toolTip());
            // The clock's panels move with the time; the status texts are taken below.
            if (qobject_cast<const RecordKit::RecordStatusBar*>(widget->parentWidget()))
                continue;
            if (const auto* box = qobject_cast<const QLineEdit*>(widget))
                line += u' ' + box->text();
            else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
                line +=
                    u' ' + button->text() + (button->isChecked() ? QStringLiteral(" checked") : QString());
            else if (const auto* label = qobject_cast<const QLabel*>(widget))
                line += u' ' + label->text();
            else if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
                line += u' ' + text->toPlainText();
            else if (const auto* list = qobject_cast<const QComboBox*>(widget))
                line += QStringLiteral(" %1 of %2").arg(list->currentText()).arg(list->count());
            seen << line;
        }
        const auto* status = screen.findChild<RecordKit::RecordStatusBar*>(QStringLiteral("stbContents"));
        seen << status->panelText(1) << status->panelText(2);
        QString tabs;
        // The focus chain is a ring, so the walk ends when it comes back to the screen. Widgets
        // without a name add just a blank, which still marks their place.
        for (const QWidget* next = screen.nextInFocusChain(); next && next != &screen;
             next = next->nextInFocusChain())
            tabs += next->objectName() + u' ';
        seen << tabs;
        return seen;
    }

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }
    // Runs before each test and each data row. The prompts are off by default; a test about a
    // prompt switches its own on before opening the screen.
    void init()
    {
        Prompts::setAll(false);
        m_catalogue = std::make_unique<TempCatalogue>();
    }
    void cleanup()
    {
        // The window is missing when a test did not get as far as opening it or builds its screens
        // directly, as the comparison of the two ways of making a screen does.
        if (m_main) {
            // Whatever a test left pending is discarded on the way out.
            ModalAnswerer no(MsgBox::No);
            // The children are closed while the answerer is still there to say No to a question
            // about unsaved edits; left unanswered, the question would hold up the run.
            m_main->closeAllChildren();
            m_main.reset();
        }
        // Called whether or not there was a main window, since a test can open the catalogue by
        // itself. The temporary catalogue goes last, once the program has let go of it.
        CatalogueFile::close();
        m_catalogue.reset();
    }

    // ---- browsing ---------------------------------------------------------------------------

    void emptyCatalogueStartsAdding()
    {
        // Saved before opening, because on an empty catalogue the screen starts adding while it
        // loads, and the prompt comes up at that moment.
        Settings::save("frmBookMaintenance", "AddNewPrompt", "Y");
        ModalAnswerer ok(MsgBox::OK);
        openBooks();
        QCOMPARE(ok.titles(), QStringList{"Add New Book"});
        QCOMPARE(status(2), QString("Book 0 of 0"));
        QCOMPARE(enabledNavigation(), QString("----"));
        QVERIFY(!button("cmdDelete")->isEnabled());
        QVERIFY(!button("cmdAdd")->isEnabled());
        QVERIFY(button("cmdConfirmAdd")->isVisible());
        // The link grids and their buttons are hidden during an add: the new book has no number
        // yet that a link could use.
        QVERIFY(!w("dbgBookTopic")->isVisible());
        QVERIFY(!button("cmdAddAuthor")->isVisible());
        // Yellow marks the boxes that must be filled while adding; when browsing, the title box is
        // white again.
        QCOMPARE(RecordKit::backColour(w("txtDescription")), QColor(255, 255, 0));
        QCOMPARE(RecordKit::backColour(w("cboPublisher")), QColor(255, 255, 0));
        QCOMPARE(status(1), QString("Ready"));
    }

    // The screen an open makes ahead of its rows, once loaded, is the screen the constructor
    // makes.
    void screenMadeAheadOfItsRowsIsTheSame_data()
    {
        // The three rows cover the ways a screen can start: adding at once, browsing, and filtered
        // by the hit list.
        QTest::addColumn<int>("books");
        QTest::addColumn<bool>("hitList");
        QTest::newRow("no books") << 0 << false;
        QTest::newRow("three books") << 3 << false;
        QTest::newRow("the hit list") << 3 << true;
    }
    void screenMadeAheadOfItsRowsIsTheSame()
    {
        QFETCH(int, books);
        QFETCH(bool, hitList);
        if (books > 0)
            threeBooks();
        if (hitList)
            m_catalogue->exec("insert into tblCriteriaHits (BookID) values (?)", {m_emma});
        CatalogueFile::open(m_catalogue->path());
        // Each screen uses up the pending filter as it loads its rows, so the flag is set again
        // before the second one is made; otherwise that one would open unfiltered.
        CurrentCatalogue::instance().setFilterPending(hitList);
        const frmBookMaintenance direct;
        CurrentCatalogue::instance().setFilterPending(hitList);
        const std::unique_ptr<frmBookMaintenance> ahead = frmBookMaintenance::controlsOnly();
        // Until loadRows() the controls exist without data. This makes sure that the screen
        // compared below really took the two-step way.
        QVERIFY(!ahead->findChild<DataControl*>("adoBook")->isOpen());
        ahead->loadRows();
        QVERIFY(!CurrentCatalogue::instance().filterPending());
        QCOMPARE(ahead->isFiltered(), hitList);
        // Compares everything the description lists, tab order included, so a step done in only
        // one of the two ways shows up as a differing line.
        QCOMPARE(describe(*ahead), describe(direct));
    }

    void navigationFollowsPosition()
    {
        threeBooks();
        openBooks();
        QCOMPARE(status(2), QString("Book 1 of 3"));
        QCOMPARE(title(), QString("Emma"));
        // At the first book there is nothing before it, so First and Previous are off.
        QCOMPARE(enabledNavigation(), QString("--NL"));
        click("cmdNext");
        QCOMPARE(status(2), QString("Book 2 of 3"));
        QCOMPARE(enabledNavigation(), QString("FPNL"));
        QCOMPARE(w<DataCombo>("dboBookLkup")->text(), QString("Middlemarch"));
        click("cmdLast");
        QCOMPARE(title(), QString("Persuasion"));
        QCOMPARE(enabledNavigation(), QString("FP--"));
        click("cmdFirst");
        QCOMPARE(title(), QString("Emma"));
        QVERIFY(!button("cmdConfirmAdd")->isVisible());
        QCOMPARE(RecordKit::backColour(w("txtDescription")), QColor(255, 255, 255));
    }

    // A stored text longer than its box's typing limit (a converted memo) is shown whole and
    // saved unchanged; the limit only stops typing past it.
    void longStoredTextsStayWhole()
    {
        threeBooks();
        // Six characters and 694 more make 700, well past the box's limit. The title still begins
        // with "Emma", which keeps it the first book.
        const QString longTitle = QStringLiteral("Emma, ") + QString(694, u't');
        const QString longNotes = QString(700, u'n');
        m_catalogue->exec("update tblBook set BookDescription = ?, BookNotes = ? where BookID = ?",
                          {longTitle, longNotes, m_emma});
        openBooks();
        auto* notes = w<QPlainTextEdit>("Text3");
        QCOMPARE(title(), longTitle);
        QCOMPARE(notes->toPlainText(), longNotes);

        // Another field changed and saved: both texts stay whole.
        line("txtPrice")->selectAll();
        // A change in an unrelated field makes moving on write the book, which is when a text cut
        // to the box's limit would reach the catalogue.
        type(line("txtPrice"), "9");
        click("cmdNext");
        QCOMPARE(status(2), QString("Book 2 of 3"));
        // A column name cannot be a bound value, so it is put into the statement as text, while
        // the book's number is bound.
        const auto stored = [&](const char* column) {
            return m_catalogue
                ->scalar(QStringLiteral("select %1 from tblBook where BookID = ?").arg(column), {m_emma})
                .toString();
        };
        QCOMPARE(stored("BookPrice").toDouble(), 9.0);
        QCOMPARE(stored("BookDescription"), longTitle);
        QCOMPARE(stored("BookNotes"), longNotes);

        // Typing past the limit is refused; shortening it is the user's change and is kept.
        click("cmdFirst");
        focusOn(notes);
        notes->moveCursor(QTextCursor::End);
        QTest::keyClicks(notes, "xyz");
        // At 700 characters the notes are already over the limit, so the three keys are refused
        // and nothing of the old text is cut off.
        QCOMPARE(notes->toPlainText(), longNotes);
        QTest::keyClick(notes, Qt::Key_Backspace);
        click("cmdNext");
        // The 699 characters left are still more than the limit, and are stored as they are: the
        // limit stops typing but does not shorten what is saved.
        QCOMPARE(stored("BookNotes"), QString(699, u'n'));

        // On a short text the typing limit holds as before.
        focusOn(notes);
        notes->moveCursor(QTextCursor::End);
        // Middlemarch is current now and its notes start empty, so of 300 keys the first 255 are
        // taken.
        QTest::keyClicks(notes, QString(300, u'a'));
        QCOMPARE(notes->toPlainText().size(), 255);
    }

    // Numbers as large as the field holds are shown as stored and kept when the book is saved.
    void largestNumbersShowAndStayAsStored()
    {
        threeBooks();
        // 9223372036854775807 has more digits than a double can hold exactly, so a detour through
        // floating point on the way in or out would change it and fail the test.
        const qlonglong largest = std::numeric_limits<qlonglong>::max();
        m_catalogue->exec("update tblBook set BookPagesText = ?, BookWhenPublished = ? where BookID = ?",
                          {largest, largest, m_emma});
        openBooks();
        QCOMPARE(title(), QString("Emma"));
        QCOMPARE(line("txtPages")->text(), QString::number(largest));
        QCOMPARE(line("txtWhenPublished")->text(), QString::number(largest));
        line("txtPrice")->selectAll();
        // The price is edited so that the book is really saved; moving on without a change would
        // prove nothing about the large numbers.
        type(line("txtPrice"), "9");
        click("cmdNext");
        QCOMPARE(status(2), QString("Book 2 of 3"));
        QCOMPARE(
            m_catalogue->scalar("select BookPagesText from tblBook where BookID = ?", {m_emma}).toLongLong(),
            largest);
        QCOMPARE(m_catalogue->scalar("select BookWhenPublished from tblBook where BookID = ?", {m_emma})
                     .toLongLong(),
                 largest);
    }

    void oneBookDisablesNavigation()
    {
        m_catalogue->addBook("Emma");
        openBooks();
        QCOMPARE(status(2), QString("Book 1 of 1"));
        // With one book there is nowhere to go in either direction, so the four buttons are off,
        // while Delete stays on.
        QCOMPARE(enabledNavigation(), QString("----"));
        QVERIFY(button("cmdDelete")->isEnabled());
    }

    void fieldsShowFormats()
    {
        threeBooks();
        // Zero pages and twelve maps are set to show the difference below: a 0 is shown as an
        // empty box, another number as it is.
        m_catalogue->exec(
            "update tblBook set BookPagesText = 0, BookMaps = 12, BookSellPrice = 7 where BookID = ?",
            {m_emma});
        openBooks();
        QCOMPARE(line("txtBookID")->text(), QString::number(m_emma));
        // Money is shown with the pound sign, a comma for thousands and two decimals, so the
        // stored 1234.5 reads £1,234.50.
        QCOMPARE(line("txtPrice")->text(), QString("£1,234.50"));
        QCOMPARE(line("txtSell")->text(), QString("£7.00"));
        QCOMPARE(line("txtPages")->text(), QString());
        QCOMPARE(line("txtMaps")->text(), QString("12"));
        QCOMPARE(line("txtWhenPublished")->text(), QString("1816"));
        QCOMPARE(line("txtPlans")->text(), QString());
        QCOMPARE(w<DataCombo>("cboPublisher")->text(), QString("UnKnown"));
        QVERIFY(line("txtBookID")->isReadOnly());
    }

    void keysAndLeavingYearBoxes()
    {
        threeBooks();
        openBooks();
        click("cmdNext"); // Middlemarch: no year
        // The letter is dropped as it is typed, leaving 12, so no message is needed.
        type(line("txtPlans"), "1a2");
        QCOMPARE(line("txtPlans")->text(), QString("12"));
        line("txtSell")->clear();
        type(line("txtSell"), "x.5");
        // The test looks at the end of the text and at the absence of the letter, and leaves open
        // how the rest of the amount is shown.
        QVERIFY(line("txtSell")->text().endsWith(".5"));
        QVERIFY(!line("txtSell")->text().contains('x'));
        // The lookup list takes no typing; Tab still moves on.
        auto* lookup = w<DataCombo>("dboBookLkup");
        focusOn(lookup);
        QTest::keyClicks(lookup, "P");
        QTest::keyClick(lookup, Qt::Key_Down);
        // Neither the letter nor the Down key has moved the list, so a stray key cannot change the
        // current book.
        QCOMPARE(lookup->text(), QString("Middlemarch"));
        QTest::keyClick(lookup, Qt::Key_Tab);
        QVERIFY(!lookup->hasFocus());
        // Leaving the published year empty puts 0 there; the purchase year stays empty.
        focusOn(line("txtWhenPublished"));
        // Moving the focus on is what triggers the rule for the box just left. Each check below
        // therefore comes after a further move.
        focusOn(line("txtWhenPurchased"));
        QCOMPARE(line("txtWhenPublished")->text(), QString("0"));
        focusOn(line("txtWhenSold"));
        QCOMPARE(line("txtWhenPurchased")->text(), QString());
    }

    void lookupPickShowsBookAndLinks()
    {
        threeBooks();
        const int austen = m_catalogue->addAuthor("Jane", "Austen");
        // Only Persuasion gets an author, so an empty grid for Emma and one row after the pick
        // show that the grid follows the book.
        m_catalogue->exec("insert into tblBookAuthor (BookID, AuthorID) values (?, ?)",
                          {m_persuasion, austen});
        openBooks();
        QCOMPARE(w<DataGrid>("dbgBookAuthor")->model()->rowCount(), 0);
        pickTitle("Persuasion");
        QCOMPARE(title(), QString("Persuasion"));
        QCOMPARE(status(2), QString("Book 3 of 3"));
        QCOMPARE(w<DataGrid>("dbgBookAuthor")->model()->rowCount(), 1);
        QCOMPARE(w<DataGrid>("dbgBookAuthor")->columnValue(2).toString(), QString("Austen"));
        QCOMPARE(enabledNavigation(), QString("FP--"));
    }

    // A pick of any row of the list shows that very book, also where titles repeat, after an
    // add and after an edit; the list's text is then the first row of that title.
    void pickShowsThePickedRow_data()
    {
        QTest::addColumn<QString>("before"); // "", "add" or "edit"
        for (const char* before : {"", "add", "edit"}) {
            for (const char* place : {"first", "middle", "last"})
                QTest::addRow("%s%s%s", place, *before ? " after an " : "", before) << QString(before);
        }
    }
    void pickShowsThePickedRow()
    {
        QFETCH(QString, before);
        // Four of the titles differ at most in case, so the list has a run of equal ones, and a
        // search by title alone would land on the wrong book for some picks.
        for (const char* name : {"emma", "Bleak House", "Emma", "EMMA", "Zuleika", "Emma", "\u00c9mile"})
            m_catalogue->addBook(name);
        openBooks();
        if (before == "add") {
            click("cmdAdd");
            fillNewBook("Emma");
            ModalAnswerer ok(MsgBox::OK);
            click("cmdConfirmAdd");
        } else if (before == "edit") {
            // Still in its old place in the rows and the list, written to the catalogue.
            pickTitle("Zuleika");
            focusOn(w("txtDescription"));
            w<QPlainTextEdit>("txtDescription")->moveCursor(QTextCursor::Start);
            QTest::keyClicks(w("txtDescription"), "A ");
            click("cmdFirst");
        }
        auto* lookup = w<DataCombo>("dboBookLkup");
        const Recordset& lookupRows = w<DataControl>("adoBookLkup")->recordset();
        const int rows = lookup->count();
        // With seven books these are rows 0, 3 and 6; after the add there are eight, giving 0, 4
        // and 7.
        for (const int row : {0, rows / 2, rows - 1}) {
            click("cmdFirst");
            lookup->setCurrentIndex(row);
            emit lookup->activated(row);
            // Column 0 of the lookup rows is the book's number. It is compared instead of the
            // title, which cannot tell the repeated ones apart.
            QCOMPARE(line("txtBookID")->text(), lookupRows.valueAt(row, 0).toString());
            const Recordset& books = w<DataControl>("adoBook")->recordset();
            QCOMPARE(status(2),
                     QString("Book %1 of %2").arg(books.absolutePosition()).arg(books.recordCount()));
            QCOMPARE(lookup->text(), title());
            // MatchFixedString ignores case here, so the expected row is the first of the equal
            // titles, which need not be the row that was picked.
            QCOMPARE(lookup->currentIndex(), lookup->findText(title(), Qt::MatchFixedString));
        }
    }

    void singleInstance()
    {
        m_catalogue->addBook("Emma");
        openBooks();
        // The menu entry is off while the screen is open, which keeps a second one from being
        // opened; closing the screen turns it on again.
        QVERIFY(!m_main->menuEntry("mnuBooks")->isEnabled());
        ModalAnswerer no(MsgBox::No);
        m_books->close();
        // A closed window is deleted through the event loop, not during close(), so the test has
        // to wait for the pointer to turn null.
        QTRY_VERIFY(!m_books);
        QVERIFY(m_main->menuEntry("mnuBooks")->isEnabled());
        // Esc presses Exit.
        m_main->showScreen("frmBookMaintenance");
        m_books = qobject_cast<frmBookMaintenance*>(m_main->screen("frmBookMaintenance"));
        focusOn(line("txtPlans"));
        QTest::keyClick(line("txtPlans"), Qt::Key_Escape);
        QTRY_VERIFY(!m_books);
    }

    // ---- adding -----------------------------------------------------------------------------

    void confirmChecksMandatoryFieldsInOrder()
    {
        threeBooks();
        openBooks();
        click("cmdAdd");
        // The focus is moved after the click has been handled, so it is waited for.
        QTRY_VERIFY(focused(w("txtDescription")));
        QCOMPARE(title(), QString());
        // An add starts from cleared fields; the current book's values must not be carried into
        // the new one.
        QVERIFY(!w<QCheckBox>("chkFirstEdition")->isChecked());
        QCOMPARE(enabledNavigation(), QString("----"));
        QVERIFY(!button("cmdAdd")->isEnabled() && !button("cmdDelete")->isEnabled());
        QVERIFY(!w("dbgBookAuthor")->isVisible() && !button("cmdDeleteTopic")->isVisible());
        {
            ModalAnswerer ok(MsgBox::OK);
            click("cmdConfirmAdd");
            // The fields are checked one at a time, and the first one missing gives the message
            // and the focus: the title before the price.
            QCOMPARE(ok.texts(), QStringList{"Please enter a book title"});
            QCOMPARE(ok.titles(), QStringList{"Adding new book"});
        }
        QTRY_VERIFY(focused(w("txtDescription")));
        type(w("txtDescription"), "  ");
        {
            // Blanks are a title; the price is next.
            ModalAnswerer ok(MsgBox::OK);
            button("cmdConfirmAdd")->click();
            QCOMPARE(ok.texts(), QStringList{"Please enter a book price"});
        }
        QTRY_VERIFY(focused(line("txtPrice")));
        // A refused confirmation writes nothing, and the screen stays in the add so that the user
        // can complete it.
        QCOMPARE(count("select count(*) from tblBook"), 3);
        QVERIFY(button("cmdConfirmAdd")->isVisible());
    }

    void reactivationWhileAddingKeepsNavigationAndLookupOff()
    {
        threeBooks();
        openBooks();
        click("cmdAdd");
        // Stands for the window being brought forward again during an add. The refresh this causes
        // must not turn on controls that would lead away from the unfinished book.
        m_books->notifyActivated();
        QCOMPARE(enabledNavigation(), QString("----"));
        QVERIFY(!w("dboBookLkup")->isEnabled());
        click("cmdCancelAdd");
        QVERIFY(w("dboBookLkup")->isEnabled());
    }

    void confirmAddSavesAndShowsNewBook()
    {
        threeBooks();
        openBooks();
        // The add starts from Middlemarch, so ending on the new book cannot be mistaken for
        // staying where the screen was.
        click("cmdNext");
        click("cmdAdd");
        fillNewBook("Kim");
        w<QCheckBox>("chkBibliography")->click();
        ModalAnswerer ok(MsgBox::OK);
        click("cmdConfirmAdd");
        QCOMPARE(ok.texts(), QStringList{"New Book Sucessfully added, now allocate topic(s) and author(s)"});
        QCOMPARE(ok.titles(), QStringList{"Add New Book"});
        const int id =
            m_catalogue->scalar("select BookID from tblBook where BookDescription = 'Kim'").toInt();
        QVERIFY(id > 0);
        QCOMPARE(m_catalogue->scalar("select BookPrice from tblBook where BookID = ?", {id}).toDouble(),
                 12.5);
        QCOMPARE(m_catalogue->scalar("select BookPagesText from tblBook where BookID = ?", {id}).toInt(),
                 320);
        // Packs two flags into one number: 1 means the bibliography is ticked and the first
        // edition is not. A first edition alone would give 2, both would give 3.
        QCOMPARE(
            m_catalogue->scalar("select BookBibliography + 2 * Book1stEd from tblBook where BookID = ?", {id})
                .toInt(),
            1);
        QCOMPARE(m_books->newRowKey(), id);
        QCOMPARE(line("txtBookID")->text(), QString::number(id));
        // "Kim" sorts between Emma and Middlemarch, so the new book is the second of four, in the
        // rows and in the lookup list alike.
        QCOMPARE(status(2), QString("Book 2 of 4"));
        QVERIFY(w("dbgBookAuthor")->isVisible());
        QCOMPARE(w<DataGrid>("dbgBookTopic")->model()->rowCount(), 0);
        QVERIFY(button("cmdAdd")->isEnabled() && button("cmdDelete")->isEnabled());
        auto* lookup = w<DataCombo>("dboBookLkup");
        QCOMPARE(lookup->count(), 4);
        QCOMPARE(lookup->itemText(1), QString("Kim"));
    }

    void cancelAddReturnsToBook()
    {
        threeBooks();
        openBooks();
        click("cmdLast");
        click("cmdAdd");
        type(w("txtDescription"), "Draft");
        // The draft has a title but no price. No ModalAnswerer is set up here, as no message is
        // expected.
        click("cmdCancelAdd"); // causes no validation
        // Cancelling goes back to the book that was current before the add, not to the first one.
        QCOMPARE(title(), QString("Persuasion"));
        QCOMPARE(status(2), QString("Book 3 of 3"));
        QCOMPARE(enabledNavigation(), QString("FP--"));
        QCOMPARE(count("select count(*) from tblBook"), 3);
        QVERIFY(!button("cmdCancelAdd")->isVisible());
    }

    // On an empty catalogue there is no book to go back to: Cancel Add leaves the screen,
    // where adding again at once would leave the user no way out but Exit and No.
    void cancelOnEmptyCatalogueLeavesTheScreen()
    {
        Settings::save("frmBookMaintenance", "AddNewPrompt", "Y");
        {
            ModalAnswerer ok(MsgBox::OK);
            openBooks();
        }
        // The answerer is there in case a question does come up; its count of 0 is the actual
        // check that none did.
        ModalAnswerer asked(MsgBox::Cancel);
        click("cmdCancelAdd");
        QCOMPARE(asked.count(), 0);
        QTRY_VERIFY(!m_main->screen("frmBookMaintenance"));
        QVERIFY(m_main->menuEntry("mnuBooks")->isEnabled());
        QCOMPARE(count("select count(*) from tblBook"), 0);
    }

    void addPromptSwitchedOffForThisScreenOnly()
    {
        threeBooks();
        Settings::save("frmBookMaintenance", "AddNewPrompt", "Y");
        // A second screen's prompt is switched on as well, to show further down that the tick in
        // this dialog leaves it alone.
        Settings::save("frmAuthor", "AddNewPrompt", "Y");
        openBooks();
        {
            // This prompt is a dialog with a tick box of its own, so the answer is given by
            // pressing its controls by name.
            ModalAnswerer tickAndOk([](QWidget* dialog) {
                dialog->findChild<QCheckBox*>("chkShowAgain")->click();
                dialog->findChild<QPushButton*>("OKButton")->click();
            });
            click("cmdAdd");
        }
        QVERIFY(button("cmdConfirmAdd")->isVisible());
        // The menu's On entry stands for the prompts as a whole, so one that is switched off is
        // enough to untick it.
        QVERIFY(!m_main->menuEntry("mnuOn")->isChecked());
        click("cmdCancelAdd");
        click("cmdAdd"); // no prompt any more
        QVERIFY(button("cmdConfirmAdd")->isVisible());
        // The choice is kept for the screen and the action together, which is why the same
        // question about frmAuthor still gets yes.
        QVERIFY(!PromptWanted("frmBookMaintenance", "Add"));
        QVERIFY(PromptWanted("frmAuthor", "Add"));
        // The menu brings every prompt back.
        m_main->menuEntry("mnuOn")->trigger();
        QVERIFY(PromptWanted("frmBookMaintenance", "Add"));
        QVERIFY(m_main->menuEntry("mnuOn")->isChecked());
    }

    // ---- causes validation through the screen's buttons --------------------------------------

    void emptyFieldStopsNavigationButNotExit()
    {
        threeBooks();
        openBooks();
        auto* titleBox = w<QPlainTextEdit>("txtDescription");
        focusOn(titleBox);
        titleBox->selectAll();
        // The title is emptied with real keys, as a user would do it, so the screen counts it as
        // an edit.
        QTest::keyClick(titleBox, Qt::Key_Delete);
        {
            ModalAnswerer ok(MsgBox::OK);
            click("cmdNext");
            QCOMPARE(ok.texts(), QStringList{"Please enter a book title"});
        }
        // A refused move leaves the position alone and puts the focus back into the box that has
        // to be filled.
        QCOMPARE(status(2), QString("Book 1 of 3"));
        QTRY_VERIFY(focused(titleBox));
        {
            ModalAnswerer ok(MsgBox::OK);
            ensureActive();
            QTest::keyClick(titleBox, Qt::Key_Tab);
            // Tab runs the same check as the button. A count of exactly one also shows that
            // returning the focus does not set off a second message.
            QCOMPARE(ok.count(), 1);
        }
        QTRY_VERIFY(focused(titleBox));
        // Exit does not validate: it asks about the edit instead; No discards it.
        ModalAnswerer no(MsgBox::No);
        click("cmdExit");
        QCOMPARE(no.titles(), QStringList{"Confirm Exit"});
        QTRY_VERIFY(!m_books);
        // The emptied title was only in the box; answering No leaves the stored one as it was.
        QCOMPARE(
            m_catalogue->scalar("select BookDescription from tblBook where BookID = ?", {m_emma}).toString(),
            QString("Emma"));
    }

    // ---- the further details ------------------------------------------------------------------

    // The original controls keep their tab order; the further details follow the last of them.
    void furtherDetailsComeAfterTheOriginalTabOrder()
    {
        threeBooks();
        openBooks();
        QStringList order;
        QWidget* start = w("txtDescription");
        QWidget* next = start;
        // Walks the ring of focus widgets once, starting at the title. Just those a user can reach
        // with Tab are listed, and the walk also ends at sixty names should it not come round.
        do {
            if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(m_books) &&
                m_books->isAncestorOf(next) && !next->objectName().isEmpty())
                order << next->objectName();
            next = next->nextInFocusChain();
        } while (next != start && order.size() < 60);
        // The order of these names is the contract: the first 34 end with Exit, and the further
        // details start with txtISBN.
        const QStringList expected{
            "txtDescription",   "cboCondition",     "cboPublisher",    "txtPrice",        "cboCover",
            "txtIntroduction",  "txtPages",         "chkBibliography", "chkFirstEdition", "Text3",
            "txtSell",          "txtIllustrations", "txtPlans",        "txtMaps",         "txtWhenPublished",
            "txtWhenPurchased", "txtWhenSold",      "chkIllustrated",  "dboBookLkup",     "dbgBookAuthor",
            "cmdAddAuthor",     "cmdDeleteAuthor",  "dbgBookTopic",    "cmdAddTopic",     "cmdDeleteTopic",
            "cmdFirst",         "cmdPrevious",      "cmdNext",         "cmdLast",         "cmdAdd",
            "cmdDelete",        "cmdPrintLabel",    "cmdHelp",         "cmdExit",         "txtISBN",
            "txtSeries",        "txtSeriesNumber",  "txtEdition",      "txtLocation",     "chkSigned",
            "txtAcquiredFrom"};
        // Only the first 41 names are compared, so controls that come after the last of these do
        // not disturb the test.
        QCOMPARE(order.mid(0, expected.size()), expected);
    }

    // An ISBN with a wrong check digit stops the move with a message and is never stored; a
    // right one, typed with hyphens, is kept as its digits and shown grouped.
    void isbnIsCheckedAndKeptAsItsDigits()
    {
        threeBooks();
        openBooks();
        QLineEdit* isbn = line("txtISBN");
        // The weighted sum of the first nine digits is 130, which leaves 9 when divided by 11, so
        // the right check digit is 2, not 3.
        type(isbn, "0-306-40615-3");
        {
            ModalAnswerer ok(MsgBox::OK);
            click("cmdNext");
            QVERIFY2(ok.text().contains("wrong check digit"), qPrintable(ok.text()));
        }
        QCOMPARE(status(2), QString("Book 1 of 3"));
        QTRY_VERIFY(focused(isbn));
        isbn->selectAll();
        QTest::keyClicks(isbn, "978-0-306-40615-7");
        click("cmdNext");
        QCOMPARE(status(2), QString("Book 2 of 3"));
        // The hyphens are taken out before saving, so the same book is found however its number
        // was typed.
        QCOMPARE(m_catalogue->scalar("select BookISBN from tblBook where BookID = ?", {m_emma}).toString(),
                 QString("9780306406157"));
        click("cmdPrevious");
        QCOMPARE(isbn->text(), QString("978-0-306-40615-7"));
        // An ISBN-10 stays one, grouped as an ISBN-10.
        isbn->selectAll();
        QTest::keyClicks(isbn, "0306406152");
        click("cmdNext");
        // The ten digits are not turned into the thirteen-digit form, although both name the same
        // book here.
        QCOMPARE(m_catalogue->scalar("select BookISBN from tblBook where BookID = ?", {m_emma}).toString(),
                 QString("0306406152"));
        click("cmdPrevious");
        QCOMPARE(isbn->text(), QString("0-306-40615-2"));
    }

    // A barcode scanner types the EAN-13 and Enter: the number is taken and the focus moves on;
    // a misread number is shown at once.
    void barcodeScannerFillsTheIsbn()
    {
        threeBooks();
        openBooks();
        QLineEdit* isbn = line("txtISBN");
        // The right last digit is 7: the other twelve give a weighted sum of 93, and 7 brings it
        // to 100. The 8 stands for a misread code.
        type(isbn, "9780306406158");
        {
            ModalAnswerer ok(MsgBox::OK);
            // Enter checks the number at once, without the book being left, so a bad scan is
            // noticed while the book is still in hand.
            QTest::keyClick(isbn, Qt::Key_Return);
            QCOMPARE(ok.count(), 1);
        }
        QTRY_VERIFY(focused(isbn));
        isbn->selectAll();
        QTest::keyClicks(isbn, "9780306406157");
        QTest::keyClick(isbn, Qt::Key_Return);
        // After a good number the focus goes to the next box in the tab order, ready for more
        // typing.
        QTRY_VERIFY(focused(line("txtSeries")));
        click("cmdNext");
        QCOMPARE(m_catalogue->scalar("select BookISBN from tblBook where BookID = ?", {m_emma}).toString(),
                 QString("9780306406157"));
    }

    // The further details show the current book's and are saved with it.
    void furtherDetailsAreShownAndSaved()
    {
        threeBooks();
        // The values are stored before the screen opens and belong to the second book, so the Next
        // below has to fetch them.
        m_catalogue->exec("update tblBook set BookSeries = 'Penguin English Library', BookSeriesNumber = 7,"
                          " BookSigned = 1 where BookID = ?",
                          {m_middlemarch});
        openBooks();
        click("cmdNext");
        QCOMPARE(line("txtSeries")->text(), QString("Penguin English Library"));
        QCOMPARE(line("txtSeriesNumber")->text(), QString("7"));
        QVERIFY(w<QCheckBox>("chkSigned")->isChecked());
        type(line("txtEdition"), "First edition, third printing");
        type(line("txtAcquiredFrom"), "Blackwell's");
        QLineEdit* number = line("txtSeriesNumber");
        focusOn(number);
        number->selectAll();
        QTest::keyClicks(number, "8x");
        auto* signedBox = w<QCheckBox>("chkSigned");
        // The click is aimed at the left end, where the tick box itself is; the widget can be
        // wider than its text, and its middle might miss.
        QTest::mouseClick(signedBox, Qt::LeftButton, {}, QPoint(6, signedBox->height() / 2));
        click("cmdNext");
        QSqlQuery saved =
            m_catalogue->connect()->select("select BookEdition, BookAcquiredFrom, BookSeriesNumber, "
                                           "BookSigned from tblBook where BookID = ?",
                                           {m_middlemarch});
        // A query stands before its first row at the start, so next() has to succeed before a
        // value can be read.
        QVERIFY(saved.next());
        QCOMPARE(saved.value(0).toString(), QString("First edition, third printing"));
        QCOMPARE(saved.value(1).toString(), QString("Blackwell's"));
        QCOMPARE(saved.value(2).toInt(), 8); // the letter was not taken
        QCOMPARE(saved.value(3).toInt(), 0);
    }

    // The location box offers the places other books stand in, as the user types.
    void locationOffersThoseOfOtherBooks()
    {
        threeBooks();
        m_catalogue->exec("update tblBook set BookLocation = 'Study, shelf 2' where BookID = ?",
                          {m_middlemarch});
        m_catalogue->exec("update tblBook set BookLocation = 'Attic, box 4' where BookID = ?",
                          {m_persuasion});
        openBooks();
        QLineEdit* location = line("txtLocation");
        focusOn(location);
        QVERIFY(location->completer());
        // The list of places is waited for, and 2 is the number of books given a location above.
        QTRY_COMPARE(location->completer()->model()->rowCount(), 2);
        QTest::keyClicks(location, "shelf");
        // "shelf" stands in the middle of "Study, shelf 2", so the completer has to match any part
        // of a place, not just its beginning.
        QCOMPARE(location->completer()->completionCount(), 1);
        QCOMPARE(location->completer()->currentCompletion(), QString("Study, shelf 2"));
    }

    // A field of one's own, added in Book Fields, is on the book screen, in the search and the
    // listing at once; renamed it shows its new name; removed with its values, after a copy.
    void bookFieldsOfOnesOwnFollowWithoutRestart()
    {
        threeBooks();
        openBooks();
        ChildWindow* fields = m_main->showScreen("frmBookFields");
        QVERIFY(fields);
        TestSupport::requiredChild<QLineEdit>(fields, "txtFieldName")->setText("Binder");
        QTest::mouseClick(TestSupport::requiredChild<QPushButton>(fields, "cmdAddField"), Qt::LeftButton);
        // The book screen was open before the field was added, so finding this box shows that the
        // screen rebuilt itself. The first field of one's own uses the column BookOwn1, and the
        // control's name ends in the same "Own1".
        QLineEdit* binder = line("txtOwn1");
        type(binder, "Zaehnsdorf");
        click("cmdNext");
        QCOMPARE(m_catalogue->scalar("select BookOwn1 from tblBook where BookID = ?", {m_emma}).toString(),
                 QString("Zaehnsdorf"));
        click("cmdPrevious");
        QCOMPARE(line("txtOwn1")->text(), QString("Zaehnsdorf"));

        auto* search = m_main->showScreen("frmSearch");
        QVERIFY(search);
        QCOMPARE(TestSupport::requiredChild<QCheckBox>(search, "chkOwn1")->text(), QString("By Binder"));
        auto* listing = qobject_cast<frmBookListing*>(m_main->showScreen("frmBookListing"));
        QVERIFY(listing);
        // The listing does not show a new column by itself; it is added to the seven already shown
        // and so becomes column 7, counting from 0.
        listing->showColumns(listing->shownColumns() + QStringList{"BookOwn1"});
        auto* list = TestSupport::requiredChild<QTreeView>(listing, "lstBookList");
        QCOMPARE(list->model()->headerData(7, Qt::Horizontal).toString(), QString("Binder"));

        // Renamed: every screen shows the new name.
        m_main->showScreen("frmBookFields");
        auto* name = TestSupport::requiredChild<QLineEdit>(fields, "txtFieldName");
        name->setText("Bound by");
        QTest::mouseClick(TestSupport::requiredChild<QPushButton>(fields, "cmdRenameField"), Qt::LeftButton);
        // The objects found before the renaming are still used for the list, and the stored value
        // below is unchanged: a new name touches the label, not the column.
        QCOMPARE(TestSupport::requiredChild<QCheckBox>(search, "chkOwn1")->text(), QString("By Bound by"));
        QCOMPARE(list->model()->headerData(7, Qt::Horizontal).toString(), QString("Bound by"));
        QCOMPARE(line("txtOwn1")->text(), QString("Zaehnsdorf"));

        // Removed: the user is told how many books lose a value, and a copy is made first.
        {
            ModalAnswerer yes(MsgBox::Yes);
            QTest::mouseClick(TestSupport::requiredChild<QPushButton>(fields, "cmdRemoveField"),
                              Qt::LeftButton);
            QCOMPARE(yes.count(), 1);
            // The question tells how many books would lose a value. Emma is the one book with
            // something in the field, hence the 1.
            QVERIFY2(yes.text().startsWith("1 book holds a value in the field Bound by"),
                     qPrintable(yes.text()));
        }
        QVERIFY(!m_books->findChild<QLineEdit*>("txtOwn1"));
        QVERIFY(!search->findChild<QCheckBox*>("chkOwn1"));
        QCOMPARE(list->model()->columnCount(), 7);
        // Asks SQLite for the table's columns: the column itself must be gone, not just the
        // controls that showed it.
        QCOMPARE(
            m_catalogue->scalar("select count(*) from pragma_table_info('tblBook') where name = 'BookOwn1'")
                .toInt(),
            0);
        // The copy lies in the Backups folder beside the catalogue, and its name ends in the
        // reason it was made. Exactly one must be there for one removal.
        const QStringList copies = QDir(QDir(m_catalogue->folder()).filePath("Backups"))
                                       .entryList({"*fieldremoval.mdb"}, QDir::Files);
        QCOMPARE(copies.size(), 1);
    }

    // Moved up in Book Fields, a field comes before the other on the book screen and in the
    // search, in their places and their tab order, at once.
    void bookFieldsMovedFollowAtOnce()
    {
        threeBooks();
        openBooks();
        ChildWindow* fields = m_main->showScreen("frmBookFields");
        QVERIFY(fields);
        auto* name = TestSupport::requiredChild<QLineEdit>(fields, "txtFieldName");
        auto* kind = TestSupport::requiredChild<QComboBox>(fields, "cboFieldKind");
        auto* add = TestSupport::requiredChild<QPushButton>(fields, "cmdAddField");
        name->setText("Binder");
        QTest::mouseClick(add, Qt::LeftButton);
        name->setText("Inscribed");
        // The kind is chosen by the value stored with the entry, not by its text or place, so the
        // wording of the list can change.
        kind->setCurrentIndex(kind->findData(int(BookFields::Kind::Flag)));
        QTest::mouseClick(add, Qt::LeftButton);
        auto* search = m_main->showScreen("frmSearch");
        QVERIFY(search);
        const auto comesBefore = [](QWidget* first, QWidget* second) {
            for (QWidget* next = first->nextInFocusChain(); next != first; next = next->nextInFocusChain()) {
                if (next == second)
                    return true;
            }
            return false;
        };
        // Lists the controls of the user's own fields in the order the group holds them, told from
        // the built-in ones by "Own" in their names.
        const auto ownControls = [this] {
            QStringList names;
            for (QWidget* control : w<BookFieldsGroup>("grpBookDetails")->controls()) {
                if (control->objectName().contains("Own"))
                    names << control->objectName();
            }
            return names;
        };
        QCOMPARE(ownControls(), (QStringList{"txtOwn1", "chkOwn2"}));

        m_main->showScreen("frmBookFields");
        // Row 1 is "Inscribed", the second field added; moving it up should put it in row 0.
        TestSupport::requiredChild<QListWidget>(fields, "lstFields")->setCurrentRow(1);
        QTest::mouseClick(TestSupport::requiredChild<QPushButton>(fields, "cmdFieldUp"), Qt::LeftButton);
        QCOMPARE(TestSupport::requiredChild<QListWidget>(fields, "lstFields")->item(0)->text(),
                 QString("Inscribed (Yes/No)"));
        // The number in a control's name belongs to the field's column, not to its place, so
        // chkOwn2 keeps its name when it comes first.
        QCOMPARE(ownControls(), (QStringList{"chkOwn2", "txtOwn1"}));
        QVERIFY(comesBefore(w<QCheckBox>("chkOwn2"), line("txtOwn1")));
        auto* inscribed = TestSupport::requiredChild<QCheckBox>(search, "chkOwn2");
        auto* binder = TestSupport::requiredChild<QCheckBox>(search, "chkOwn1");
        // The new place is waited for because a layout moves its widgets when events are next
        // handled, not when the order is changed.
        QTRY_VERIFY(inscribed->y() < binder->y());
        QVERIFY(comesBefore(inscribed, binder));
        QVERIFY(comesBefore(binder, TestSupport::requiredChild<QPushButton>(search, "cmdSearch")));
    }

    // A field's kind is chosen when it is added: for the chosen field the kind box shows its
    // kind and cannot be changed; a name of a new field frees it for Add, and Rename, which
    // keeps the kind, is not offered while another kind is shown.
    void bookFieldKindIsChosenOnlyForANewField()
    {
        threeBooks();
        {
            // The field is added straight to the catalogue before the screen opens, and the block
            // closes this connection first.
            auto connection = m_catalogue->connect();
            OwnFields::add(*connection, "Binder", BookFields::Kind::Text);
        }
        openBooks();
        ChildWindow* fields = m_main->showScreen("frmBookFields");
        QVERIFY(fields);
        auto* name = TestSupport::requiredChild<QLineEdit>(fields, "txtFieldName");
        auto* kind = TestSupport::requiredChild<QComboBox>(fields, "cboFieldKind");
        auto* rename = TestSupport::requiredChild<QPushButton>(fields, "cmdRenameField");
        auto* add = TestSupport::requiredChild<QPushButton>(fields, "cmdAddField");
        // Reads the kind from the entry's data. The lambda holds just the pointer, so each call
        // gives what the box shows at that moment.
        const auto shownKind = [kind] { return BookFields::Kind(kind->currentData().toInt()); };
        // The window opens with its first field chosen, so the name and kind boxes are filled
        // without a click.
        QCOMPARE(name->text(), QString("Binder"));
        QCOMPARE(shownKind(), BookFields::Kind::Text);
        QVERIFY(!kind->isEnabled());
        QVERIFY(rename->isEnabled());

        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, "Inscribed");
        QVERIFY(kind->isEnabled());
        kind->setCurrentIndex(kind->findData(int(BookFields::Kind::Flag)));
        // Renaming keeps a field's kind. With Yes/No shown for what is a text field, Rename would
        // not do what the window shows, so only Add is offered.
        QVERIFY(!rename->isEnabled());
        QVERIFY(add->isEnabled());

        // Back to the chosen field's name: its own kind again, fixed.
        name->setText("Binder");
        QVERIFY(!kind->isEnabled());
        QCOMPARE(shownKind(), BookFields::Kind::Text);
        QVERIFY(rename->isEnabled());

        name->setText("Inscribed");
        kind->setCurrentIndex(kind->findData(int(BookFields::Kind::Flag)));
        QTest::mouseClick(add, Qt::LeftButton);
        auto* list = TestSupport::requiredChild<QListWidget>(fields, "lstFields");
        QCOMPARE(list->count(), 2);
        // The new field becomes the chosen one, and with that its kind is fixed at once.
        QCOMPARE(list->currentItem()->text(), QString("Inscribed (Yes/No)"));
        QVERIFY(!kind->isEnabled());
        list->setCurrentRow(0);
        QCOMPARE(shownKind(), BookFields::Kind::Text);
        QVERIFY(!kind->isEnabled());
    }

    // Tab goes along the window's bottom row as it is seen: Help, then Exit.
    void bookFieldsTabFollowsTheButtonsAsSeen()
    {
        openBooks();
        ChildWindow* fields = m_main->showScreen("frmBookFields");
        QVERIFY(fields);
        const QStringList order{"cmdAddField", "cmdRemoveField", "cmdHelp", "cmdExit"};
        // The same four names say which controls to look at and in which order they are expected.
        QCOMPARE(TestSupport::focusOrder(fields, order), order);
    }

    // A date of one's own is kept as 2024-03-31 however it is typed; what is no date stops the
    // move with a message.
    void dateFieldOfOnesOwnIsChecked()
    {
        threeBooks();
        {
            auto connection = m_catalogue->connect();
            OwnFields::add(*connection, "Rebound", BookFields::Kind::Date);
        }
        openBooks();
        QLineEdit* rebound = line("txtOwn1");
        // There is no month 13, whichever way round day and month are read.
        type(rebound, "31/13/2024");
        {
            ModalAnswerer ok(MsgBox::OK);
            click("cmdNext");
            QVERIFY2(ok.text().contains("is not a date"), qPrintable(ok.text()));
        }
        QCOMPARE(status(2), QString("Book 1 of 3"));
        rebound->selectAll();
        // Read with the day first: 31/03/2024 is stored as 2024-03-31, a form that sorts by date
        // as plain text.
        QTest::keyClicks(rebound, "31/03/2024");
        click("cmdNext");
        QCOMPARE(m_catalogue->scalar("select BookOwn1 from tblBook where BookID = ?", {m_emma}).toString(),
                 QString("2024-03-31"));
    }

    // ---- the close check ----------------------------------------------------------------------

    void exitCheck_data()
    {
        // Each row gives the answer to the question, the new title, whether the screen closes, the
        // title then stored, and the titles of the message boxes in the order they appear.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("newTitle");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("cancel keeps the edit")
            << int(MsgBox::Cancel) << "Emma!" << false << "Emma" << QStringList{"Confirm Exit"};
        QTest::newRow("no discards") << int(MsgBox::No) << "Emma!" << true << "Emma"
                                     << QStringList{"Confirm Exit"};
        QTest::newRow("yes saves") << int(MsgBox::Yes) << "Emma!" << true << "Emma!"
                                   << QStringList{"Confirm Exit"};
        // Checked before the save: a book without a title is never written.
        QTest::newRow("yes with empty title")
            << int(MsgBox::Yes) << "" << false << "Emma" << QStringList{"Confirm Exit", "Adding new book"};
    }
    void exitCheck()
    {
        QFETCH(int, answer);
        QFETCH(QString, newTitle);
        QFETCH(bool, closes);
        QFETCH(QString, stored);
        QFETCH(QStringList, messages);
        threeBooks();
        openBooks();
        m_main->closeAllChildren(); // nothing pending: closes without a question
        QVERIFY(!m_main->screen("frmBookMaintenance"));
        m_main->showScreen("frmBookMaintenance");
        // Closing the screen deleted the old one, so the pointer has to be set to the new one
        // before any helper is used.
        m_books = qobject_cast<frmBookMaintenance*>(m_main->screen("frmBookMaintenance"));
        auto* titleBox = w<QPlainTextEdit>("txtDescription");
        focusOn(titleBox);
        titleBox->selectAll();
        QTest::keyClick(titleBox, Qt::Key_Delete);
        // In the row with an empty title no keys are sent, so the box stays empty after the Delete
        // above.
        QTest::keyClicks(titleBox, newTitle);
        {
            // Up to two boxes appear. The one titled "Confirm Exit" gets the row's answer; any
            // other, such as the message about the missing title, gets OK.
            ModalAnswerer reply([answer](QWidget* box) {
                auto* messageBox = qobject_cast<QMessageBox*>(box);
                TestSupport::pressMessageBoxButton(
                    messageBox, messageBox->windowTitle() == "Confirm Exit" ? answer : MsgBox::OK);
            });
            click("cmdExit");
            QCOMPARE(reply.titles(), messages);
        }
        if (closes)
            QTRY_VERIFY(!m_books);
        else
            QVERIFY(m_books && m_books->isVisible());
        QCOMPARE(
            m_catalogue->scalar("select BookDescription from tblBook where BookID = ?", {m_emma}).toString(),
            stored);
        if (!closes && answer == MsgBox::Cancel)
            QCOMPARE(title(), newTitle);
        // Yes asked for a save that could not be made, so the screen stays open and the cursor is
        // put where the title is missing.
        if (!closes && answer == MsgBox::Yes)
            QTRY_VERIFY(focused(titleBox));
    }

    // Text pasted past the key filters is refused when the book is left; nothing is written.
    void pastedTextIsRefused_data()
    {
        // Each row names a box, a text its key filter would not let through, and the column that
        // must keep its value.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("pages") << "txtPages"
                               << "12a"
                               << "BookPagesText";
        QTest::newRow("price") << "txtPrice"
                               << "1.2.3"
                               << "BookPrice";
        QTest::newRow("year") << "txtWhenSold"
                              << "19x"
                              << "BookWhenSold";
    }
    void pastedTextIsRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, field);
        threeBooks();
        openBooks();
        // The column's name comes from the test's own data and is put in as text, as it cannot be
        // bound. The value is read before the attempt so that the two can be compared.
        const QVariant before =
            m_catalogue->scalar("select " + field + " from tblBook where BookID = ?", {m_emma});
        QLineEdit* target = line(qPrintable(box));
        focusOn(target);
        target->selectAll();
        target->insert(text); // as a paste does: the key filter sees no keys
        {
            ModalAnswerer ok(MsgBox::OK);
            click("cmdNext");
            QCOMPARE(ok.count(), 1);
            // The message has to quote the refused text, so the user can see what is wrong with
            // it.
            QVERIFY2(ok.text().contains(text), qPrintable(ok.text()));
        }
        QCOMPARE(status(2), QString("Book 1 of 3"));
        QCOMPARE(title(), QString("Emma"));
        QTRY_VERIFY(focused(target));
        QCOMPARE(m_catalogue->scalar("select " + field + " from tblBook where BookID = ?", {m_emma}), before);
    }

    // ---- deleting -----------------------------------------------------------------------------

    void addAndDeleteKeepTitleOrderInPlace_data()
    {
        QTest::addColumn<QString>("newTitle");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("editFirst");
        for (const bool edit : {false, true}) {
            // The edit makes "A Persuasion" the first title.
            const char* const after = edit ? ", after an edit" : "";
            // The edit turns "Persuasion" into "A Persuasion", which moves from the end to the
            // front, so new titles before the end come one place later. "Kim" is fourth after
            // Bleak House and the two Emmas, and fifth with the edit.
            const int moved = edit ? 1 : 0;
            // Even "Aaron's Rod" comes after "A Persuasion", because the blank sorts before the
            // letter a; so it is second, not first, after the edit.
            QTest::addRow("start%s", after) << "Aaron's Rod" << 1 + moved << edit;
            QTest::addRow("middle%s", after) << "Kim" << 4 + moved << edit;
            QTest::addRow("end%s", after) << "Zuleika Dobson" << 6 << edit;
            QTest::addRow("same title, other case: after those there%s", after)
                << "emma" << 4 + moved << edit;
        }
        QTest::newRow("letters beyond A to Z") << "\u00c9mile" << 6 << false;
        QTest::newRow("lower case sorts with upper case") << "middlemarch" << 5 << false;
    }
    void addAndDeleteKeepTitleOrderInPlace()
    {
        QFETCH(QString, newTitle);
        QFETCH(int, position);
        QFETCH(bool, editFirst);
        threeBooks();
        m_catalogue->addBook("Bleak House");
        m_catalogue->addBook("Emma");
        openBooks();
        // Two kinds of edit are made: "Middlemarch Revisited" keeps its place in the title order,
        // while "A Persuasion" does not.
        if (editFirst) {
            // A title edited before the add has moved in the stored order, not yet in the
            // rows or the lookup.
            pickTitle("Middlemarch");
            focusOn(w("txtDescription"));
            w<QPlainTextEdit>("txtDescription")->moveCursor(QTextCursor::End);
            QTest::keyClicks(w("txtDescription"), " Revisited");
            // Picking another book saves the edit just made; the second edit is saved by the click
            // on First below.
            pickTitle("Persuasion");
            focusOn(w("txtDescription"));
            w<QPlainTextEdit>("txtDescription")->moveCursor(QTextCursor::Start);
            QTest::keyClicks(w("txtDescription"), "A ");
        }
        click("cmdFirst");
        click("cmdAdd");
        fillNewBook(newTitle);
        {
            ModalAnswerer ok(MsgBox::OK);
            click("cmdConfirmAdd");
            QCOMPARE(ok.texts(),
                     QStringList{"New Book Sucessfully added, now allocate topic(s) and author(s)"});
        }
        // The number is asked from the screen, since a search by title could find one of the books
        // already there, as with "emma".
        const int id = m_books->newRowKey();
        QCOMPARE(line("txtBookID")->text(), QString::number(id));
        QCOMPARE(title(), newTitle);
        QCOMPARE(status(2), QString("Book %1 of 6").arg(position));
        QCOMPARE(w<DataCombo>("dboBookLkup")->text(), newTitle);
        checkRowsAsIfReadAgain();

        // A pick finds the first book of that title, and Next goes on in title order.
        click("cmdFirst");
        pickTitle(newTitle);
        // The reference shows the control's current rows. After the pick, the book must be the one
        // in the first row of that title.
        const Recordset& lookupRows = w<DataControl>("adoBookLkup")->recordset();
        const int picked = w<DataCombo>("dboBookLkup")->findText(newTitle);
        QCOMPARE(line("txtBookID")->text(), lookupRows.valueAt(picked, 0).toString());
        pickTitle("Bleak House");
        click("cmdNext");
        QCOMPARE(w<DataCombo>("dboBookLkup")->text(), title());

        // Deleting it takes it out of both in place.
        click("cmdFirst");
        // Goes to the new book by position and not by title: three clicks reach place 4. The
        // number is checked before anything is deleted.
        for (int step = 1; step < position; ++step)
            click("cmdNext");
        QCOMPARE(line("txtBookID")->text(), QString::number(id));
        {
            ModalAnswerer ok(MsgBox::OK);
            click("cmdDelete");
            QCOMPARE(ok.texts(), QStringList{"Book Successfully removed"});
        }
        // The following book moves up into the same place, so the position stays. Only when the
        // last of six goes does the screen step back, to 5.
        QCOMPARE(status(2), QString("Book %1 of 5").arg(std::min(position, 5)));
        checkRowsAsIfReadAgain();
    }

    void deleteMovesToNeighbour_data()
    {
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("position");
        // The book after the deleted one becomes current; if there is none, the one before it
        // does, as the second row expects.
        QTest::newRow("middle") << "Middlemarch"
                                << "Persuasion"
                                << "Book 2 of 2";
        QTest::newRow("last in title order") << "Persuasion"
                                             << "Middlemarch"
                                             << "Book 2 of 2";
        QTest::newRow("first") << "Emma"
                               << "Middlemarch"
                               << "Book 1 of 2";
    }
    void deleteMovesToNeighbour()
    {
        QFETCH(QString, pick);
        QFETCH(QString, current);
        QFETCH(QString, position);
        threeBooks();
        const int topic = m_catalogue->addTopic("Novels");
        // Each book gets the topic, so the checks can show two things: the deleted book's link has
        // gone, and the neighbour's grid still shows its own.
        for (int book : {m_emma, m_middlemarch, m_persuasion})
            m_catalogue->exec("insert into tblBookTopic (BookID, TopicID) values (?, ?)", {book, topic});
        openBooks();
        pickTitle(pick);
        const int id = line("txtBookID")->text().toInt();
        ModalAnswerer ok(MsgBox::OK);
        click("cmdDelete");
        QCOMPARE(ok.texts(), QStringList{"Book Successfully removed"});
        QCOMPARE(title(), current);
        QCOMPARE(status(2), position);
        QCOMPARE(count(QString("select count(*) from tblBook where BookID = %1").arg(id)), 0);
        QCOMPARE(count(QString("select count(*) from tblBookTopic where BookID = %1").arg(id)), 0);
        // findText() gives -1 when a title is not found: the deleted book must leave the lookup
        // list as well.
        QCOMPARE(w<DataCombo>("dboBookLkup")->findText(pick), -1);
        QCOMPARE(w<DataGrid>("dbgBookTopic")->model()->rowCount(), 1);
    }

    void deletePromptNoKeepsBook()
    {
        threeBooks();
        Settings::save("frmBookMaintenance", "DeletePrompt", "Y");
        openBooks();
        // The delete prompt is a dialog of its own and not a message box, so its Cancel button is
        // pressed by name.
        ModalAnswerer no([](QWidget* dialog) {
            QCOMPARE(dialog->windowTitle(), QString("Delete Book"));
            dialog->findChild<QPushButton*>("cmdCancel")->click();
        });
        click("cmdDelete");
        QCOMPARE(m_books->promptAnswer(), 7);
        QCOMPARE(count("select count(*) from tblBook"), 3);
        QCOMPARE(title(), QString("Emma"));
    }

    void deletingOnlyBookWarnsAndStartsAdding()
    {
        m_catalogue->addBook("Emma");
        openBooks();
        ModalAnswerer ok(MsgBox::OK);
        click("cmdDelete");
        // Two boxes come one after the other, the warning and then the report of the deletion. The
        // warning appears although the prompts are switched off.
        QCOMPARE(ok.titles(), (QStringList{"Delete last book", "Delete Book"}));
        QVERIFY(ok.texts().first().startsWith("You are about to delete the last book!\r\n"));
        QCOMPARE(count("select count(*) from tblBook"), 0);
        QCOMPARE(status(2), QString("Book 0 of 0"));
        // With no book left the screen goes straight into an add, the same state in which an empty
        // catalogue opens.
        QVERIFY(button("cmdConfirmAdd")->isVisible());
        QVERIFY(!button("cmdDelete")->isEnabled());
    }

    // ---- filtered mode ------------------------------------------------------------------------

    void filteredShowsHitList()
    {
        threeBooks();
        // The hits are stored in the opposite of title order, so Emma coming first shows that the
        // filtered rows are sorted too.
        m_catalogue->exec("insert into tblCriteriaHits (BookID) values (?)", {m_persuasion});
        m_catalogue->exec("insert into tblCriteriaHits (BookID) values (?)", {m_emma});
        // The flag must be set before the screen loads, because loading uses it up, as the check
        // after openBooks() shows.
        CurrentCatalogue::instance().setFilterPending(true);
        openBooks();
        QVERIFY(!CurrentCatalogue::instance().filterPending());
        QVERIFY(m_books->isFiltered());
        QCOMPARE(status(1), QString("Filtered"));
        QCOMPARE(status(2), QString("Book 1 of 2"));
        QCOMPARE(w<DataCombo>("dboBookLkup")->count(), 2);
        // Adding is not offered while the screen shows the hit list, and the delete below must not
        // bring it back.
        QVERIFY(!button("cmdAdd")->isEnabled());
        ModalAnswerer ok(MsgBox::OK);
        click("cmdDelete");
        QCOMPARE(title(), QString("Persuasion"));
        QVERIFY(!button("cmdAdd")->isEnabled());
        // Deleting a book leaves its entry in the hit list: two entries remain while the books go
        // from three to two.
        QCOMPARE(count("select count(*) from tblCriteriaHits"), 2);
        QCOMPARE(count("select count(*) from tblBook"), 2);
    }

    // ---- links --------------------------------------------------------------------------------

    void topicPickerLinksCurrentBook()
    {
        threeBooks();
        const int novels = m_catalogue->addTopic("Novels");
        m_catalogue->addTopic("Travel");
        openBooks();
        click("cmdAddTopic");
        auto* picker = qobject_cast<LinkPicker*>(m_main->screen("dlgGetTopic"));
        // The picker is a window inside the main window and does not block it, so the test can
        // move to another book while it is open.
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->windowTitle(), QString("Topic Selection"));
        auto* ok = picker->findChild<QPushButton*>("OKButton");
        {
            ModalAnswerer answer(MsgBox::OK);
            ok->click();
            QCOMPARE(answer.texts(), QStringList{"Please pick a topic from the list, or cancel to exit"});
        }
        // The link goes to the book current when OK is pressed.
        click("cmdNext");
        auto* list = picker->findChild<DataCombo*>("dboTopicLkup");
        list->setCurrentIndex(list->findText("Novels"));
        ok->click();
        QTRY_VERIFY(!m_main->screen("dlgGetTopic"));
        // The picker was opened on Emma, but the link must go to Middlemarch, current when OK was
        // pressed.
        QCOMPARE(count(QString("select count(*) from tblBookTopic where BookID = %1 and TopicID = %2")
                           .arg(m_middlemarch)
                           .arg(novels)),
                 1);
        QCOMPARE(w<DataGrid>("dbgBookTopic")->model()->rowCount(), 1);
        // Linking it again: the picker says so and stays open.
        click("cmdAddTopic");
        // The first picker was deleted when it closed, so the window and its list have to be
        // looked up again.
        picker = qobject_cast<LinkPicker*>(m_main->screen("dlgGetTopic"));
        list = picker->findChild<DataCombo*>("dboTopicLkup");
        list->setCurrentIndex(list->findText("Novels"));
        {
            ModalAnswerer answer(MsgBox::OK);
            picker->findChild<QPushButton*>("OKButton")->click();
            QCOMPARE(answer.texts(), QStringList{"This topic is already linked to this book, try again."});
            QCOMPARE(answer.titles(), QStringList{"Topic Selection"});
        }
        QVERIFY(m_main->screen("dlgGetTopic"));
        // The refused second attempt must not leave a duplicate link behind.
        QCOMPARE(count("select count(*) from tblBookTopic"), 1);
    }

    void authorPickerEntries()
    {
        m_catalogue->addBook("Emma");
        m_catalogue->addAuthor("Jane", "Austen");
        m_catalogue->addAuthor("George", "Eliot");
        m_catalogue->addAuthor("Anne", "Bronte");
        openBooks();
        click("cmdAddAuthor");
        auto* picker = m_main->screen("dlgGetAuthor");
        QVERIFY(picker);
        QCOMPARE(picker->windowTitle(), QString("Author Selection"));
        auto* list = picker->findChild<DataCombo*>("dboAuthorLkup");
        QCOMPARE(list->count(), 3);
        // The blanks round the comma are part of the text compared. The list is sorted by surname,
        // while the authors were added with Bronte last.
        QCOMPARE(list->itemText(0), QString("Austen ,  Jane"));
        QCOMPARE(list->itemText(1), QString("Bronte ,  Anne"));
        // The same button brings the one picker forward.
        click("cmdAddAuthor");
        // Two windows are expected, the book screen and a single picker; a second picker would
        // make it three.
        QCOMPARE(m_main->mdiArea()->subWindowList().size(), 2);
    }

    void unlinkByButton()
    {
        const int book = m_catalogue->addBook("Emma");
        const int austen = m_catalogue->addAuthor("Jane", "Austen");
        const int eliot = m_catalogue->addAuthor("George", "Eliot");
        for (int author : {austen, eliot})
            m_catalogue->exec("insert into tblBookAuthor (BookID, AuthorID) values (?, ?)", {book, author});
        openBooks();
        auto* grid = w<DataGrid>("dbgBookAuthor");
        QCOMPARE(grid->model()->rowCount(), 2);
        // The selection is cleared so that the button meets an empty one; the message for that
        // case comes before any question.
        grid->clearSelection();
        {
            ModalAnswerer ok(MsgBox::OK);
            click("cmdDeleteAuthor");
            QCOMPARE(ok.texts(), QStringList{"No author selected for deletion"});
            QCOMPARE(ok.titles(), QStringList{"Delete Author"});
        }
        // Both rows are selected now. Links are removed singly, so this is refused before a
        // question is asked.
        grid->selectAll();
        {
            ModalAnswerer ok(MsgBox::OK);
            click("cmdDeleteAuthor");
            QCOMPARE(ok.texts(), QStringList{"Please remove authors one at a time"});
        }
        // Row 1 is Eliot, as the grid lists Austen first; the check at the end finds Austen's link
        // to be the one left.
        grid->selectRow(1);
        {
            ModalAnswerer no(MsgBox::No);
            click("cmdDeleteAuthor");
            QCOMPARE(no.titles(), QStringList{"Confirm Delete"});
        }
        QCOMPARE(count("select count(*) from tblBookAuthor"), 2);
        // The row is selected again so that the second attempt does not depend on what the refused
        // one left selected.
        grid->selectRow(1);
        {
            ModalAnswerer yes(MsgBox::Yes);
            click("cmdDeleteAuthor");
        }
        QCOMPARE(count("select count(*) from tblBookAuthor"), 1);
        QCOMPARE(m_catalogue->scalar("select AuthorID from tblBookAuthor").toInt(), austen);
        QCOMPARE(grid->model()->rowCount(), 1);
        QTRY_VERIFY(focused(button("cmdAddAuthor")));
    }

    void unlinkByDeleteKey()
    {
        const int book = m_catalogue->addBook("Emma");
        const int topic = m_catalogue->addTopic("Novels");
        m_catalogue->exec("insert into tblBookTopic (BookID, TopicID) values (?, ?)", {book, topic});
        openBooks();
        auto* grid = w<DataGrid>("dbgBookTopic");
        focusOn(grid);
        {
            ModalAnswerer yes(MsgBox::Yes);
            // The key takes the same path as the button, including its question, and acts on the
            // grid's current row.
            QTest::keyClick(grid, Qt::Key_Delete);
            QCOMPARE(yes.texts(),
                     QStringList{"Are you sure you wish to disassociate the book from this topic?"});
        }
        QCOMPARE(count("select count(*) from tblBookTopic"), 0);
        QCOMPARE(grid->model()->rowCount(), 0);
        QTRY_VERIFY(focused(button("cmdAddTopic")));
        // With the last link gone there is nothing left to remove, so the button is hidden and the
        // focus goes to the one for adding.
        QVERIFY(!button("cmdDeleteTopic")->isVisible());
        // An empty grid: the key does nothing.
        ModalAnswerer none(MsgBox::Yes);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(none.count(), 0);
        // The next add and cancel shows the button again.
        click("cmdAdd");
        click("cmdCancelAdd");
        // The button comes back with the other link controls when the add ends, although this book
        // still has no topics.
        QVERIFY(button("cmdDeleteTopic")->isVisible());
    }

    void printLabelNeedsBook()
    {
        m_catalogue->addBook("Emma");
        openBooks();
        click("cmdPrintLabel");
        // A saved book can be printed, and its report opens as a window. During the add that
        // follows there is no stored book, so a message appears instead.
        QVERIFY(ReportCommands::reportWindow(*m_main, "DataReport5"));
        click("cmdAdd");
        ModalAnswerer ok(MsgBox::OK);
        // Pressed without leaving the empty title, which would be checked first.
        button("cmdPrintLabel")->click();
        QCOMPARE(ok.texts(), QStringList{"Please select a book before trying to print label"});
        QCOMPARE(ok.titles(), QStringList{"Print Label"});
    }
};

// QTEST_MAIN supplies main() and runs the private slots as tests. The moc output included after it
// is needed because the class with Q_OBJECT stands in this source file.
QTEST_MAIN(tst_bookscreen)
#include "tst_bookscreen.moc"
