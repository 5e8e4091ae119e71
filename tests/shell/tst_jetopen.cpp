// File > Open Catalogue on a catalogue kept as a Jet file: the question, Yes (progress, summary,
// then opened as any catalogue), No and Cancel (nothing changed).
#include "CatalogueFile.h"
#include "JetCatalogueOpen.h"
#include "JetDamage.h"
#include "MDIForm1.h"
#include "TestSupport.h"
#include "jet/JetCatalogueFixture.h"
#include "jet/JetFile.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "window/ChildWindow.h"
#include "window/MessageBox.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What the user answers to each window of the conversion, and what they saw.
struct Answers
{
    // Button pressed on the first message box only; later boxes are answered with OK.
    int question = MsgBox::Yes;
    bool cancelProgress = false;
    // Texts of the message boxes in the order they came, so index 0 is the question.
    QStringList messages;
    // Stays empty when no summary dialog was shown, which the refusing and cancelling tests rely
    // on.
    QString summary;
    bool progressShown = false;
};

} // namespace

// Each test starts with an empty folder and a new main window, writes a Jet catalogue into the
// folder and drives the real menus and dialogs. Two helpers do the driving: openThroughScreen
// converts in place through the open screen, importThroughMenu converts into another folder. Both
// record what appeared, and the tests then compare that record with the files on disk and the
// current catalogue.
class tst_jetopen final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestSupport::initEnvironment();
        // A failure here makes QtTest skip the tests, so a run without the variable stops with
        // this message instead of failing later in each conversion.
        QVERIFY2(!qEnvironmentVariableIsEmpty("TOMEKEEP_PROGRAM"),
                 "TOMEKEEP_PROGRAM names the program the window runs to convert (ctest sets it)");
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_jet = m_dir->filePath("Tomekeep2000.mdb");
        m_main = std::make_unique<MDIForm1>();
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }
    // The order matters: first the window, then the open catalogue, and the folder last, so that
    // its files are removed only after their users are gone.
    void cleanup()
    {
        m_main.reset();
        CatalogueFile::close();
        m_dir.reset();
    }

    // Converting in place swaps the files: the new catalogue takes over the path of the Jet file,
    // whose bytes live on under the name with "(Jet original)".
    void yesConvertsShowsWhatCameAcrossAndOpens_data()
    {
        QTest::addColumn<bool>("broken");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("caption");
        QTest::newRow("whole") << false << "Every row came across unchanged."
                               << QStringLiteral("Tomekeep - Open Catalogue: Zoë's Library — Ωμέγα");
        QTest::newRow("mended rows") << true << "Rows mended (4):"
                                     << "Tomekeep - Open Catalogue: No name given";
    }
    void yesConvertsShowsWhatCameAcrossAndOpens()
    {
        QFETCH(bool, broken);
        QFETCH(QString, shown);
        // The text after the first colon and its space is the catalogue's name; it is cut out
        // below to look for the same name in the summary.
        QFETCH(QString, caption);
        JetCatalogueFixture::create(m_jet, {60, broken});
        const QByteArray original = TestSupport::fileChecksum(m_jet);
        Answers answers;
        openThroughScreen(answers);
        // value() gives an empty string when no message came, so a missing question shows up as a
        // failed check rather than a read past the end.
        QCOMPARE(answers.messages.value(0).contains("Convert it into Tomekeep's own format now?"), true);
        QVERIFY(answers.messages.value(0).contains("Tomekeep2000 (Jet original).mdb"));
        // The semicolon ends the number, so 60 can't be matched by 600. The broken fixture is
        // expected to bring 62 books for the 60 asked for.
        QVERIFY2(answers.summary.contains("Books: " + QString::number(broken ? 62 : 60) + ";"),
                 qPrintable(answers.summary));
        QVERIFY(answers.summary.contains(shown));
        // The summary comes from the command the window runs, texts outside ASCII whole.
        QVERIFY2(answers.summary.contains("Catalogue: " + caption.mid(caption.indexOf(u':') + 2)),
                 qPrintable(answers.summary));
        QCOMPARE(answers.messages.value(1), QStringLiteral("Tomekeep Sucessfully opened"));
        QCOMPARE(CurrentCatalogue::instance().path(), m_jet);
        QCOMPARE(m_main->windowTitle(), caption);
        // Together with the path check above this shows that the file opened is the converted one,
        // though its name is unchanged.
        QVERIFY(!JetFile::isJet(m_jet));
        QCOMPARE(TestSupport::fileChecksum(m_dir->filePath("Tomekeep2000 (Jet original).mdb")), original);
        QVERIFY(!m_main->screen("frmOpen"));
    }

    void noOrCancelLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("No") << false;
        QTest::newRow("Cancel during the conversion") << true;
    }
    void noOrCancelLeavesEverythingAsItWas()
    {
        QFETCH(bool, cancel);
        // The Cancel row depends on the progress window appearing, so it gets 4000 books to
        // convert, while the No row never starts and needs only a few.
        JetCatalogueFixture::create(m_jet, {cancel ? 4000 : 10, false});
        const QByteArray original = TestSupport::fileChecksum(m_jet);
        Answers answers;
        answers.question = cancel ? MsgBox::Yes : MsgBox::No;
        answers.cancelProgress = cancel;
        openThroughScreen(answers);
        // Guards both rows: after No there must be no progress window, and in the Cancel row it
        // must really have appeared, or nothing was cancelled.
        QCOMPARE(answers.progressShown, cancel);
        QVERIFY(answers.summary.isEmpty());
        QCOMPARE(answers.messages.size(), 1); // the question, nothing after it
        QCOMPARE(TestSupport::fileChecksum(m_jet), original);
        // Hidden files are listed as well, so a leftover working file would be noticed whatever
        // its name.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Tomekeep2000.mdb"});
        QVERIFY(CurrentCatalogue::instance().path().isEmpty());
        QVERIFY(m_main->screen("frmOpen"));
    }

    // Unlike opening, importing leaves the Jet file under its own name, makes no "(Jet original)"
    // file and doesn't make the result the current catalogue.
    void importMenuEntryConvertsIntoAChosenFolder()
    {
        JetCatalogueFixture::create(m_jet, {30, false});
        const QByteArray original = TestSupport::fileChecksum(m_jet);
        // File: ... Print Labels, a separator, Import > Catalogue from Jet File..., ... Exit.
        const QList<QAction*> file = m_main->findChild<QMenu*>("mnuFile")->actions();
        // Gives the position of an entry in the File menu; a name that isn't there gives the
        // number of entries.
        const auto at = [&file](const QString& name) {
            return std::find_if(file.begin(), file.end(),
                                [&name](QAction* a) { return a->objectName() == name; }) -
                   file.begin();
        };
        QCOMPARE(at("mnuSepExchange"), at("mnuPrintLabels") + 1);
        QCOMPARE(file[at("mnuSepExchange") + 1]->menu()->objectName(), QStringLiteral("mnuImport"));
        QAction* entry = m_main->menuEntry("mnuImportJet");
        QVERIFY(entry);
        QCOMPARE(entry->text(), QStringLiteral("Catalogue from Jet File…"));

        const QString folder = m_dir->filePath("converted");
        const QStringList shown = importThroughMenu(m_jet, folder);
        // The record holds names for dialogs and texts for message boxes, so the first three are
        // compared exactly and the fourth, which goes on with more text, only by its beginning.
        QCOMPARE(shown.mid(0, 3), QStringList({"cdgJetFile", "cdgJetFolder", "dlgJetSummary"}));
        QVERIFY(shown.value(3).startsWith("The new catalogue is "));
        QCOMPARE(TestSupport::fileChecksum(m_jet), original);
        QVERIFY(!QFileInfo::exists(m_dir->filePath("Tomekeep2000 (Jet original).mdb")));
        // Opened through a connection of its own, since the import leaves no current catalogue to
        // ask.
        Connection catalogue(
            CurrentCatalogue::connectionStringFor(QDir(folder).filePath("Tomekeep2000.mdb")));
        catalogue.open();
        QVERIFY(CurrentCatalogue::instance().path().isEmpty());
    }

    // A file that crashed the reader, or fooled it, once ended the whole program: the window
    // now says the file is damaged, nothing is left behind, and converting goes on working.
    void damagedFileIsRefusedAndTheProgramGoesOn_data()
    {
        QTest::addColumn<int>("damage"); // -1: the reader crashes on the file
        QTest::addColumn<QString>("reason");
        QTest::newRow("usage-map pointer to no row")
            << int(JetDamage::Kind::UsageMapRowMissing) << "table tblBook is damaged";
        QTest::newRow("last page zeroed")
            << int(JetDamage::Kind::LastPageZeroed) << "table MSysObjects is damaged";
        QTest::newRow("a crash reading it") << -1 << "the file is damaged: the Jet library failed on it";
    }
    void damagedFileIsRefusedAndTheProgramGoesOn()
    {
        QFETCH(int, damage);
        QFETCH(QString, reason);
        JetCatalogueFixture::create(m_jet, {200, false});
        if (damage >= 0)
            JetDamage::damage(m_jet, JetDamage::Kind(damage));
        else
            qputenv("TOMEKEEP_JET_CRASH_READING", "1");
        // Runs on every way out, including a failed check that returns early, so the variable
        // can't reach the tests that follow.
        const auto stopCrashing = qScopeGuard([] { qunsetenv("TOMEKEEP_JET_CRASH_READING"); });
        // Taken after the damage is done, so the comparison below is with the damaged file as the
        // window found it.
        const QByteArray before = TestSupport::fileChecksum(m_jet);
        Answers answers;
        openThroughScreen(answers);
        // The question and then the refusal; it also makes sure that messages[1] exists before it
        // is read.
        QCOMPARE(answers.messages.size(), 2);
        QVERIFY2(answers.messages[1].startsWith("The catalogue could not be converted:") &&
                     answers.messages[1].contains(reason),
                 qPrintable(answers.messages[1]));
        QVERIFY(answers.summary.isEmpty());
        QCOMPARE(TestSupport::fileChecksum(m_jet), before);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Tomekeep2000.mdb"});
        QVERIFY(CurrentCatalogue::instance().path().isEmpty());
        QVERIFY(m_main->screen("frmOpen"));

        // Cleared by hand already here, because the second conversion in this same test has to
        // succeed. The guard clearing it again at the end does no harm.
        qunsetenv("TOMEKEEP_JET_CRASH_READING");
        // A sound catalogue of the same name in a subfolder, leaving the damaged one where it is.
        const QString whole = m_dir->filePath("whole/Tomekeep2000.mdb");
        QVERIFY(QDir().mkpath(QFileInfo(whole).absolutePath()));
        JetCatalogueFixture::create(whole, {20, false});
        const QString folder = m_dir->filePath("converted");
        QCOMPARE(importThroughMenu(whole, folder).mid(0, 3),
                 QStringList({"cdgJetFile", "cdgJetFolder", "dlgJetSummary"}));
        Connection catalogue(
            CurrentCatalogue::connectionStringFor(QDir(folder).filePath("Tomekeep2000.mdb")));
        catalogue.open();
    }

