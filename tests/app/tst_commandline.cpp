/*
 * Starts the tomekeep program as a child process and compares its exit code, standard output and
 * standard error with tables of expected values. These process tests go through run, which strips
 * the display settings from the environment and folds the outcome into a Result. The state test
 * first builds a temporary catalogue and brings it into the state its row names, then hands the
 * command its arguments in the order that command takes them. Two further tests start no process
 * and ask CommandLine directly: one holds the usage and help texts against the table of headless
 * commands, the other checks what parse makes of an argument list.
 */
#include "CommandLine.h"

#include "TestSupport.h"

#include "store/Connection.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

// The command line as a user meets it: the real program, started where no display is.
class TestCommandLine final : public QObject
{
    Q_OBJECT

private slots:
    void optionsGiveTheirExitCodeAndOutput_data();
    void optionsGiveTheirExitCodeAndOutput();
    void usageListsEveryOption();
    void everyCommandGivesOneExitCodePerState_data();
    void everyCommandGivesOneExitCodePerState();
    void parseReadsWhatTheWindowNeeds_data();
    void parseReadsWhatTheWindowNeeds();
};

namespace {

struct Result
{
    // Stays -1 when the program did not start, did not finish in time or crashed. No row expects
    // -1, so each of these fails the comparison of exit codes.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program with `arguments` where no display is and no platform is chosen: the window
// toolkit would abort there, so whatever must work without one shows it.
Result run(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // A test run may itself have a platform set, such as offscreen. Passed on to the child, it
    // would hide a window toolkit that is started too early.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tomekeep"), arguments);
    // After a timeout or a failed start the default Result goes back with its -1. The QProcess
    // destructor then ends a child that still runs.
    if (!process.waitForFinished(60000))
        return {};
    Result result;
    // The exit code means something only after a normal exit, so a crash is mapped to -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

} // namespace

void TestCommandLine::optionsGiveTheirExitCodeAndOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // the start of standard output
    QTest::addColumn<QString>("err"); // the start of standard error

    // The usage line comes from CommandLine itself, so the rows test on which stream it appears
    // and after which message, not its wording.
    const QString usage = CommandLine::usageLine();
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
    QTest::newRow("--help after a catalogue")
        << QStringList{"/some/Tomekeep2000.mdb", "--help"} << 0 << usage << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QStringLiteral("Tomekeep 1.") << QString();
    QTest::newRow("unknown long option") << QStringList{"--frobnicate"} << 2 << QString()
                                         << QStringLiteral("tomekeep: unknown option --frobnicate\n") + usage;
    QTest::newRow("unknown short option")
        << QStringList{"-x"} << 2 << QString() << QStringLiteral("tomekeep: unknown option -x\n") + usage;
    QTest::newRow("two catalogues") << QStringList{"a/Tomekeep2000.mdb", "b/Tomekeep2000.mdb"} << 2
                                    << QString()
                                    << QStringLiteral("tomekeep: only one catalogue can be opened\n") + usage;
    // This option belongs to Qt and takes a value, but here nothing follows it.
    QTest::newRow("Qt option without its value")
        << QStringList{"-style"} << 2 << QString()
        << QStringLiteral("tomekeep: option -style needs a value\n") + usage;
    // The expected text ends with the message, so the row leaves open whether more follows it on
    // standard error.
    QTest::newRow("headless command not first") << QStringList{"x", "--export-pdf"} << 2 << QString()
                                                << QStringLiteral("tomekeep: --export-pdf must come first\n");
    // With both texts empty, standard output must stay empty and standard error must only say
    // something. The wording is left to the command.
    QTest::newRow("headless command, its own check")
        << QStringList{"--export-pdf"} << 2 << QString() << QString();
}

void TestCommandLine::optionsGiveTheirExitCodeAndOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Result result = run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.out.startsWith(out), qPrintable(result.out));
    QVERIFY2(result.err.startsWith(err), qPrintable(result.err));
    // Every string starts with an empty one, so the startsWith check above proves nothing for such
    // a row and silence needs its own comparison.
    if (out.isEmpty())
        QCOMPARE(result.out, QString());
    if (exitCode != 0)
        QVERIFY2(!result.err.isEmpty(), "a failure says why");
    else
        QCOMPARE(result.err, QString());
}

void TestCommandLine::everyCommandGivesOneExitCodePerState_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err"); // what standard error says
    // An entry may carry the command's first argument after a space; the test splits it there. Ten
    // entries in five states, and the read-only row below, make 51 rows.
    const QStringList commands{"--export-pdf",          "--export-pdf inventory",
                               "--export-pdf loans",    "--export-csv books",
                               "--export-csv all",      "--export-csv loans",
                               "--export-csv wishlist", "--export-csv goodreads",
                               "--import-csv",          "--backup"};
    for (const QString& command : commands) {
        const QByteArray name = command.toLatin1();
        QTest::newRow(name + ", damaged") << command << "damaged" << 1 << "is damaged";
        QTest::newRow(name + ", locked") << command << "locked" << 1 << "in use by another program";
        QTest::newRow(name + ", missing") << command << "missing" << 2 << "cannot open the catalogue";
        QTest::newRow(name + ", not a catalogue") << command << "not a catalogue" << 2 << "not a";
        // Said in the refusal's own words, as a damaged or locked one is.
        QTest::newRow(name + ", newer")
            << command << "newer" << 1 << "tomekeep: 'PATH' was made by a newer version";
    }
    // Only the import gets this state, since it is the command in the list that puts books into
    // the catalogue.
    QTest::newRow("--import-csv, read-only") << "--import-csv"
                                             << "read-only" << 1 << "read-only";
}

