/*
 * Drives the Print Screen list and the About box through menu entries, button clicks and the
 * dialogs they raise. Each test works on a new temporary catalogue and main window, while one
 * scratch folder serves the whole run, so output files there are named after the data row. A modal
 * dialog blocks the call that opens it, so a ModalAnswerer has to exist before the trigger or
 * click, and the test reads afterwards what it recorded. System Information is steered by values
 * written to the user settings that take the place of the registry.
 */
#include "TestSupport.h"

#include "CatalogueFile.h"
#include "MDIForm1.h"
#include "PrintScreen.h"
#include "SystemInfo.h"
#include "frmAbout.h"
#include "window/ChildWindow.h"
#include "window/Help.h"
#include "window/HelpWindow.h"
#include "window/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using TestSupport::ModalAnswerer;
using TestSupport::TempCatalogue;

namespace {

// A screen with nothing but a name, a caption and a label, so the tests of the list depend on no
// real screen. The label's minimum size gives the window an area to show.
class PlainWindow final : public ChildWindow
{
public:
    PlainWindow(const QString& name, const QString& caption) : ChildWindow(name, caption)
    {
        auto* label = new QLabel(QStringLiteral("Contents of ") + caption, this);
        label->setMinimumSize(300, 120);
        (new QVBoxLayout(this))->addWidget(label);
    }
};

// Returns the visible entries in menu order, with "-" for a separator, so one comparison covers
// captions, order and the closing line.
QStringList printScreenList(MDIForm1& main)
{
    QMenu* file = main.menu(QStringLiteral("mnuFile"));
    // The list is brought up to date when File is about to open. Emitting the signal by hand does
    // that without showing a popup.
    emit file->aboutToShow();
    QStringList shown;
    for (QAction* action : main.menu(QStringLiteral("mnuPrint"))->actions()) {
        // Element 0 stays in the menu as a hidden action, so it has to be skipped here.
        if (!action->isVisible())
            continue;
        shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return shown;
}

// Finds an entry by its caption after refreshing the list in the same way as printScreenList().
// The result is null when no entry has that caption.
QAction* printScreenEntry(MDIForm1& main, const QString& caption)
{
    emit main.menu(QStringLiteral("mnuFile"))->aboutToShow();
    for (QAction* action : main.menu(QStringLiteral("mnuPrint"))->actions()) {
        if (action->text() == caption)
            return action;
    }
    return nullptr;
}

// Stores a value under the key that Registry::settingsKey() makes for the local machine. The
// organisation and application names must match those in init(), or values would survive from one
// row to the next. The local QSettings writes the value out when it is destroyed at return.
void setRegistryValue(const QString& keyPath, const QString& name, const QVariant& value)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tomekeep"),
                    QStringLiteral("Tomekeep"));
    store.setValue(Registry::settingsKey(QLatin1String(Registry::localMachine), keyPath, name), value);
}

// A small program that leaves a mark when it runs.
QString markingProgram(const QString& folder, const QString& name, const QString& marker)
{
    const QString path = folder + u'/' + name;
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    // The quotes keep a marker path with blanks as one argument: the row "tool path" gives a file
    // named "started-tool path".
    script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    // Closing writes out the buffered text and gives up the write handle, since a system may
    // refuse to run a file that is still open for writing.
    script.close();
    // A new file has no execute permission, and without it the script could not be started as a
    // program.
    script.setPermissions(script.permissions() | QFile::ExeOwner | QFile::ExeUser);
    return path;
}

} // namespace

class TestShellServices final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }
    // Qt Test calls init() and cleanup() around each data row as well as each plain test, so rows
    // do not share a window or a catalogue.
    void init();
    void cleanup();

    void printScreenListsOpenScreens();
    void printScreenListWithNoScreen();
    void printScreenSavesPdfWithoutPrinter_data();
    void printScreenSavesPdfWithoutPrinter();
    void printScreenOfOtherWindowDoesNothing();

    void aboutBox();
    void aboutBoxHelpAndOk();
    void systemInformation_data();
    void systemInformation();

