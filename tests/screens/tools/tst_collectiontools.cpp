/*
 * Tests the statistics and price revaluation screens against a temporary catalogue. A test usually
 * adds its books first, then opens the catalogue for the application and builds the screen,
 * because the screens read their figures as they are built. Buttons are clicked as a user would,
 * message boxes are answered by a ModalAnswerer set up beforehand, and results are read from the
 * boxes and, over a separate connection, from the book table. Some screens are built alone and
 * some are opened through the main window's menu, where the command's enabled state matters too.
 * The open catalogue, the help window and the default locale are shared by the whole process, so
 * they have to be put back after each test.
 */
#include "TestSupport.h"

#include "CatalogueFile.h"
#include "MDIForm1.h"
#include "backup/Backups.h"
#include "catalogue/CollectionFigures.h"
#include "store/CurrentCatalogue.h"
#include "store/Money.h"
#include "tools/frmBookStats.h"
#include "tools/frmPrices.h"
#include "window/Help.h"
#include "window/HelpWindow.h"
#include "window/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using TestSupport::ModalAnswerer;
using TestSupport::TempCatalogue;

namespace {

// Compared as a whole with the message shown, so any change to the screen's wording has to be made
// here too.
const QString rangeMessage =
    QStringLiteral("Please enter an increase % between -15 and +15 % or press 'Exit'");

// A missing box gives "<no name>" with the name filled in, so the failed comparison tells which
// box was not found and no null pointer is used.
QString text(QWidget* window, const char* name)
{
    auto* box = window->findChild<QLineEdit*>(QLatin1String(name));
    return box ? box->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// A failed QVERIFY2 returns from this helper only. The test is marked as failed but its next lines
// still run.
void click(QWidget* window, const char* name)
{
    auto* button = window->findChild<QPushButton*>(QLatin1String(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Ordered by BookID so that the list can be compared with the books in the order the tests add
// them. Tests with a local variable called prices have to write ::prices to reach this function.
QList<double> prices(const TempCatalogue& catalogue)
{
    auto connection = catalogue.connect();
    QSqlQuery rows = connection->select(QStringLiteral("select BookPrice from tblBook order by BookID"));
    QList<double> found;
    while (rows.next())
        found << rows.value(0).toDouble();
    return found;
}

// A window shown and active, so that focus moves as a user sees it.
template <typename Screen> std::unique_ptr<Screen> shownScreen()
{
    auto screen = std::make_unique<Screen>();
    screen->show();
    screen->activateWindow();
    // A window that does not become active only gives a warning here; checks on the focus may then
    // fail later in the test.
    if (!QTest::qWaitForWindowActive(screen.get()))
        qWarning("window not active");
    return screen;
}

} // namespace

// The slots with a _data ending feed rows to the slot of the same name without it. Qt Test calls
// init and cleanup around every row, so each one starts from a new catalogue.
class TestCollectionTools final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }
    void init() { m_catalogue = std::make_unique<TempCatalogue>(); }
    // Runs after a failed test as well. The application's catalogue is closed while the
    // TempCatalogue it was opened from still exists, so the order of the last two calls matters.
    void cleanup()
    {
        Help::closeWindow();
        CatalogueFile::close();
        m_catalogue.reset();
    }

    void statisticsFigures_data();
    void statisticsFigures();
    void statisticsCommandDisabledWhileOpen();

    void percentageText_data();
    void percentageText();
    void keyFilterLetsSignsPointAndDigitsThrough();
    void applyWithoutPercentageChangesNothing();
    void exitClosesWithAnyPercentage();
    void applyAfterPreviewShowsThePreview();
    void applyWithoutPreviewShowsPlainNumber();
    void applyKeepsFourDecimals();
    void plainNumberReadsBackInCommaLocales_data();
    void plainNumberReadsBackInCommaLocales();
    void applyingTwiceCompounds();
    void emptyCatalogueValueIsZero();
    void applyBacksUpTheCatalogueFirst();
    void applyWithoutBackupAsksFirst_data();
    void applyWithoutBackupAsksFirst();
    void applyShowsTheTotalReadAgain_data();
    void applyShowsTheTotalReadAgain();
    void percentageTakesTheRegionalDecimalSign();

    void helpButtonOpensScreenTopic_data();
    void helpButtonOpensScreenTopic();

private:
    // Makes the temporary catalogue the one the application works on. Books added through
    // m_catalogue before this are there when a screen first reads its figures.
    void openCatalogue() { CatalogueFile::open(m_catalogue->path()); }
    std::unique_ptr<TempCatalogue> m_catalogue;
};

// A year of 0 means none was recorded. The expected texts follow the order given beside the
// figures column, and they need a default locale that writes pounds with a point for pence.
void TestCollectionTools::statisticsFigures_data()
{
    QTest::addColumn<QList<double>>("bookPrices");
    QTest::addColumn<QList<int>>("years");
    QTest::addColumn<QStringList>("figures"); // books, total, average, dearest, cheapest, oldest

    // The free book counts as a book and as the cheapest: 30.00 over three books gives 10.00, not
    // 15.00 over two.
    QTest::newRow("free book pulls average down")
        << QList<double>{10.0, 20.0, 0.0} << QList<int>{0, 0, 0}
        << QStringList{"3", "£30.00", "£10.00", "£20.00", "£0.00", ""};
    // 0 is less than 1850, so a plain minimum over the years would give the wrong answer;
    // unrecorded years have to be left out.
    QTest::newRow("year 0 is not the oldest")
        << QList<double>{5.0, 7.5} << QList<int>{1850, 0}
        << QStringList{"2", "£12.50", "£6.25", "£7.50", "£5.00", "1850"};
    // The sum is 1234.50 + 0.25 + 99.99 = 1334.74, and a third of it, 444.913..., is shown rounded
    // to pence.
    QTest::newRow("grouping and smallest recorded year")
        << QList<double>{1234.5, 0.25, 99.99} << QList<int>{1999, 1066, 0}
        << QStringList{"3", "£1,334.74", "£444.91", "£1,234.50", "£0.25", "1066"};
    // With no books there is nothing to divide by, yet the money figures must read zero and the
    // oldest year stay blank.
    QTest::newRow("empty catalogue") << QList<double>{} << QList<int>{}
                                     << QStringList{"0", "£0.00", "£0.00", "£0.00", "£0.00", ""};
}

void TestCollectionTools::statisticsFigures()
{
    QFETCH(QList<double>, bookPrices);
    QFETCH(QList<int>, years);
    QFETCH(QStringList, figures);
    for (int i = 0; i < bookPrices.size(); ++i)
        m_catalogue->addBook(QStringLiteral("Book %1").arg(i), bookPrices[i], years[i]);
    openCatalogue();

    // Set up before the screen is built, so that a message shown while it loads its figures would
    // be counted.
    ModalAnswerer noMessage(MsgBox::OK);
    frmBookStats stats;
    QCOMPARE(noMessage.count(), 0);
    QCOMPARE(stats.windowTitle(), QStringLiteral("Collection Statistics"));
    const QStringList shown{text(&stats, "txtTotalNoBooks"), text(&stats, "txtTotalValue"),
                            text(&stats, "txtAverageCost"),  text(&stats, "txtExpensive"),
                            text(&stats, "txtCheapest"),     text(&stats, "txtOldest")};
    QCOMPARE(shown, figures);
    // After the six figures, the history's size: each book added was one action.
    const QString history = text(&stats, "txtHistorySize");
    // Adding books is what fills the history here, so an empty catalogue has none. Otherwise only
    // the start is compared, such as "3 action", which leaves the plural ending and whatever
    // follows open.
    if (bookPrices.isEmpty())
        QCOMPARE(history, QStringLiteral("None kept"));
    else
        QVERIFY2(history.startsWith(QStringLiteral("%1 action").arg(bookPrices.size())), qPrintable(history));
}

// The command has to be disabled for as long as its screen is open. After Exit the screen must be
// gone and the command enabled with no processEvents call in between.
void TestCollectionTools::statisticsCommandDisabledWhileOpen()
{
    m_catalogue->addBook(QStringLiteral("One"), 3.0, 1900);
    openCatalogue();
    MDIForm1 main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QAction* command = main.menuEntry(QStringLiteral("mnuStats"));
    command->trigger();
    ChildWindow* stats = main.screen(QStringLiteral("frmBookStats"));
    QVERIFY(stats);
    QVERIFY(!command->isEnabled());
    QCOMPARE(text(stats, "txtTotalNoBooks"), QStringLiteral("1"));
    click(stats, "cmdExit");
    QVERIFY(!main.screen(QStringLiteral("frmBookStats")));
    QVERIFY(command->isEnabled());
}

// The books in percentageText add up to 1,000.00, so each preview is 1000 * (1 + percentage /
// 100): -2.5 gives 975.00. An empty preview marks a text that has to be refused.
void TestCollectionTools::percentageText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("preview"); // empty: refused with the message

    // Both limits belong to the range: 15 and -15 are accepted, while 15.01 below is already
    // refused.
    QTest::newRow("upper bound") << "15"
                                 << "£1,150.00";
    QTest::newRow("lower bound") << "-15"
                                 << "£850.00";
    QTest::newRow("plus sign") << "+5"
                               << "£1,050.00";
    QTest::newRow("leading point") << ".5"
                                   << "£1,005.00";
    QTest::newRow("trailing point") << "2."
                                    << "£1,020.00";
    QTest::newRow("fraction") << "-2.5"
                              << "£975.00";
    QTest::newRow("just above") << "15.01"
                                << "";
    QTest::newRow("just below") << "-15.5"
                                << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("lone minus") << "-"
                                << "";
    QTest::newRow("lone plus") << "+"
                               << "";
    QTest::newRow("lone point") << "."
                                << "";
    QTest::newRow("two points") << "1.2.3"
                                << "";
    QTest::newRow("sign in the middle") << "5-3"
                                        << "";
    QTest::newRow("two signs") << "--5"
                               << "";
    QTest::newRow("pasted letters") << "5a"
                                    << "";
    // Read as a floating-point number this would be 10 and within range, so the refusal shows that
    // the form of the text is checked and not only its value.
    QTest::newRow("pasted exponent") << "1e1"
                                     << "";
}

void TestCollectionTools::percentageText()
{
    QFETCH(QString, typed);
    QFETCH(QString, preview);
    m_catalogue->addBook(QStringLiteral("One"), 600.0);
    m_catalogue->addBook(QStringLiteral("Two"), 400.0);
    openCatalogue();
    auto prices = shownScreen<frmPrices>();
    auto* increase = prices->findChild<QLineEdit*>(QStringLiteral("txtIncrease"));
    increase->setText(typed); // as pasted: past the key filter

    ModalAnswerer answer(MsgBox::OK);
    click(prices.get(), "cmdTest");
    QCOMPARE(text(prices.get(), "txtTestValue"), preview);
    // The focus goes back to the percentage box whether the text was accepted or refused.
    // QTRY_COMPARE keeps trying for a while, as focus may move only once events are handled.
    QTRY_COMPARE(prices->focusWidget(), increase);
    if (preview.isEmpty()) {
        QCOMPARE(answer.texts(), QStringList{rangeMessage});
        QCOMPARE(answer.titles(), QStringList{QStringLiteral("Maintain Collection value")});
    } else {
        QCOMPARE(answer.count(), 0);
    }
}

// The filter looks at single characters and not at the number they form: "1-.+9" gets through
// although it is no percentage. The comma is dropped here because the decimal sign is a point;
// percentageTakesTheRegionalDecimalSign has the other case.
void TestCollectionTools::keyFilterLetsSignsPointAndDigitsThrough()
{
    openCatalogue();
    frmPrices prices;
    auto* increase = prices.findChild<QLineEdit*>(QStringLiteral("txtIncrease"));
    QTest::keyClicks(increase, QStringLiteral("a1-b.+x9 %,"));
    QCOMPARE(increase->text(), QStringLiteral("1-.+9"));
    // Backspace must pass the filter too, or typed text could not be corrected.
    QTest::keyClick(increase, Qt::Key_Backspace);
    QCOMPARE(increase->text(), QStringLiteral("1-.+"));
}

// Apply checks the percentage just as the preview does. An empty box brings the range message, and
// neither the stored price nor the shown total changes.
void TestCollectionTools::applyWithoutPercentageChangesNothing()
{
    m_catalogue->addBook(QStringLiteral("One"), 12.5);
    openCatalogue();
    auto prices = shownScreen<frmPrices>();
    ModalAnswerer answer(MsgBox::OK);
    click(prices.get(), "cmdUpdate");
    QCOMPARE(answer.texts(), QStringList{rangeMessage});
    QCOMPARE(::prices(*m_catalogue), QList<double>{12.5});
    QCOMPARE(text(prices.get(), "txtCurrValue"), QStringLiteral("£12.50"));
    QTRY_COMPARE(prices->focusWidget(), prices->findChild<QLineEdit*>(QStringLiteral("txtIncrease")));
}

void TestCollectionTools::exitClosesWithAnyPercentage()
{
    openCatalogue();
    MDIForm1 main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.menuEntry(QStringLiteral("mnuCollectionValue"))->trigger();
    ChildWindow* prices = main.screen(QStringLiteral("frmPrices"));
    QVERIFY(prices);
    QVERIFY(!main.menuEntry(QStringLiteral("mnuCollectionValue"))->isEnabled());
    // Far outside the range, so a check made on leaving the box or on Exit would show a message
    // and be counted below.
    prices->findChild<QLineEdit*>(QStringLiteral("txtIncrease"))->setText(QStringLiteral("99"));
    ModalAnswerer answer(MsgBox::OK);
    click(prices, "cmdExit");
    QCOMPARE(answer.count(), 0);
    QVERIFY(!main.screen(QStringLiteral("frmPrices")));
    QVERIFY(main.menuEntry(QStringLiteral("mnuCollectionValue"))->isEnabled());
}

void TestCollectionTools::applyAfterPreviewShowsThePreview()
{
    m_catalogue->addBook(QStringLiteral("One"), 600.0);
    m_catalogue->addBook(QStringLiteral("Two"), 400.0);
    openCatalogue();
    auto prices = shownScreen<frmPrices>();
    QCOMPARE(text(prices.get(), "txtCurrValue"), QStringLiteral("£1,000.00"));
    auto* increase = prices->findChild<QLineEdit*>(QStringLiteral("txtIncrease"));
    QTest::keyClicks(increase, QStringLiteral("5"));
    click(prices.get(), "cmdTest");
    QCOMPARE(text(prices.get(), "txtTestValue"), QStringLiteral("£1,050.00"));
    // The preview only calculates; the stored prices must still be the old ones at this point.
    QCOMPARE(::prices(*m_catalogue), (QList<double>{600.0, 400.0}));

    click(prices.get(), "cmdUpdate");
    // 600 and 400 each rise by 5 % to 630 and 420. The new total keeps the currency format because
    // a preview came first, and both the preview and the percentage are cleared for the next
    // round.
    QCOMPARE(::prices(*m_catalogue), (QList<double>{630.0, 420.0}));
    QCOMPARE(text(prices.get(), "txtCurrValue"), QStringLiteral("£1,050.00"));
    QCOMPARE(text(prices.get(), "txtTestValue"), QString());
    QCOMPARE(increase->text(), QString());
    QTRY_COMPARE(prices->focusWidget(), increase);
}

// Without a preview, Apply writes the new total as a bare number, "1050" and not "£1,050.00". The
// next preview starts from that text: 1050 less 10 % is 945.
void TestCollectionTools::applyWithoutPreviewShowsPlainNumber()
{
    m_catalogue->addBook(QStringLiteral("One"), 600.0);
    m_catalogue->addBook(QStringLiteral("Two"), 400.0);
    openCatalogue();
    auto prices = shownScreen<frmPrices>();
    prices->findChild<QLineEdit*>(QStringLiteral("txtIncrease"))->setText(QStringLiteral("5"));
    click(prices.get(), "cmdUpdate");
    QCOMPARE(text(prices.get(), "txtCurrValue"), QStringLiteral("1050"));
    QCOMPARE(::prices(*m_catalogue), (QList<double>{630.0, 420.0}));

    // The plain number reads back for the next preview.
    prices->findChild<QLineEdit*>(QStringLiteral("txtIncrease"))->setText(QStringLiteral("-10"));
    click(prices.get(), "cmdTest");
    QCOMPARE(text(prices.get(), "txtTestValue"), QStringLiteral("£945.00"));
}

void TestCollectionTools::plainNumberReadsBackInCommaLocales_data()
{
    // The total is 20000 + 1324.49 = 21324.49, and 10 % more makes 23456.939. Both locales write
    // it with a decimal comma, and the plain form has no grouping.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("plain");
    QTest::newRow("Germany") << QLocale(QLocale::German, QLocale::Germany) << "23456,939";
    QTest::newRow("France") << QLocale(QLocale::French, QLocale::France) << "23456,939";
}

// The value box's plain number is written and read in the regional format.
void TestCollectionTools::plainNumberReadsBackInCommaLocales()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, plain);
    const QLocale before;
    QLocale::setDefault(locale);
    // Puts the locale back however the test ends, as a failed QCOMPARE returns early. The default
    // locale belongs to the whole process, and later tests expect the earlier one.
    const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
    m_catalogue->addBook(QStringLiteral("One"), 20000.0);
    m_catalogue->addBook(QStringLiteral("Two"), 1324.49);
    openCatalogue();
    auto prices = shownScreen<frmPrices>();
    auto* increase = prices->findChild<QLineEdit*>(QStringLiteral("txtIncrease"));
    increase->setText(QStringLiteral("10"));
    click(prices.get(), "cmdUpdate");
    QCOMPARE(text(prices.get(), "txtCurrValue"), plain);
    // An increase of 0 % must give the same total again, so the preview shows whether the box's
    // text with its comma was read back correctly.
    increase->setText(QStringLiteral("0"));
    click(prices.get(), "cmdTest");
    QCOMPARE(text(prices.get(), "txtTestValue"), Money::toCurrency(23456.939));
    // The fraction is rounded to two places. The thousands sign is a point for Germany and, for
    // France, either a narrow or an ordinary no-break space, so all three are accepted.
    QVERIFY(text(prices.get(), "txtTestValue").startsWith(QStringLiteral("23.456,94")) ||
            text(prices.get(), "txtTestValue").startsWith(QStringLiteral("23\u202f456,94")) ||
            text(prices.get(), "txtTestValue").startsWith(QStringLiteral("23\u00a0456,94")));
}