private:
    // File > Import > Catalogue from Jet File on `source`, into `folder`: what the user saw, in
    // order (the dialogs' names, the messages' texts).
    QStringList importThroughMenu(const QString& source, const QString& folder)
    {
        // QVERIFY returns without a value when it fails, which a function returning a list can't
        // do, hence the lambda. A failure is recorded, but the import still goes on.
        [&] { QVERIFY(QDir().mkpath(folder)); }();
        QStringList shown;
        // Has to exist before the menu entry is triggered, as the dialogs hold up that call until
        // somebody answers them.
        TestSupport::ModalAnswerer answerer([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                shown << dialog->objectName();
                // Both choices use the same kind of dialog, told apart by name: the one for the
                // file gets the source, the other the target folder.
                TestSupport::acceptFileDialog(dialog,
                                              dialog->objectName() == u"cdgJetFile" ? source : folder);
            } else if (auto* summary = qobject_cast<dlgJetSummary*>(modal)) {
                shown << summary->objectName();
                summary->accept();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                shown << box->text();
                TestSupport::pressMessageBoxButton(box, MsgBox::OK);
            }
        });
        m_main->menuEntry("mnuImportJet")->trigger();
        return shown;
    }

    // Fills `answers` while the dialogs run. A failed check in here returns only to the calling
    // test, which carries on with whatever was recorded.
    void openThroughScreen(Answers& answers)
    {
        m_main->menuEntry("mnuOpen")->trigger();
        QWidget* screen = m_main->screen("frmOpen");
        QVERIFY(screen);
        TestSupport::requiredChild<QLineEdit>(screen, "txtDataBase")->setText(m_jet);
        TestSupport::ModalAnswerer answerer([&answers](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                answers.messages << box->text();
                // The text has just been added, so a size of 1 means this is the first box, the
                // question.
                TestSupport::pressMessageBoxButton(box, answers.messages.size() == 1 ? answers.question
                                                                                     : MsgBox::OK);
            } else if (auto* progress = qobject_cast<QProgressDialog*>(modal)) {
                answers.progressShown = true;
                if (answers.cancelProgress)
                    progress->cancel();
            } else if (auto* summary = qobject_cast<dlgJetSummary*>(modal)) {
                answers.summary = summary->text();
                summary->accept();
            } else {
                // An unexpected modal window is closed, otherwise the click below would wait for
                // it.
                modal->close();
            }
        });
        TestSupport::requiredChild<QPushButton>(screen, "cmdOpen")->click();
    }

    // Declared before the window, so that it is destroyed after it even if cleanup didn't run.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MDIForm1> m_main;
    // Path of the Jet file in the test's folder; after a successful opening the converted
    // catalogue is at this same path.
    QString m_jet;
};

// Creates the application object that the windows and dialogs need.
QTEST_MAIN(tst_jetopen)
#include "tst_jetopen.moc"