private:
    std::unique_ptr<TempCatalogue> m_catalogue;
    std::unique_ptr<MDIForm1> m_main;
    // Lives as long as the test object, unlike the two members above, which are rebuilt for each
    // test.
    QTemporaryDir m_scratch;
};

void TestShellServices::init()
{
    m_catalogue = std::make_unique<TempCatalogue>();
    m_main = std::make_unique<MDIForm1>();
    // The factories are replaced before any screen is opened, so the menu entries and
    // catalogueOpened() create plain windows with known captions.
    m_main->setScreenFactory(QStringLiteral("frmBookMaintenance"), [] {
        return std::make_unique<PlainWindow>(QStringLiteral("frmBookMaintenance"),
                                             QStringLiteral("Maintain Books"));
    });
    m_main->setScreenFactory(QStringLiteral("frmAuthor"), [] {
        return std::make_unique<PlainWindow>(QStringLiteral("frmAuthor"),
                                             QStringLiteral("Author Maintenance"));
    });
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    // Drops the values that an earlier row stored. Otherwise "nothing configured" could find a
    // tool left by a previous run.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tomekeep"),
              QStringLiteral("Tomekeep"))
        .remove(QStringLiteral("Registry"));
}

// Tears down in order of use: the help window, the main window with its screens, the open
// catalogue, and last the TempCatalogue whose path was opened.
void TestShellServices::cleanup()
{
    Help::closeWindow();
    m_main.reset();
    CatalogueFile::close();
    m_catalogue.reset();
}

void TestShellServices::printScreenListsOpenScreens()
{
    CatalogueFile::open(m_catalogue->path());
    m_main->catalogueOpened(); // the book screen, loaded hidden
    // The About box is opened between the two screens but must not appear in the expected list.
    m_main->menuEntry(QStringLiteral("mnuAbout"))->trigger();
    m_main->menuEntry(QStringLiteral("mnuAuthorS"))->trigger();
    const QStringList expected{"Maintain Books", "Author Maintenance", "-"};
    QCOMPARE(printScreenList(*m_main), expected);
    // Opening File again does not add the screens twice.
    QCOMPARE(printScreenList(*m_main), expected);
    // The closing separator is drawn although nothing follows it.
    QMenu* print = m_main->menu(QStringLiteral("mnuPrint"));
    print->popup(QPoint(0, 0));
    QVERIFY(QTest::qWaitForWindowExposed(print));
    // A menu normally collapses a trailing separator and gives it an empty rectangle. The geometry
    // is settled only once the menu is laid out, hence the popup above.
    QVERIFY(!print->actionGeometry(print->actions().constLast()).isEmpty());
    print->hide();
    QAction* books = printScreenEntry(*m_main, QStringLiteral("Maintain Books"));
    QVERIFY(books);
    QCOMPARE(books->objectName(), QStringLiteral("mnuPrintForm"));
    // The index counts from the hidden element 0, so the first listed screen has 1. The tag
    // carries the window name, which tells entries apart independently of their captions.
    QCOMPARE(books->property("index").toInt(), 1);
    QCOMPARE(books->property("tag").toString(), QStringLiteral("frmBookMaintenance"));

    m_main->screen(QStringLiteral("frmAuthor"))->close();
    // The entry of a closed screen is gone after the next refresh, and the separator stays last.
    QCOMPARE(printScreenList(*m_main), (QStringList{"Maintain Books", "-"}));
}

void TestShellServices::printScreenListWithNoScreen()
{
    m_main->menuEntry(QStringLiteral("mnuOpen"))->trigger(); // the open window is never listed
    QVERIFY(m_main->screen(QStringLiteral("frmOpen")));
    QCOMPARE(printScreenList(*m_main), QStringList{"-"});
    // Element 0 is still there, hidden.
    const QList<QAction*> actions = m_main->menu(QStringLiteral("mnuPrint"))->actions();
    QCOMPARE(actions.first()->objectName(), QStringLiteral("mnuPrintForm"));
    QVERIFY(!actions.first()->isVisible());
}

