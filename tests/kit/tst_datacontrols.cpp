// Data controls and the controls bound to them, driven as a user drives them.
#include "TestSupport.h"
#include "data/DataCombo.h"
#include "data/DataControl.h"
#include "data/DataGrid.h"
#include "window/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using TestSupport::ModalAnswerer;
using TestSupport::TempCatalogue;

// Drives data controls, bound boxes, a publisher drop-down and a grid with key presses, clicks and
// direct calls, then checks both what is shown and what reached the catalogue. Before a test,
// init() builds a fresh catalogue and a window in which adoBook feeds the boxes and adoPublisher
// supplies the drop-down's rows. An edit goes from the widget into the recordset of adoBook and is
// stored when the row is left through run(); the tests read it back with a query of their own on
// the catalogue. cleanup() takes the window down before the catalogue.
class tst_datacontrols final : public QObject
{
    Q_OBJECT
private:
    // Declared before the window so that, even without cleanup(), it is destroyed after it; the
    // controls in the window work on this catalogue.
    std::unique_ptr<TempCatalogue> m_catalogue;
    std::unique_ptr<QWidget> m_window;
    // This pointer and the widget pointers below do not own anything: the window is the parent of
    // these objects and deletes them, so they dangle between cleanup() and the next init().
    DataControl* m_books = nullptr;
    DataControl* m_publishers = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_price = nullptr;
    QLineEdit* m_pages = nullptr;
    QCheckBox* m_firstEdition = nullptr;
    DataCombo* m_publisher = nullptr;
    int m_macmillan = 0;

