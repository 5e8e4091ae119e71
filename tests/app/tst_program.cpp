/*
 * Plays whole sessions of the program in a child process and judges them by how the process ended,
 * by the messages it printed and by the catalogue left on disk. A session is a list of step names
 * joined by commas, which runProgram passes in an environment variable; what comes back is a Run.
 * The tests work on a temporary catalogue or folder of their own, so a session may change or
 * damage it. Where the disk is checked, that happens only after the child has ended.
 */
#include "TestSupport.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::TempCatalogue;

namespace {

// The checks compare these texts letter for letter, line ends and spaces included, so they must
// change together with the program's.
const QString incorrectName = QStringLiteral("Incorrect database name. \r\nPlease try again or 'Exit'");
const QString doesNotExist = QStringLiteral("Database does not exist!\r\nPlease try again or 'Exit'");

// The tomekeep program next to this test, run to its end with the given arguments and test
// steps (see TestSteps.h): its exit status and the messages it showed.
struct Run
{
    // The defaults describe a failed run, so a program that hangs or does not start cannot pass
    // for a clean exit.
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QString messages;
    QString errors;
};

// `program`, or the tomekeep program next to this test.
Run runProgram(const QStringList& arguments, const QString& steps, QString program = {},
               const QMap<QString, QString>& alsoSet = {})
{
    if (program.isEmpty())
        program = QCoreApplication::applicationDirPath() + QStringLiteral("/tomekeep");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TOMEKEEP_TEST_STEPS"), steps);
    // Set last, so an entry here replaces a variable of the same name that was inherited, as
    // XDG_CONFIG_HOME may be.
    for (auto variable = alsoSet.begin(); variable != alsoSet.end(); ++variable)
        environment.insert(variable.key(), variable.value());
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run run;
    if (!process.waitForFinished(60000)) {
        // A hanging program is killed and waited for, so that it no longer uses the test's files
        // when their folder is removed.
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.exitStatus = process.exitStatus();
    run.messages = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace

class tst_program final : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. runProgram copies the environment anew at each call, so a
    // variable set here reaches the program too.
    void initTestCase() { TestSupport::initEnvironment(); }

    void exitsCleanlyAfterEveryFlow_data();
    void exitsCleanlyAfterEveryFlow();
    void catalogueOnCommandLineIsChecked_data();
    void catalogueOnCommandLineIsChecked();
    void readOnlyCatalogueOpensWithANotice();
    void killedDeleteLeavesTheBookAndItsHistoryAsTheyWere_data();
    void killedDeleteLeavesTheBookAndItsHistoryAsTheyWere();
};

void tst_program::exitsCleanlyAfterEveryFlow_data()
{
    // "folder" and "file" say what is passed as argument. Empty means no argument, and the steps
    // then open the catalogue through the open screen.
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("steps");
    // True just for the rows with mnuClose among their steps: leaving by Exit alone must not
    // announce a closed catalogue.
    QTest::addColumn<bool>("closesCatalogue");
    QTest::newRow("folder on the command line, Exit") << "folder"
                                                      << "mnuExit" << false;
    QTest::newRow("file on the command line, Exit") << "file"
                                                    << "mnuExit" << false;
    QTest::newRow("command line, Close Catalogue, Exit") << "folder"
                                                         << "mnuClose,mnuExit" << true;
    QTest::newRow("command line, a screen open, Exit") << "file"
                                                       << "mnuStats,mnuExit" << false;
    QTest::newRow("File > Open Catalogue, Exit") << ""
                                                 << "mnuOpen,frmOpen/cmdOpen,mnuExit" << false;
    QTest::newRow("File > Open Catalogue, Close Catalogue, Exit")
        << ""
        << "mnuOpen,frmOpen/cmdOpen,mnuClose,mnuExit" << true;
}

void tst_program::exitsCleanlyAfterEveryFlow()
{
    QFETCH(QString, given);
    QFETCH(QString, steps);
    QFETCH(bool, closesCatalogue);
    const TempCatalogue catalogue(TempCatalogue::Demo);
    QStringList arguments;
    if (given == QLatin1String("folder"))
        arguments << catalogue.folder();
    else if (given == QLatin1String("file"))
        arguments << catalogue.path();
    // The open screen proposes the catalogue next to the program: a copy of the program sits
    // beside the test's catalogue.
    const QString program = catalogue.folder() + QStringLiteral("/tomekeep");
    // QFile::copy takes the permissions along, so the copy can be started.
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/tomekeep"), program));

    const Run run = runProgram(arguments, steps, program);
    // Checked before the exit code, which has no meaning after a crash.
    QVERIFY2(run.exitStatus == QProcess::NormalExit, qPrintable(run.errors));
    QCOMPARE(run.exitCode, 0);
    // The command line opens without the success message; the open screen shows it.
    QCOMPARE(run.messages.contains(QStringLiteral("Tomekeep Sucessfully opened")), given.isEmpty());
    // Compared in both directions: the message must appear where the catalogue is closed and must
    // be absent elsewhere.
    QCOMPARE(run.messages.contains(QStringLiteral("Catalogue %1 closed!").arg(catalogue.path())),
             closesCatalogue);
    // This message would mean that a step ran while no catalogue was open.
    QVERIFY2(!run.messages.contains(QStringLiteral("Please open Tomekeep database first!")),
             qPrintable(run.messages));
}

void tst_program::killedDeleteLeavesTheBookAndItsHistoryAsTheyWere_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("killed once the delete and its history are written") << true;
    QTest::newRow("not killed") << false;
}

// The book screen's Delete, and the program killed before its transaction commits: the book
// and the history's record of its deletion are both there or both not.
void tst_program::killedDeleteLeavesTheBookAndItsHistoryAsTheyWere()
{
    QFETCH(bool, killed);
    const TempCatalogue catalogue(TempCatalogue::Demo);
    // Counted before the run, as the measure for the count afterwards.
    const int books = catalogue.scalar("select count(*) from tblBook").toInt();
    // Settings of its own, in which the book screen deletes without asking first.
    QTemporaryDir settings;
    // QFile makes no folders, so the one for the settings file must exist first.
    QVERIFY(QDir(settings.path()).mkpath(QStringLiteral("Tomekeep")));
    QFile conf(settings.filePath(QStringLiteral("Tomekeep/Tomekeep.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("[frmBookMaintenance]\nDeletePrompt=N\n");
    // Closing writes the buffered text out; the program reads the file as soon as it starts.
    conf.close();
    QMap<QString, QString> environment{{"XDG_CONFIG_HOME", settings.path()}};
    if (killed)
        environment.insert("TOMEKEEP_TEST_KILL_BEFORE_COMMIT", "1");
    const Run run = runProgram(
        {catalogue.path()}, QStringLiteral("mnuBooks,frmBookMaintenance/cmdDelete,mnuExit"), {}, environment);
    // 86 is the exit code of the run that is stopped before its commit. If the program never came
    // to that point it would end with 0 and fail here.
    QCOMPARE(run.exitCode, killed ? 86 : 0);
    // This is the first look at the file after the kill, and opening it lets SQLite roll back a
    // transaction left unfinished. Of 10 books, 10 must remain after a kill and 9 after a
    // completed delete.
    QCOMPARE(catalogue.scalar("select count(*) from tblBook").toInt(), killed ? books : books - 1);
    // A history row without an after-image stands for a deletion.
    const int deletions = catalogue
                              .scalar("select count(*) from tblHistoryRow where RowTable = 'tblBook'"
                                      " and RowAfter is null")
                              .toInt();
    QCOMPARE(deletions, killed ? 0 : 1);
    // Holds in both cases: neither the kill nor the normal end may leave a history action open.
    QCOMPARE(catalogue.scalar("select count(*) from tblHistoryAction where ActionOpen = 1").toInt(), 0);
    QCOMPARE(catalogue.scalar("pragma integrity_check").toString(), QStringLiteral("ok"));
}

void tst_program::catalogueOnCommandLineIsChecked_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("message");
    // No such file is made, yet the message is about the name: the name is checked before the file
    // is looked for.
    QTest::newRow("wrong file name") << "other.mdb" << incorrectName;
    QTest::newRow("missing file") << "missing/Tomekeep2000.mdb" << doesNotExist;
    // A folder stands for the catalogue inside it, so an empty one gives the same message as a
    // missing file.
    QTest::newRow("folder without a catalogue") << "empty" << doesNotExist;
    // The name is right and the file exists, so only its content can lead to the refusal. The row
    // holds just the start of the message.
    QTest::newRow("not a catalogue") << "text/Tomekeep2000.mdb"
                                     << "The file is not a Tomekeep catalogue:";
}

void tst_program::catalogueOnCommandLineIsChecked()
{
    QFETCH(QString, argument);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("empty")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("text")));
    QFile text(dir.filePath(QStringLiteral("text/Tomekeep2000.mdb")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a database at all, only some text");
    text.close();

    // Nothing is open afterwards: Close Catalogue asks for a catalogue.
    const Run run = runProgram({dir.filePath(argument)}, QStringLiteral("mnuClose,mnuExit"));
    // A refused catalogue does not end the program: it goes on to the steps and leaves normally.
    QCOMPARE(run.exitCode, 0);
    // The refusal must be the first message, ahead of the one that mnuClose brings.
    QVERIFY2(run.messages.startsWith(message), qPrintable(run.messages));
    QVERIFY2(run.messages.contains(QStringLiteral("Please open Tomekeep database first!")),
             qPrintable(run.messages));
}

void tst_program::readOnlyCatalogueOpensWithANotice()
{
    const TempCatalogue catalogue(TempCatalogue::Demo);
    // Must live until the program has ended, so it is a named local and not a temporary.
    const TestSupport::ReadOnlyFile readOnly(catalogue.path());
    if (!readOnly.isReadOnly())
        QSKIP("This system cannot make a file read-only for this user.");
    const Run run = runProgram({catalogue.path()}, QStringLiteral("mnuClose,mnuExit"));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(
        run.messages.startsWith(
            QStringLiteral("The catalogue %1 is read-only: changes cannot be saved.").arg(catalogue.path())),
        qPrintable(run.messages));
    // Shows that the catalogue was opened in spite of the notice, since Close finds it open and
    // names it.
    QVERIFY2(run.messages.contains(QStringLiteral("Catalogue %1 closed!").arg(catalogue.path())),
             qPrintable(run.messages));
}

QTEST_GUILESS_MAIN(tst_program)

#include "tst_program.moc"