// 1 for a catalogue that cannot be used as it is, 2 only for a file that is missing or is no
// catalogue, whichever command meets it; the message names the state in plain words.
void TestCommandLine::everyCommandGivesOneExitCodePerState()
{
    QFETCH(QString, command);
    QFETCH(QString, state);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    TestSupport::initEnvironment();
    TestSupport::TempCatalogue catalogue;
    catalogue.addBook(QStringLiteral("Emma"));
    QString path = catalogue.path();
    // The list has two uses: it is what --import-csv reads, and it is the existing file that is no
    // catalogue.
    const QString books = QDir(catalogue.folder()).filePath(QStringLiteral("books.csv"));
    QFile list(books);
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("Title\r\nPersuasion\r\n");
    list.close();
    // Both are declared outside the branches so that the lock or the read-only file outlives its
    // branch and still holds while the program runs.
    std::unique_ptr<Connection> holder;
    std::unique_ptr<TestSupport::ReadOnlyFile> readOnly;
    if (state == u"damaged") {
        TestSupport::fillBooks(catalogue, 300);
        TestSupport::damageMiddle(path);
    } else if (state == u"locked") {
        holder = catalogue.connect();
        QSqlQuery lock(holder->database());
        // The transaction belongs to the connection and not to the query, which ends with this
        // branch. It is never committed, so the program meets the lock for as long as holder
        // lives.
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    } else if (state == u"missing") {
        // The folder is not made either, so the path is missing from its last folder on.
        path = QDir(catalogue.folder()).filePath(QStringLiteral("gone/Tomekeep2000.mdb"));
    } else if (state == u"not a catalogue") {
        path = books;
    } else if (state == u"newer") {
        // SQLite keeps this number in the file's header. One above the current version is the
        // smallest that counts as newer.
        catalogue.exec(QStringLiteral("pragma user_version = %1").arg(Schema::currentVersion + 1));
    } else if (state == u"read-only") {
        readOnly = std::make_unique<TestSupport::ReadOnlyFile>(path);
        if (!readOnly->isReadOnly())
            QSKIP("This system cannot make a file read-only for this user.");
    }
    const QString out = QDir(catalogue.folder()).filePath(QStringLiteral("out"));
    // "--export-pdf inventory" becomes an option and a report name. The bare "--export-pdf" gets
    // "title" as its report below, so all PDF forms then go on with the catalogue and the target
    // file.
    QStringList arguments = command.split(u' ');
    if (command == u"--export-pdf")
        arguments << QStringLiteral("title");
    // The order of the paths differs: an export takes the catalogue and then its target, the
    // import takes the list and then the catalogue, and the backup takes the catalogue alone.
    if (command.startsWith(u"--export-pdf"))
        arguments << path << out + QStringLiteral(".pdf");
    else if (command.startsWith(u"--export-csv"))
        arguments << path << out;
    else if (command == u"--import-csv")
        arguments << books << path;
    else
        arguments << path;
    const Result result = run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    // Done only now because some states change the path. The fetched text is a local copy, so the
    // row's own data stays as it was.
    err.replace(QStringLiteral("PATH"), path);
    QVERIFY2(result.err.contains(err), qPrintable(result.err));
    // These are pieces of SQLite's own wording for a damaged file; the user must get plain words
    // instead.
    QVERIFY2(!result.err.contains(QStringLiteral("btree")) &&
                 !result.err.contains(QStringLiteral("error code")),
             qPrintable(result.err));
}

void TestCommandLine::usageListsEveryOption()
{
    const QString usage = CommandLine::usageLine();
    QVERIFY(usage.startsWith(QStringLiteral("usage: tomekeep [CATALOGUE] | --help | --version")));
    // With an empty table the loop below would pass without having checked anything.
    QVERIFY(!CommandLine::headlessCommands().isEmpty());
    for (const CommandLine::HeadlessCommand& command : CommandLine::headlessCommands()) {
        const QString form = QLatin1String(command.option) + u' ' + QLatin1String(command.usage);
        QVERIFY2(usage.contains(form), command.option);
        QVERIFY2(CommandLine::helpText().contains(form), command.option);
    }
}

void TestCommandLine::parseReadsWhatTheWindowNeeds_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The enum travels as an int, which needs no metatype of its own.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("catalogue");
    QTest::newRow("nothing") << QStringList{} << int(CommandLine::Request::StartWindow) << QString();
    QTest::newRow("a catalogue") << QStringList{"/b/Tomekeep2000.mdb"}
                                 << int(CommandLine::Request::StartWindow)
                                 << QStringLiteral("/b/Tomekeep2000.mdb");
    // One Qt option takes a value and the other takes none, so "/b" is what remains. A parser that
    // miscounted would take "offscreen" for the catalogue or lose "/b".
    QTest::newRow("Qt's options pass") << QStringList{"-platform", "offscreen", "-reverse", "/b"}
                                       << int(CommandLine::Request::StartWindow) << QStringLiteral("/b");
    // The word after the command is left to the command and must not be taken for a catalogue.
    QTest::newRow("headless") << QStringList{"--export-pdf", "title"}
                              << int(CommandLine::Request::RunHeadless) << QString();
}

void TestCommandLine::parseReadsWhatTheWindowNeeds()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, kind);
    QFETCH(QString, catalogue);
    const CommandLine::Request request = CommandLine::parse(arguments);
    QCOMPARE(int(request.kind), kind);
    QCOMPARE(request.catalogue, catalogue);
    // The command pointer is set exactly when the request is a headless one, so a caller may rely
    // on either to tell the two apart.
    QCOMPARE(request.command != nullptr, kind == CommandLine::Request::RunHeadless);
}

// A core application is enough for applicationDirPath in run, and the test itself then needs no
// display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