// One row prints a window on view, the other the book screen that catalogueOpened() loads hidden.
void TestShellServices::printScreenSavesPdfWithoutPrinter_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("statistics window") << "Collection Statistics";
    QTest::newRow("hidden book screen") << "Maintain Books";
}

void TestShellServices::printScreenSavesPdfWithoutPrinter()
{
    QFETCH(QString, caption);
    // With a printer present the offer of a PDF file would not come up, so there is nothing to
    // test here.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is installed here");
    m_catalogue->addBook(QStringLiteral("One"), 4.0, 1920);
    CatalogueFile::open(m_catalogue->path());
    m_main->catalogueOpened();
    m_main->menuEntry(QStringLiteral("mnuStats"))->trigger();
    const QString pdf =
        m_scratch.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".pdf"));

    QStringList seen;
    // Runs while trigger() below is still waiting on the dialog. It writes to `seen` by reference,
    // so `seen` is declared first and outlives it.
    ModalAnswerer answers([&seen, pdf](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            TestSupport::pressMessageBoxButton(box, MsgBox::Yes);
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            seen << dialog->objectName();
            TestSupport::acceptFileDialog(dialog, pdf);
        } else {
            // An unexpected dialog is closed so that the test cannot hang. It still counts, and
            // the check for exactly two dialogs then fails.
            modal->close();
        }
    });
    printScreenEntry(*m_main, caption)->trigger();
    // value(0) gives an empty text when no box was shown, so the comparison fails instead of
    // reading past the end.
    QCOMPARE(answers.texts().value(0),
             QStringLiteral("No printer is installed, so the screen cannot be printed.\r\n\r\n"
                            "Do you want to save its image as a PDF file instead?"));
    QCOMPARE(seen, QStringList{"dlgPrintScreenPdf"});
    QCOMPARE(answers.count(), 2); // the offer of a PDF file and the file dialog, no failure
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // The header, the page count and the image entry can be found as plain text, which shows a
    // one-page file holding a picture without a PDF reader.
    QVERIFY(content.startsWith("%PDF"));
    QVERIFY(content.contains("/Count 1"));
    QVERIFY(content.contains("/Subtype /Image"));
}

void TestShellServices::printScreenOfOtherWindowDoesNothing()
{
    m_main->addChild(std::make_unique<PlainWindow>(QStringLiteral("DataReport1"), QStringLiteral("Report")));
    // The report window is listed like any other screen; only choosing its entry has no effect.
    QCOMPARE(printScreenList(*m_main), (QStringList{"Report", "-"}));
    ModalAnswerer answers(MsgBox::Yes);
    // A box would have been shown, and answered, before trigger() returns.
    printScreenEntry(*m_main, QStringLiteral("Report"))->trigger();
    QCOMPARE(answers.count(), 0);
}

void TestShellServices::aboutBox()
{
    // No catalogue is needed; a second About brings the same box forward.
    m_main->menuEntry(QStringLiteral("mnuAbout"))->trigger();
    ChildWindow* about = m_main->screen(QStringLiteral("frmAbout"));
    QVERIFY(about);
    m_main->menuEntry(QStringLiteral("mnuAbout"))->trigger();
    // Two triggers leave one screen, so the second reused the open box.
    QCOMPARE(m_main->screens().size(), 1);
    QCOMPARE(about->windowTitle(), QStringLiteral("About Tomekeep"));
    QCOMPARE(about->tag(), QStringLiteral("Ignore"));
    QCOMPARE(about->findChild<QLabel*>(QStringLiteral("lblVersion"))->text(),
             QStringLiteral("Version 1.0.0"));
    QCOMPARE(about->findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
             QStringLiteral("Tomekeep version Information:"));
    QVERIFY(!about->findChild<QLabel*>(QStringLiteral("lblDescription"))->text().isEmpty());
    QVERIFY(!about->findChild<QLabel*>(QStringLiteral("picIcon"))->pixmap().isNull());
    // Both lines share one object name, so findChildren() is needed to count them.
    QCOMPARE(about->findChildren<QFrame*>(QStringLiteral("Line1")).size(), 2);
    QCOMPARE(about->findChild<QPushButton*>(QStringLiteral("cmdSysInfo"))->text(),
             QStringLiteral("&System Info..."));
}