// 9.99 * 0.85 is 8.4915. The price must be stored and shown with all four decimals; rounding to
// pence would give 8.49.
void TestCollectionTools::applyKeepsFourDecimals()
{
    m_catalogue->addBook(QStringLiteral("One"), 9.99);
    openCatalogue();
    auto prices = shownScreen<frmPrices>();
    prices->findChild<QLineEdit*>(QStringLiteral("txtIncrease"))->setText(QStringLiteral("-15"));
    click(prices.get(), "cmdUpdate");
    QCOMPARE(m_catalogue->scalar(QStringLiteral("select BookPrice from tblBook")).toDouble(), 8.4915);
    QCOMPARE(text(prices.get(), "txtCurrValue"), QStringLiteral("8.4915"));
}

void TestCollectionTools::applyingTwiceCompounds()
{
    m_catalogue->addBook(QStringLiteral("One"), 10.0);
    m_catalogue->addBook(QStringLiteral("Two"), 0.0);
    m_catalogue->addBook(QStringLiteral("Three"), 2.5);
    openCatalogue();
    auto prices = shownScreen<frmPrices>();
    auto* increase = prices->findChild<QLineEdit*>(QStringLiteral("txtIncrease"));
    // Apply empties the percentage box, so it is filled again for each round. The second rise
    // builds on the first: 10 becomes 11 and then 12.1, 2.5 becomes 2.75 and then 3.025, and 0
    // stays 0.
    for (int i = 0; i < 2; ++i) {
        increase->setText(QStringLiteral("10"));
        click(prices.get(), "cmdUpdate");
    }
    QCOMPARE(::prices(*m_catalogue), (QList<double>{12.1, 0.0, 3.025}));
    QCOMPARE(text(prices.get(), "txtCurrValue"), QStringLiteral("15.125"));
}