    // Needs the window and its layout to exist already, so init() may call it only after creating
    // both. The window owns the returned box.
    QLineEdit* lineEdit(const char* name)
    {
        auto* box = new QLineEdit(m_window.get());
        box->setObjectName(name);
        m_window->layout()->addWidget(box);
        return box;
    }

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }
    void init()
    {
        m_catalogue = std::make_unique<TempCatalogue>();
        m_macmillan = m_catalogue->addPublisher("Macmillan");
        m_catalogue->addBook("Emma", 1234.5, 1816);
        // No year is given here, which leaves 0 in the year column and lets a test see how the
        // format shows it.
        m_catalogue->addBook("Middlemarch", 10.2);
        m_window = std::make_unique<QWidget>();
        m_window->setWindowTitle("Maintain Books");
        new QVBoxLayout(m_window.get());
        m_books = new DataControl("adoBook", m_window.get());
        m_books->setConnectionString(m_catalogue->connectionString());
        // The order puts Emma at position 1 and Middlemarch at position 2, and a refresh starts on
        // Emma; many checks rely on this.
        m_books->setRecordSource("select * from tblBook order by bookdescription");
        m_publishers = new DataControl("adoPublisher", m_window.get());
        m_publishers->setConnectionString(m_catalogue->connectionString());
        m_publishers->setRecordSource("select * from tblPublisher order by PublisherName");
        // A failed check in init() makes Qt Test skip the test function, so tests can take both
        // controls to be open.
        QVERIFY(m_books->refresh());
        QVERIFY(m_publishers->refresh());
        m_title = lineEdit("txtDescription");
        m_price = lineEdit("txtPrice");
        // Despite its name, m_pages is the box for the year of publication; it is bound to
        // BookWhenPublished below.
        m_pages = lineEdit("txtWhenPublished");
        m_firstEdition = new QCheckBox("First Edition", m_window.get());
        m_window->layout()->addWidget(m_firstEdition);
        m_publisher = new DataCombo(m_window.get());
        m_window->layout()->addWidget(m_publisher);
        m_books->bind(m_title, "BookDescription");
        m_books->bind(m_price, "BookPrice", DisplayFormats::currency);
        m_books->bind(m_pages, "BookWhenPublished", DisplayFormats::hashes);
        m_books->bind(m_firstEdition, "Book1stEd");
        // The drop-down is tied to two controls: adoPublisher gives the names it lists and the
        // keys behind them, while adoBook holds the field that the chosen key is written to.
        m_publisher->setRowSource(m_publishers, "PublisherName", "PublisherID");
        m_publisher->setDataBinding(m_books, "BookPublisherId");
        m_window->show();
    }
    void cleanup()
    {
        // The window goes first because its data controls still use the catalogue; the other order
        // would remove the catalogue under open connections.
        m_window.reset();
        m_catalogue.reset();
    }

    void boundControlsShowTheCurrentRowWithTheirFormats()
    {
        QCOMPARE(m_title->text(), QStringLiteral("Emma"));
        QCOMPARE(m_price->text(), QStringLiteral("£1,234.50"));
        QCOMPARE(m_pages->text(), QStringLiteral("1816"));
        QCOMPARE(m_publisher->text(), QStringLiteral("UnKnown"));
        // Moves go through run(), which returns false when the step fails instead of letting the
        // error out to the caller.
        QVERIFY(m_books->run([this] { m_books->recordset().moveNext(); }));
        QCOMPARE(m_title->text(), QStringLiteral("Middlemarch"));
        QCOMPARE(m_pages->text(), QString()); // a year of 0 shows empty
    }

    void typedTextIsWrittenWhenTheRowIsLeft()
    {
        // With the whole text selected, the first key typed replaces it; otherwise the new title
        // would be added to the old one.
        m_title->selectAll();
        QTest::keyClicks(m_title, "Emma: A Novel");
        m_price->selectAll();
        QTest::keyClicks(m_price, "£2,000.25");
        // Clicks near the left edge, on the check mark itself, since the layout can stretch the
        // box wider than its clickable part and a click in the centre could miss.
        QTest::mouseClick(m_firstEdition, Qt::LeftButton, {}, QPoint(8, m_firstEdition->height() / 2));
        QVERIFY(m_firstEdition->isChecked());
        QCOMPARE(m_books->recordset().editMode(), Recordset::EditInProgress);
        // The edit is so far held only in the recordset, so a query on the catalogue must not find
        // the new title until the row is left.
        QCOMPARE(m_catalogue->scalar("select count(*) from tblBook where BookDescription = 'Emma: A Novel'")
                     .toInt(),
                 0);
        QVERIFY(m_books->run([this] { m_books->recordset().moveNext(); }));
        QCOMPARE(m_catalogue->scalar("select BookPrice from tblBook where BookDescription = 'Emma: A Novel'")
                     .toDouble(),
                 2000.25);
        QCOMPARE(m_catalogue->scalar("select Book1stEd from tblBook where BookDescription = 'Emma: A Novel'")
                     .toInt(),
                 1);
    }

    void pastedTextThatIsNoAmountIsRefusedWithAMessage()
    {
        m_price->selectAll();
        m_price->insert("12a"); // a paste passes no key filter
        emit m_price->textEdited(m_price->text());
        // Must be created before the move: the message box is modal and would hold run() until
        // something answers it.
        ModalAnswerer answer(MsgBox::OK);
        QVERIFY(!m_books->run([this] { m_books->recordset().moveNext(); }));
        QTRY_COMPARE(answer.count(), 1);
        QVERIFY(answer.text().contains("12a"));
        // The refused move leaves the control on Emma, position 1 as positions count from one, and
        // the stored price is untouched.
        QCOMPARE(m_books->recordset().absolutePosition(), 1);
        QCOMPARE(
            m_catalogue->scalar("select BookPrice from tblBook where BookDescription = 'Emma'").toDouble(),
            1234.5);
    }

    void errorHandlerCanSuppressTheMessage()
    {
        // The handler gets a pointer to a cancel flag; setting it keeps the message from being
        // shown, but refresh() still reports the failure by returning false.
        connect(m_books, &DataControl::error, this,
                [](int, const QString&, bool* cancel) { *cancel = true; });
        m_books->setRecordSource("select * from tblNoSuchTable");
        ModalAnswerer answer(MsgBox::OK);
        // A box shown would have held refresh() until it was answered.
        QVERIFY(!m_books->refresh());
        QCOMPARE(answer.count(), 0);
    }

    // A screen's data control keeps error 3661 quiet and shows every other error itself.
    void screenDataControlSilencesOnlyItsError_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("boxes");
        QTest::newRow("silenced") << int(DbError::Silenced) << 0;
        QTest::newRow("duplicate key") << int(DbError::DuplicateKey) << 1;
        QTest::newRow("related records") << int(DbError::RelatedRecords) << 1;
    }
    void screenDataControlSilencesOnlyItsError()
    {
        QFETCH(int, number);
        QFETCH(int, boxes);
        QWidget screen;
        // The control belongs to the local screen widget, which deletes it at the end of the test.
        // It is never refreshed, so it needs no catalogue; errors are handed to it directly.
        DataControl* control = DataControl::forScreen("adoAny", "select * from tblBook", &screen);
        QCOMPARE(control->recordSource(), QString("select * from tblBook"));
        ModalAnswerer answer(MsgBox::OK);
        control->reportError(DbError(number, "refused"));
        QCOMPARE(answer.count(), boxes);
    }

    void pickingAPublisherWritesItsKey()
    {
        const int row = m_publisher->findText("Macmillan");
        QVERIFY(row >= 0);
        m_publisher->setCurrentIndex(row);
        // QComboBox sends activated only for a user's choice, not for setCurrentIndex(), so the
        // test sends it to have the pick treated as one.
        emit m_publisher->activated(row);
        QCOMPARE(m_publisher->boundText(), QString::number(m_macmillan));
        // A move by 0 rows stays on Emma but still stores the pending edit, so the next query can
        // read the new key.
        QVERIFY(m_books->run([this] { m_books->recordset().move(0); }));
        QCOMPARE(
            m_catalogue->scalar("select BookPublisherId from tblBook where BookDescription = 'Emma'").toInt(),
            m_macmillan);
        QVERIFY(m_publisher->selectedItem().has_value());
        // An empty key clears the shown name as well, rather than leaving Macmillan on display.
        m_publisher->setBoundText({});
        QCOMPARE(m_publisher->text(), QString());
    }

    // The drop-down's list is made when first needed, dropped down or searched by a key: it
    // lists the rows, uniform in height, and a click on a row picks it; rows read again
    // afterwards still show the bound publisher, not the list's first.
    void dropDownListIsMadeWhenFirstNeeded_data()
    {
        QTest::addColumn<bool>("typedFirst");
        QTest::newRow("dropped down first") << false;
        QTest::newRow("typed in first") << true;
    }
    void dropDownListIsMadeWhenFirstNeeded()
    {
        QFETCH(bool, typedFirst);
        m_publisher->setFocus();
        if (typedFirst) {
            // Typing has to find the row before the list has ever been dropped down: M selects
            // Macmillan.
            QTest::keyClicks(m_publisher, "M");
            QCOMPARE(m_publisher->currentText(), "Macmillan");
        }
        // Called through the base class, where showPopup() is public.
        static_cast<QComboBox*>(m_publisher)->showPopup();
        auto* list = qobject_cast<QListView*>(m_publisher->view());
        QVERIFY(list);
        QVERIFY(list->uniformItemSizes());
        // Showing and hiding the list may take a few turns of the event loop, so both are waited
        // for instead of being checked once.
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(list->model()->rowCount(), m_publishers->recordset().recordCount());
        const int row = m_publisher->findText("Macmillan");
        // visualRect() gives the row's place in viewport coordinates, so the click has to go to
        // the viewport and not to the list widget.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(m_publisher->boundText(), QString::number(m_macmillan));

        // Aardvark sorts to row 0, where Macmillan was, and pushes Macmillan to row 1. A drop-down
        // that kept its row number would now show Aardvark, so the choice has to be found again by
        // key.
        m_catalogue->addPublisher("Aardvark");
        QVERIFY(m_publishers->refresh());
        QCOMPARE(m_publisher->findText("Aardvark"), 0);
        QCOMPARE(m_publisher->currentText(), "Macmillan");
        QCOMPARE(m_publisher->boundText(), QString::number(m_macmillan));
    }

    // Rows read ahead are the rows a refresh reads, announced as a refresh announces them;
    // a source changed meanwhile is read as it now is.
    void readAheadRefreshesAsARefreshDoes_data()
    {
        QTest::addColumn<QString>("sourceAfterReadAhead");
        // An empty text means that the source is left as it was when the read ahead started.
        QTest::newRow("same source") << QString();
        QTest::newRow("source changed meanwhile") << "select * from tblBook order by BookPrice";
        QTest::newRow("source that fails") << "select * from tblNoSuchTable";
    }
    void readAheadRefreshesAsARefreshDoes()
    {
        QFETCH(QString, sourceAfterReadAhead);
        // This title equals Emma when case is ignored, so the two tie in the sort. The rows are
        // listed with their keys, as in 'Emma#1', so that a different order of tied rows is
        // noticed.
        m_catalogue->addBook("emma", 3);
        const auto rowsOf = [](const Recordset& rows) {
            QStringList shown;
            for (int row = 0; row < rows.recordCount(); ++row)
                shown << rows.valueAt(row, rows.fieldIndex("BookDescription")).toString() + "#" +
                             rows.valueAt(row, rows.fieldIndex("BookID")).toString();
            return shown;
        };
        m_books->readAhead();
        if (!sourceAfterReadAhead.isEmpty())
            m_books->setRecordSource(sourceAfterReadAhead);
        // This control is never read ahead; its plain refresh is the yardstick. It takes its
        // source after the change above, so both controls are asked for the same rows.
        DataControl fresh("adoFresh", m_window.get());
        fresh.setConnectionString(m_catalogue->connectionString());
        fresh.setRecordSource(m_books->recordSource());
        // Both controls cancel their messages, because the failing source would otherwise open a
        // modal box and hold the test.
        connect(&fresh, &DataControl::error, &fresh,
                [](int, const QString&, bool* cancel) { *cancel = true; });
        connect(m_books, &DataControl::error, m_books,
                [](int, const QString&, bool* cancel) { *cancel = true; });
        // The spies are attached after the read ahead, so they count only the signals sent from
        // here on, for the two refreshes.
        QSignalSpy freshMoves(&fresh, &DataControl::moveComplete);
        QSignalSpy moves(m_books, &DataControl::moveComplete);
        QSignalSpy freshResets(&fresh.recordset(), &Recordset::rowsReset);
        QSignalSpy resets(&m_books->recordset(), &Recordset::rowsReset);
        const bool freshOpened = fresh.refresh();
        QCOMPARE(m_books->refresh(), freshOpened);
        QCOMPARE(m_books->isOpen(), fresh.isOpen());
        QCOMPARE(rowsOf(m_books->recordset()), rowsOf(fresh.recordset()));
        QCOMPARE(moves.count(), freshMoves.count());
        QCOMPARE(resets.count(), freshResets.count());
        // When the source fails there is no open recordset to take a value from, so the bound
        // title is compared only for sources that open.
        if (fresh.isOpen())
            QCOMPARE(m_title->text(), fresh.recordset().value("BookDescription").toString());
    }

    // A control whose first refresh takes rows read ahead goes on with the connection they were
    // read on, from its own thread: an edit is written through it and a refresh sees a book
    // added meanwhile. A read ahead it does not take leaves it to connect itself.
    void firstRefreshAfterReadAheadWorksOnItsThread_data()
    {
        QTest::addColumn<QString>("sourceAfterReadAhead");
        QTest::newRow("rows taken") << QString();
        QTest::newRow("source changed meanwhile") << "select * from tblBook order by BookPrice desc";
    }
    void firstRefreshAfterReadAheadWorksOnItsThread()
    {
        QFETCH(QString, sourceAfterReadAhead);
        // The pattern matches any warning that has text, so Qt's warning about using a database
        // connection from a thread other than its own fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        DataControl books("adoAhead", m_window.get());
        books.setConnectionString(m_catalogue->connectionString());
        books.setRecordSource("select * from tblBook order by bookdescription");
        books.readAhead();
        if (!sourceAfterReadAhead.isEmpty())
            books.setRecordSource(sourceAfterReadAhead);
        QVERIFY(books.refresh());
        // The reference is kept across the second refresh below, so the control has to go on using
        // the same Recordset object rather than replace it.
        Recordset& rows = books.recordset();
        QCOMPARE(rows.recordCount(), 2);
        // Emma comes first in both cases: by title, and by descending price with 1234.5 against
        // 10.2. The same checks therefore serve both rows of data.
        QCOMPARE(rows.value("BookDescription").toString(), "Emma");
        // Setting the value and moving on in one run() stores the edit, which proves that the
        // connection can write as well as read.
        QVERIFY(books.run([&] {
            rows.setValue("BookDescription", "Emma: A Novel");
            rows.moveNext();
        }));
        QCOMPARE(m_catalogue->scalar("select count(*) from tblBook where BookDescription = 'Emma: A Novel'")
                     .toInt(),
                 1);
        m_catalogue->addBook("Persuasion");
        QVERIFY(books.refresh());
        QCOMPARE(rows.recordCount(), 3);
    }

    // Controls read ahead together each take their own rows; one whose source fails reports
    // as its own read would, the others open. The connection they share stays theirs when one
    // of them moves to another catalogue.
    void controlsReadAheadTogetherKeepTheirOwnRows()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        // The failing source stands between two good ones, so an error that stopped the shared
        // reading would show in the publishers after it.
        const QList<std::pair<const char*, const char*>> sources{
            {"adoTitles", "select BookID, BookDescription from tblBook order by BookDescription"},
            {"adoNothing", "select * from tblNoSuchTable"},
            {"adoPublishers", "select * from tblPublisher order by PublisherName"}};
        std::vector<DataControl*> controls;
        for (const auto& [name, source] : sources) {
            auto* control = new DataControl(name, m_window.get());
            control->setConnectionString(m_catalogue->connectionString());
            control->setRecordSource(source);
            connect(control, &DataControl::error, control,
                    [](int, const QString&, bool* cancel) { *cancel = true; });
            controls.push_back(control);
        }
        // Reads for all three with one call; the rows are then taken control by control through
        // refresh(), and there the failing one returns false.
        DataControl::readAheadTogether(controls);
        QVERIFY(controls[0]->refresh());
        QVERIFY(!controls[1]->refresh());
        QVERIFY(!controls[1]->isOpen());
        QVERIFY(controls[2]->refresh());
        QCOMPARE(controls[0]->recordset().recordCount(), 2);
        QCOMPARE(controls[0]->recordset().value("BookDescription").toString(), "Emma");
        QCOMPARE(controls[2]->recordset().recordCount(),
                 m_catalogue->scalar("select count(*) from tblPublisher").toInt());

        TempCatalogue other;
        other.addBook("Persuasion");
        // Only the first control moves to the other catalogue. The third must still see a
        // publisher added to the old one, and a requery of the first must keep giving the single
        // book of its new catalogue, not the two of the old.
        controls[0]->setConnectionString(other.connectionString());
        QVERIFY(controls[0]->refresh());
        QCOMPARE(controls[0]->recordset().value("BookDescription").toString(), "Persuasion");
        m_catalogue->addPublisher("Chatto");
        QVERIFY(controls[2]->refresh());
        QCOMPARE(controls[2]->recordset().recordCount(),
                 m_catalogue->scalar("select count(*) from tblPublisher").toInt());
        QVERIFY(controls[0]->run([&] { controls[0]->recordset().requery(); }));
        QCOMPARE(controls[0]->recordset().recordCount(), 1);
        QCOMPARE(controls[0]->recordset().value("BookDescription").toString(), "Persuasion");
    }

    // A title found in the list after the rows changed under it (an edit, a row taken out).
    void listFindsTitlesAfterItsRowsChange()
    {
        DataControl titles("adoBookLkup", m_window.get());
        titles.setConnectionString(m_catalogue->connectionString());
        titles.setRecordSource("select BookID, BookDescription from tblBook order by BookDescription");
        QVERIFY(titles.refresh());
        DataCombo list(m_window.get());
        list.setRowSource(&titles, "BookDescription", "BookID");
        list.setText("MIDDLEMARCH");
        QCOMPARE(list.currentIndex(), 1);
        Recordset& rows = titles.recordset();
        rows.moveLast();
        // The edit is not stored yet, but the list must already follow it: the old title is no
        // longer found and gives -1, while the new one is found at row 1.
        rows.setValue("BookDescription", "Mill on the Floss");
        list.setText("middlemarch");
        QCOMPARE(list.currentIndex(), -1);
        list.setText("Mill on the floss");
        QCOMPARE(list.currentIndex(), 1);
        rows.cancelUpdate();
        // With the edit cancelled and Emma's row taken out, Middlemarch moves from 1 to 0. The
        // list is filled again after this, as it is after the insertion below, before titles are
        // looked up.
        rows.forgetRow(0);
        list.reFill();
        list.setText("Middlemarch");
        QCOMPARE(list.currentIndex(), 0);
        list.setText("Emma");
        QCOMPARE(list.currentIndex(), -1);
        // Brings Emma back at row 0 from a recordset that has all columns of tblBook, while this
        // one has only two, and Middlemarch returns to row 1.
        rows.insertRowFrom(m_books->recordset(), 0, 0);
        list.reFill();
        list.setText("emma");
        QCOMPARE(list.currentIndex(), 0);
        list.setText("Middlemarch");
        QCOMPARE(list.currentIndex(), 1);
    }

    // A list is as wide as a box Qt sizes from its minimum contents length, with room for an
    // icon, however long its rows and whatever its font; the screens' layouts rely on it.
    void listIsSizedAsQtSizesItsContentsLength_data()
    {
        QTest::addColumn<int>("contentsLength");
        QTest::addColumn<int>("pointSize");
        QTest::newRow("default length") << 0 << 0;
        QTest::newRow("longer, larger font") << 30 << 16;
    }
    void listIsSizedAsQtSizesItsContentsLength()
    {
        QFETCH(int, contentsLength);
        QFETCH(int, pointSize);
        // A name of sixty wide letters would stretch a list sized by its contents, so equal hints
        // show that the rows do not affect the width.
        m_catalogue->addPublisher(QString(60, QLatin1Char('W')));
        QVERIFY(m_publishers->refresh());
        DataCombo list(m_window.get());
        list.setRowSource(m_publishers, "PublisherName", "PublisherID");
        QComboBox byQt(m_window.get());
        byQt.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        for (int row = 0; row < list.count(); ++row)
            byQt.addItem(list.itemText(row));
        for (QComboBox* box : {static_cast<QComboBox*>(&list), &byQt}) {
            // A length of 0 in the data stands for 20 characters, set on both boxes; a point size
            // of 0 leaves the font alone. Both boxes get the same settings, so a difference can
            // only come from how they work out their size.
            box->setMinimumContentsLength(contentsLength ? contentsLength : 20);
            if (pointSize) {
                QFont font = box->font();
                font.setPointSize(pointSize);
                box->setFont(font);
            }
        }
        QCOMPARE(list.sizeHint(), byQt.sizeHint());
        QCOMPARE(list.minimumSizeHint(), byQt.minimumSizeHint());
    }

    void gridFollowsItsDataControlAndCountsSelectedRows()
    {
        DataGrid grid(m_window.get());
        grid.setColumns({{"Title", "BookDescription"}, {"Price", "BookPrice"}});
        grid.setDataSource(m_books);
        QCOMPARE(grid.model()->rowCount(), 2);
        QCOMPARE(grid.columnValue(0).toString(), QStringLiteral("Emma"));
        QCOMPARE(grid.selectedBookmarkCount(), 0);
        grid.selectRow(1);
        QCOMPARE(grid.selectedBookmarkCount(), 1);
        QCOMPARE(grid.columnValue(0).toString(), QStringLiteral("Middlemarch"));
        // Selecting grid row 1, counted from zero, moves the data control to position 2, counted
        // from one. Before that, the current row was shown but did not count as selected.
        QCOMPARE(m_books->recordset().absolutePosition(), 2);
    }
};

// Widgets need a QApplication, which this main creates before the tests run.
QTEST_MAIN(tst_datacontrols)
#include "tst_datacontrols.moc"