void TestShellServices::aboutBoxHelpAndOk()
{
    m_main->menuEntry(QStringLiteral("mnuAbout"))->trigger();
    ChildWindow* about = m_main->screen(QStringLiteral("frmAbout"));
    QTest::mouseClick(about->findChild<QPushButton*>(QStringLiteral("cmdHelp")), Qt::LeftButton);
    QVERIFY(Help::window());
    QCOMPARE(Help::window()->currentTopic(), Help::topicFile(3));
    QTest::mouseClick(about->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    // OK closes the box and the main window no longer finds it, so `about` must not be used after
    // this click.
    QVERIFY(!m_main->screen(QStringLiteral("frmAbout")));
}

// Each row names a setup that systemInformation() builds, and says whether the marking program is
// expected to run.
void TestShellServices::systemInformation_data()
{
    QTest::addColumn<QString>("configured"); // which value is set up
    QTest::addColumn<bool>("starts");
    QTest::newRow("nothing configured") << "" << false;
    QTest::newRow("tool path") << "path" << true;
    QTest::newRow("tool path that cannot start") << "missing path" << false;
    QTest::newRow("tool path not text") << "path as list" << false;
    QTest::newRow("tools folder with the tool") << "folder" << true;
    QTest::newRow("tools folder without it") << "empty folder" << false;
}

void TestShellServices::systemInformation()
{
    QFETCH(QString, configured);
    QFETCH(bool, starts);
    const QString marker =
        m_scratch.filePath(QStringLiteral("started-") + QString::fromLatin1(QTest::currentDataTag()));
    const QString msinfo = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
    const QString location = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
    // A new folder for each row, so "empty folder" really has no tool in it. It must last to the
    // end of the test because the program is started from it.
    QTemporaryDir tools;
    if (configured == QLatin1String("path"))
        setRegistryValue(msinfo, QStringLiteral("PATH"),
                         markingProgram(tools.path(), QStringLiteral("sysinfo"), marker));
    else if (configured == QLatin1String("missing path"))
        setRegistryValue(msinfo, QStringLiteral("PATH"), tools.filePath(QStringLiteral("no-such-tool")));
    else if (configured == QLatin1String("path as list"))
        setRegistryValue(msinfo, QStringLiteral("PATH"),
                         QStringList{markingProgram(tools.path(), QStringLiteral("sysinfo"), marker), "x"});
    else if (configured == QLatin1String("folder"))
        markingProgram(tools.path(), QStringLiteral("MSINFO32.EXE"), marker);
    // Matches both "folder" and "empty folder": each registers the same kind of location, but only
    // the first has put a program there.
    if (configured.contains(QLatin1String("folder")))
        setRegistryValue(location, QStringLiteral("MSINFO"), tools.path());

    m_main->menuEntry(QStringLiteral("mnuAbout"))->trigger();
    ChildWindow* about = m_main->screen(QStringLiteral("frmAbout"));
    ModalAnswerer answers(MsgBox::OK);
    QTest::mouseClick(about->findChild<QPushButton*>(QStringLiteral("cmdSysInfo")), Qt::LeftButton);
    if (starts) {
        // The tool runs as a separate process and may create the marker after the click has
        // returned, so the check is repeated until it succeeds or times out.
        QTRY_VERIFY(QFile::exists(marker));
        QCOMPARE(answers.count(), 0);
    } else {
        QCOMPARE(answers.texts(), QStringList{"System Information Is Unavailable At This Time"});
        QCOMPARE(answers.titles(), QStringList{"Tomekeep"});
        // In the "path as list" row a working program does exist, so a missing marker shows that
        // the value was not used because of its type.
        QVERIFY(!QFile::exists(marker));
    }
}

// Supplies main() with the application object that widgets need. The include below is required
// because a class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(TestShellServices)
#include "tst_shellservices.moc"