void TestCollectionTools::applyBacksUpTheCatalogueFirst()
{
    m_catalogue->addBook(QStringLiteral("One"), 10.0);
    openCatalogue();
    auto prices = shownScreen<frmPrices>();
    prices->findChild<QLineEdit*>(QStringLiteral("txtIncrease"))->setText(QStringLiteral("10"));
    click(prices.get(), "cmdUpdate");
    QCOMPARE(::prices(*m_catalogue), QList<double>{11.0});
    // The copy holds the prices as they were before the revaluation.
    const QList<Backups::Entry> copies = Backups::list(m_catalogue->path());
    // One Apply makes one copy, marked with the reason for it. That it still holds 10.00 while the
    // catalogue has 11.00 shows it was made before the prices were written.
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies[0].reason, Backups::Reason::Revaluation);
    Connection copy(CurrentCatalogue::connectionStringFor(copies[0].path));
    copy.open();
    QSqlQuery price = copy.select(QStringLiteral("select BookPrice from tblBook"));
    QVERIFY(price.next());
    QCOMPARE(price.value(0).toDouble(), 10.0);
}

// Yes carries on and the price rises from 10 to 11; No has to leave it at 10.
void TestCollectionTools::applyWithoutBackupAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QList<double>>("pricesAfter");
    QTest::newRow("go on without") << int(MsgBox::Yes) << QList<double>{11.0};
    QTest::newRow("stop") << int(MsgBox::No) << QList<double>{10.0};
}

