/*
 * Checks the command line in two ways: by running the real executable and comparing its exit code
 * and both output streams, and by calling the CommandLine functions directly in this process.
 * Data-driven tests get their rows from the method of the same name ending in _data, which Qt Test
 * calls first. run() starts the tomekeep program that stands in the same folder as this test
 * binary, so it must have been built there. The test process opens no window itself and uses the
 * main function without a GUI.
 */
#include "CommandLine.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

// The command line as a user meets it: the real program, started where no display is.
class TestCommandLine final : public QObject
{
    Q_OBJECT

private slots:
    void optionsGiveTheirExitCodeAndOutput_data();
    void optionsGiveTheirExitCodeAndOutput();
    void usageListsEveryOption();
    void parseReadsWhatTheWindowNeeds_data();
    void parseReadsWhatTheWindowNeeds();
};

namespace {

struct Result
{
    // Stays -1 after a timeout, a failed start or a crash. The data rows expect 0 or 2, so such a
    // run fails the comparison.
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
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tomekeep"), arguments);
    // False when the program could not start or is still running after 60000 ms. The QProcess
    // destructor then kills what is left of it.
    if (!process.waitForFinished(60000))
        return {};
    Result result;
    // Qt gives exitCode() a meaning after a normal exit only, so a crash is mapped to -1.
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

    // Taken from the function the program is expected to use, so these rows check that the usage
    // is printed; usageListsEveryOption checks its wording.
    const QString usage = CommandLine::usageLine();
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
    QTest::newRow("--help after a catalogue")
        << QStringList{"/some/Tomekeep2000.mdb", "--help"} << 0 << usage << QString();
    // Compared as a beginning, so the digits after "1." may change without touching this row.
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QStringLiteral("Tomekeep 1.") << QString();
    QTest::newRow("unknown long option") << QStringList{"--frobnicate"} << 2 << QString()
                                         << QStringLiteral("tomekeep: unknown option --frobnicate\n") + usage;
    QTest::newRow("unknown short option")
        << QStringList{"-x"} << 2 << QString() << QStringLiteral("tomekeep: unknown option -x\n") + usage;
    QTest::newRow("two catalogues") << QStringList{"a/Tomekeep2000.mdb", "b/Tomekeep2000.mdb"} << 2
                                    << QString()
                                    << QStringLiteral("tomekeep: only one catalogue can be opened\n") + usage;
    QTest::newRow("Qt option without its value")
        << QStringList{"-style"} << 2 << QString()
        << QStringLiteral("tomekeep: option -style needs a value\n") + usage;
    QTest::newRow("headless command not first") << QStringList{"x", "--export-pdf"} << 2 << QString()
                                                << QStringLiteral("tomekeep: --export-pdf must come first\n");
    // The empty error text does not ask for silence: any text starts with an empty one, and exit
    // code 2 makes the test demand some message.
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
    // startsWith accepts any output when nothing is expected, so that case needs a comparison of
    // its own.
    if (out.isEmpty())
        QCOMPARE(result.out, QString());
    // Ties standard error to the exit code: a failure must write something there, a success
    // nothing. The --help rows thus also fail on a stray warning.
    if (exitCode != 0)
        QVERIFY2(!result.err.isEmpty(), "a failure says why");
    else
        QCOMPARE(result.err, QString());
}

void TestCommandLine::usageListsEveryOption()
{
    const QString usage = CommandLine::usageLine();
    QVERIFY(usage.startsWith(QStringLiteral("usage: tomekeep [CATALOGUE] | --help | --version")));
    // With an empty list the loop below would pass without checking anything.
    QVERIFY(!CommandLine::headlessCommands().isEmpty());
    for (const CommandLine::HeadlessCommand& command : CommandLine::headlessCommands()) {
        // Option and usage joined by one space, the exact form both texts must contain.
        const QString form = QLatin1String(command.option) + u' ' + QLatin1String(command.usage);
        QVERIFY2(usage.contains(form), command.option);
        QVERIFY2(CommandLine::helpText().contains(form), command.option);
    }
}

void TestCommandLine::parseReadsWhatTheWindowNeeds_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Stored as an int, so the enum needs no meta type of its own; the test casts the parsed kind
    // the same way.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("catalogue");
    QTest::newRow("nothing") << QStringList{} << int(CommandLine::Request::StartWindow) << QString();
    QTest::newRow("a catalogue") << QStringList{"/b/Tomekeep2000.mdb"}
                                 << int(CommandLine::Request::StartWindow)
                                 << QStringLiteral("/b/Tomekeep2000.mdb");
    // -platform takes "offscreen" as its value and -reverse takes none, which leaves "/b" as the
    // catalogue.
    QTest::newRow("Qt's options pass") << QStringList{"-platform", "offscreen", "-reverse", "/b"}
                                       << int(CommandLine::Request::StartWindow) << QStringLiteral("/b");
    // "title" belongs to the headless command and must not be taken for a catalogue.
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
    // command must be set for RunHeadless and null for StartWindow.
    QCOMPARE(request.command != nullptr, kind == CommandLine::Request::RunHeadless);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
