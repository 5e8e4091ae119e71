// The catalogue owner's details: load, update, caption and the single-instance rule.
#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "tools/frmCatalogueControl.h"
#include "window/MessageBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

using TestSupport::ModalAnswerer;

// Qt Test runs each private slot as a test, once for every row of the matching _data slot if there
// is one, with init and cleanup around each run. The checks compare three places: the screen's
// boxes, the main window's menu and caption, and the table row read back from the catalogue.
class tst_cataloguecontrol final : public QObject
{
    Q_OBJECT
private:
    // Made in init and dropped in cleanup, so each run has its own. Tests depend on this: several
    // expect the details to be null still, although others save over them.
    std::unique_ptr<MainWindowFixture> m_fixture;

    // Goes through the menu entry, as a user would, so it needs that entry enabled: an earlier
    // screen must be closed first.
    frmCatalogueControl* openScreen()
    {
        return m_fixture->open<frmCatalogueControl>("mnuCatalogueControl", "frmCatalogueControl");
    }
    static QLineEdit* box(QWidget* screen, const QString& name)
    {
        return TestSupport::requiredChild<QLineEdit>(screen, name);
    }
    // Presses Update and returns the message it showed.
    static QString pressUpdate(QWidget* screen)
    {
        // Has to exist before the click: a modal message holds mouseClick until something answers
        // it.
        ModalAnswerer ok(MsgBox::OK);
        QTest::mouseClick(screen->findChild<QPushButton*>("cmdUpdate"), Qt::LeftButton);
        return ok.text();
    }
    // Reads over a connection of its own, so it sees what was saved and not what the boxes hold.
    // Values come back in table order, which the tests index by number: 0 is the catalogue name, 1
    // the first name, 2 the surname, 3 the first address line and 8 the post code.
    QStringList storedRow(int row = 0) const
    {
        auto connection = m_fixture->catalogue->connect();
        QSqlQuery rows = connection->select("select * from tblCatalogueControl");
        // A fresh query stands before its first record, so row 0 takes one next() and row 1 takes
        // two.
        for (int i = 0; i <= row; ++i)
            rows.next();
        QStringList values;
        // Null gets a marker of its own, because toString() would turn it into the same empty text
        // as a stored empty string.
        for (int column = 0; column < 13; ++column)
            values << (rows.value(column).isNull() ? QStringLiteral("<null>")
                                                   : rows.value(column).toString());
        return values;
    }

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }
    void init() { m_fixture = std::make_unique<MainWindowFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void nullDetailsOpenAsSingleBlanksAndAreStoredSo()
    {
        // Proves the starting point: the detail is null before the screen opens, so the blank
        // found after Update was put there by saving.
        QCOMPARE(storedRow()[1], QStringLiteral("<null>"));
        frmCatalogueControl* screen = openScreen();
        QVERIFY(screen);
        // The title ends in a blank, and the comparison counts it.
        QCOMPARE(screen->windowTitle(), QStringLiteral("Catalogue Control "));
        QCOMPARE(box(screen, "txtCatalogueName")->text(), QStringLiteral("Test Catalogue"));
        // The first column is the catalogue name, already checked above, so mid(1) leaves the
        // twelve details that start out null.
        for (const QString& column : frmCatalogueControl::columns().mid(1)) {
            // Box names are "txt" plus the column name, except that the Firstname column has a box
            // with a capital N. Object names are matched by case, so it needs its own branch.
            const QString name = column == "Firstname" ? QStringLiteral("txtFirstName") : "txt" + column;
            QCOMPARE(box(screen, name)->text(), QStringLiteral(" "));
        }
        QCOMPARE(QApplication::focusWidget(), screen->findChild<QPushButton*>("cmdHelp"));

        // The message is compared letter for letter, spelling included, so this text and the
        // screen's have to change together.
        QCOMPARE(pressUpdate(screen), QStringLiteral("Catalogue Control details Sucessfully updated"));
        QStringList expected{"Test Catalogue"};
        for (int column = 1; column < 13; ++column)
            expected << " ";
        QCOMPARE(storedRow(), expected);
        QVERIFY(screen->isVisible());
    }

    // The stored name differs from the typed one only in the last row, where an empty name is
    // replaced by "No name given". The apostrophe and quote rows would break or alter a statement
    // that had the text pasted into it.
    void updateStoresTextsAsTypedAndSetsTheCaption_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("storedName");
        QTest::newRow("plain") << "My Books"
                               << "Smith"
                               << "My Books";
        QTest::newRow("apostrophes") << "O'Brien's Library"
                                     << "O'Neill"
                                     << "O'Brien's Library";
        QTest::newRow("quotes and SQL") << "\"; drop table tblBook; --"
                                        << "a' or '1'='1"
                                        << "\"; drop table tblBook; --";
        QTest::newRow("empty name") << ""
                                    << "Smith"
                                    << "No name given";
    }
    void updateStoresTextsAsTypedAndSetsTheCaption()
    {
        QFETCH(QString, name);
        QFETCH(QString, surname);
        QFETCH(QString, storedName);
        frmCatalogueControl* screen = openScreen();
        box(screen, "txtCatalogueName")->setText(name);
        box(screen, "txtSurname")->setText(surname);
        box(screen, "txtPostCode")->setText("AB1 2CD");

        QCOMPARE(pressUpdate(screen), QStringLiteral("Catalogue Control details Sucessfully updated"));
        // The replacement for an empty name has to reach the box and the main window's caption as
        // well as the table.
        QCOMPARE(box(screen, "txtCatalogueName")->text(), storedName);
        QCOMPARE(m_fixture->main->windowTitle(), "Tomekeep - Open Catalogue: " + storedName);
        const QStringList row = storedRow();
        QCOMPARE(row[0], storedName);
        QCOMPARE(row[2], surname);
        QCOMPARE(row[8], QStringLiteral("AB1 2CD"));
        QCOMPARE(m_fixture->catalogue->scalar("select count(*) from tblBook").toInt(), 0);
        QVERIFY(m_fixture->catalogue->scalar("select count(*) from tblPublisher").toInt() > 0);

        // Shown again unchanged the next time the screen opens.
        screen->close();
        // Lets the close finish before the menu entry is used again. The old pointer is not used
        // after this; openScreen gives a new one.
        QApplication::processEvents();
        screen = openScreen();
        QCOMPARE(box(screen, "txtCatalogueName")->text(), storedName);
        QCOMPARE(box(screen, "txtSurname")->text(), surname);
    }

    void typingStopsAtTheMaximumLength_data()
    {
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<int>("maximum");
        const QList<QPair<const char*, int>> boxes{
            {"txtCatalogueName", 100}, {"txtFirstName", 50}, {"txtSurname", 50}, {"txtAddr1", 50},
            {"txtAddr2", 50},          {"txtAddr3", 50},     {"txtAddr4", 50},   {"txtAddr5", 50},
            {"txtPostCode", 8},        {"txtTelNo1", 20},    {"txtTelNo2", 20},  {"txtFaxNo", 20},
            {"txtEmail", 60}};
        for (const auto& [name, maximum] : boxes)
            QTest::newRow(name) << QString::fromLatin1(name) << maximum;
    }
    // Types five characters more than fit and expects the surplus to be dropped: for the post code
    // 13 are typed and 8 stay.
    void typingStopsAtTheMaximumLength()
    {
        QFETCH(QString, boxName);
        QFETCH(int, maximum);
        frmCatalogueControl* screen = openScreen();
        QLineEdit* field = box(screen, boxName);
        field->clear();
        field->setFocus();
        QTest::keyClicks(field, QString(maximum + 5, QLatin1Char('x')));
        QCOMPARE(field->text().size(), maximum);
    }

    // A stored detail longer than its box's maximum length is shown and stored whole.
    void longStoredDetailsStayWhole()
    {
        // Both lengths are beyond their boxes' limits, 150 against 100 and 700 against 50. They
        // are written by SQL because typing could not get them in.
        const QString name = QString(150, QLatin1Char('N'));
        const QString street = QString(700, QLatin1Char('s'));
        m_fixture->catalogue->exec("update tblCatalogueControl set CatalogueName = ?, Addr1 = ?",
                                   {name, street});
        frmCatalogueControl* screen = openScreen();
        QCOMPARE(box(screen, "txtCatalogueName")->text(), name);
        QCOMPARE(box(screen, "txtAddr1")->text(), street);
        QCOMPARE(pressUpdate(screen), QStringLiteral("Catalogue Control details Sucessfully updated"));
        QCOMPARE(storedRow()[0], name);
        QCOMPARE(storedRow()[3], street);
        // Typing past it is refused; after the user shortened it, the limit holds again.
        QLineEdit* field = box(screen, "txtAddr1");
        field->setFocus();
        // Puts the cursor at the end with nothing selected; with a selection the keys would
        // replace text instead of adding to it.
        field->end(false);
        QTest::keyClicks(field, QStringLiteral("xyz"));
        QCOMPARE(field->text(), street);
        // The first key replaces all 700 characters, which brings the text under the limit. Of the
        // 60 typed, 50 are then kept.
        field->selectAll();
        QTest::keyClicks(field, QString(60, QLatin1Char('a')));
        QCOMPARE(field->text().size(), 50);
    }

    // The screen loads the first row only, but Update writes to every row. The second row
    // therefore loses 'Second' and 'Jones' and ends up equal to the first in all 13 columns.
    void everyRowGetsTheValuesOfTheFirst()
    {
        m_fixture->catalogue->exec(
            "insert into tblCatalogueControl (CatalogueName, Surname) values ('Second', 'Jones')");
        frmCatalogueControl* screen = openScreen();
        QCOMPARE(box(screen, "txtCatalogueName")->text(), QStringLiteral("Test Catalogue"));
        box(screen, "txtFirstName")->setText("Ann");
        pressUpdate(screen);
        QCOMPARE(storedRow(1), storedRow(0));
        QCOMPARE(storedRow(1)[1], QStringLiteral("Ann"));
    }

    // With no row to load, the name box is empty. Update must then insert a row, exactly one, and
    // the empty name is stored as "No name given".
    void aCatalogueWithoutItsRowGetsOneOnUpdate()
    {
        m_fixture->catalogue->exec("delete from tblCatalogueControl");
        frmCatalogueControl* screen = openScreen();
        QCOMPARE(box(screen, "txtCatalogueName")->text(), QString());
        QCOMPARE(pressUpdate(screen), QStringLiteral("Catalogue Control details Sucessfully updated"));
        QCOMPARE(m_fixture->catalogue->scalar("select count(*) from tblCatalogueControl").toInt(), 1);
        QCOMPARE(storedRow()[0], QStringLiteral("No name given"));
    }

    // An open screen keeps its own menu entry disabled, which is what prevents a second one.
    // Closing must both enable the entry and make the main window forget the screen.
    void theScreenIsSingleWhileOpen()
    {
        QAction* entry = m_fixture->main->menuEntry("mnuCatalogueControl");
        frmCatalogueControl* screen = openScreen();
        QVERIFY(!entry->isEnabled());
        box(screen, "txtSurname")->setText("Unsaved");
        QTest::mouseClick(screen->findChild<QPushButton*>("cmdExit"), Qt::LeftButton);
        QApplication::processEvents();
        QVERIFY(entry->isEnabled());
        QVERIFY(!m_fixture->main->screen("frmCatalogueControl"));
        QCOMPARE(storedRow()[2], QStringLiteral("<null>")); // leaving discards the edits unasked
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below, after the class.
QTEST_MAIN(tst_cataloguecontrol)
#include "tst_cataloguecontrol.moc"