void TestCollectionTools::applyWithoutBackupAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(QList<double>, pricesAfter);
    m_catalogue->addBook(QStringLiteral("One"), 10.0);
    // Something in the way of the Backups folder: no copy can be written.
    QFile(Backups::folderFor(m_catalogue->path())).open(QIODevice::WriteOnly);
    openCatalogue();
    auto prices = shownScreen<frmPrices>();
    prices->findChild<QLineEdit*>(QStringLiteral("txtIncrease"))->setText(QStringLiteral("10"));
    {
        // One question is expected and nothing else. Only its beginning and end are compared,
        // which leaves the details between them free to vary.
        ModalAnswerer reply(answer);
        click(prices.get(), "cmdUpdate");
        QCOMPARE(reply.count(), 1);
        QVERIFY2(reply.text().startsWith(QStringLiteral("No backup copy of the catalogue could be made:")),
                 qPrintable(reply.text()));
        QVERIFY(reply.text().endsWith(QStringLiteral("Do you wish to continue without a backup?")));
    }
    QCOMPARE(::prices(*m_catalogue), pricesAfter);
}

// The three books come to 1,500.00, and 5 % more is 1,575.00. The amount is the same in both rows;
// only the format depends on whether a preview was made.
void TestCollectionTools::applyShowsTheTotalReadAgain_data()
{
    QTest::addColumn<bool>("previewFirst");
    QTest::addColumn<QString>("shown");
    QTest::newRow("after a preview") << true << "£1,575.00";
    QTest::newRow("without a preview") << false << "1575";
}

// A book added by another program while the screen is open is in the total Apply shows.
void TestCollectionTools::applyShowsTheTotalReadAgain()
{
    QFETCH(bool, previewFirst);
    QFETCH(QString, shown);
    m_catalogue->addBook(QStringLiteral("One"), 600.0);
    m_catalogue->addBook(QStringLiteral("Two"), 400.0);
    openCatalogue();
    auto prices = shownScreen<frmPrices>();
    QCOMPARE(text(prices.get(), "txtCurrValue"), QStringLiteral("£1,000.00"));
    prices->findChild<QLineEdit*>(QStringLiteral("txtIncrease"))->setText(QStringLiteral("5"));
    if (previewFirst)
        click(prices.get(), "cmdTest");
    // Added after the screen read its total and after any preview, which counted two books only.
    // Apply must raise this price too, from 500 to 525, and must not simply show the previewed
    // 1,050.00.
    m_catalogue->addBook(QStringLiteral("Three"), 500.0);
    click(prices.get(), "cmdUpdate");
    QCOMPARE(::prices(*m_catalogue), (QList<double>{630.0, 420.0, 525.0}));
    QCOMPARE(text(prices.get(), "txtCurrValue"), shown);
}

void TestCollectionTools::percentageTakesTheRegionalDecimalSign()
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
    m_catalogue->addBook(QStringLiteral("One"), 1000.0);
    openCatalogue();
    auto prices = shownScreen<frmPrices>();
    auto* increase = prices->findChild<QLineEdit*>(QStringLiteral("txtIncrease"));
    // Typed key by key, so the comma has to pass the key filter, which lets it through when it is
    // the locale's decimal sign.
    QTest::keyClicks(increase, QStringLiteral("2,5"));
    QCOMPARE(increase->text(), QStringLiteral("2,5"));
    ModalAnswerer noMessage(MsgBox::OK);
    click(prices.get(), "cmdTest");
    QCOMPARE(noMessage.count(), 0);
    QCOMPARE(text(prices.get(), "txtTestValue"), Money::toCurrency(1025.0));
    // The point still works, as it did.
    increase->setText(QStringLiteral("2.5"));
    // The point has to count as a decimal sign here, although German uses it for grouping. Read as
    // grouping, "2.5" would become 25 and be refused.
    click(prices.get(), "cmdTest");
    QCOMPARE(text(prices.get(), "txtTestValue"), Money::toCurrency(1025.0));
    click(prices.get(), "cmdUpdate");
    QCOMPARE(::prices(*m_catalogue), QList<double>{1025.0});
}

// A sum over no books must come out as zero and not as a missing value. Applying a percentage to
// it is allowed and has to pass without any message.
void TestCollectionTools::emptyCatalogueValueIsZero()
{
    openCatalogue();
    ModalAnswerer noMessage(MsgBox::OK);
    auto prices = shownScreen<frmPrices>();
    QCOMPARE(text(prices.get(), "txtCurrValue"), QStringLiteral("£0.00"));
    prices->findChild<QLineEdit*>(QStringLiteral("txtIncrease"))->setText(QStringLiteral("5"));
    click(prices.get(), "cmdTest");
    QCOMPARE(text(prices.get(), "txtTestValue"), QStringLiteral("£0.00"));
    click(prices.get(), "cmdUpdate");
    QCOMPARE(noMessage.count(), 0);
}

// Each row pairs a screen with the help context number that its Help button should lead to.
void TestCollectionTools::helpButtonOpensScreenTopic_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("context");
    QTest::newRow("statistics") << "frmBookStats" << 7;
    QTest::newRow("prices") << "frmPrices" << 14;
}

void TestCollectionTools::helpButtonOpensScreenTopic()
{
    QFETCH(QString, window);
    QFETCH(int, context);
    openCatalogue();
    // Held through the common base class so that the checks below serve both screens.
    std::unique_ptr<ChildWindow> screen;
    if (window == QLatin1String("frmBookStats"))
        screen = std::make_unique<frmBookStats>();
    else
        screen = std::make_unique<frmPrices>();
    // Help leaves the percentage unchecked.
    if (auto* increase = screen->findChild<QLineEdit*>(QStringLiteral("txtIncrease")))
        increase->setText(QStringLiteral("99"));
    // Only the prices screen has the percentage box, which now holds 99. A range check set off by
    // pressing Help would show up as a message here.
    ModalAnswerer noMessage(MsgBox::OK);
    click(screen.get(), "cmdHelp");
    QCOMPARE(noMessage.count(), 0);
    QVERIFY(Help::window());
    // Checked from both ends: the help window shows the topic file of the expected number, and the
    // screen itself reports that number as its context.
    QCOMPARE(Help::window()->currentTopic(), Help::topicFile(context));
    QCOMPARE(Help::contextOf(screen.get()), context);
}

QTEST_MAIN(TestCollectionTools)
#include "tst_collectiontools.moc"
