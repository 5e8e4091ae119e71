// The growth table: how time and memory grow with the catalogue, from 10,000 to 1,000,000 books
// (3 topics a book). Each command runs as a process of its own, as a user or a script runs it,
// so its peak resident memory is the system's count for that process alone (wait4's
// ru_maxrss), beside the same for its floor: SQLite's command line doing the same reads or
// writes, a plain one-thread painter printing the same rows, mdbtools' mdb-export.
#include "BenchSupport.h"

#include "MDIForm1.h"
#include "jet/JetCatalogueFixture.h"
#include "report/ReportPainter.h"
#include "report/TextMetrics.h"
#include "store/Schema.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

extern char** environ;

namespace Bench {
namespace {

// The memory goals: no command above this, and the exports and imports within twice their
// floor's peak plus what a Qt program with its painting threads holds before any catalogue.
constexpr double peakAtMostMb = 1536;
constexpr double constantMb = 160;

struct Run
{
    double seconds = -1;
    double peakMb = -1;
    int exitCode = -1;
};

// Runs a program to its end, its output to `output` (or nowhere), and measures it. It is started
// by GNU time, which reports its peak: a process started straight from this one would count this
// one's own peak too, as Linux carries it over the exec of a child.
Run runProcess(const QString& program, const QStringList& arguments, const QString& output = {})
{
    QTemporaryFile result;
    if (!result.open())
        return {};
    std::vector<QByteArray> words{
        "/usr/bin/time",           "-f", "%M %x", "-o", QFile::encodeName(result.fileName()),
        QFile::encodeName(program)};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = output.isEmpty() ? QByteArray("/dev/null") : QFile::encodeName(output);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Run run;
    QElapsedTimer clock;
    clock.start();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child)
        return run;
    run.seconds = clock.nsecsElapsed() / 1e9;
    // "PEAK_KB EXIT", after a line of its own when the command did not end well.
    const QList<QByteArray> reported = result.readAll().trimmed().split('\n').last().split(' ');
    run.peakMb = reported.value(0).toDouble() / 1024.0;
    run.exitCode = reported.size() == 2 ? reported[1].toInt() : -1;
    return run;
}

QString programBeside(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// The benchmark itself in a child process, doing one thing (see growthChild).
Run runChild(const QStringList& arguments)
{
    return runProcess(QCoreApplication::applicationFilePath(), QStringList{"--growth-child"} + arguments);
}

void printHeader()
{
    std::printf("\n%-34s %9s %9s %10s %9s   %9s %10s   %s\n", "command", "books", "time s", "peak MB",
                "KiB/book", "floor s", "floor MB", "memory goal");
}

// One line: the command beside its floor, and whether its memory keeps the goals.
bool printLine(const QString& what, int books, const Run& run, const Run& floor, bool heldToFloor,
               double timeGoal = -1)
{
    const bool ran = run.exitCode == 0;
    bool ok = ran && run.peakMb <= peakAtMostMb;
    QString goal = QStringLiteral("peak <= %1 MB").arg(peakAtMostMb);
    if (heldToFloor && floor.peakMb >= 0) {
        const double limit = 2 * floor.peakMb + constantMb;
        ok = ok && run.peakMb <= limit;
        goal = QStringLiteral("<= 2 x floor + %1 = %2 MB").arg(constantMb).arg(limit, 0, 'f', 0);
    }
    if (timeGoal > 0) {
        ok = ok && run.seconds <= timeGoal;
        goal += QStringLiteral(", time <= %1 s").arg(timeGoal);
    }
    const QString floorTime =
        floor.seconds >= 0 ? QString::number(floor.seconds, 'f', 2) : QStringLiteral("-");
    const QString floorPeak = floor.peakMb >= 0 ? QString::number(floor.peakMb, 'f', 1) : QStringLiteral("-");
    std::printf("%-34s %9d %9.2f %10.1f %9.2f   %9s %10s   %s %s%s\n", qPrintable(what), books, run.seconds,
                run.peakMb, run.peakMb * 1024.0 / std::max(1, books), qPrintable(floorTime),
                qPrintable(floorPeak), qPrintable(goal), ok ? "ok" : "MISSED",
                ran ? "" : qPrintable(QStringLiteral(" (exit %1)").arg(run.exitCode)));
    std::fflush(stdout);
    return ok;
}

QString copyOf(const QString& catalogue, const QString& folder)
{
    QDir().mkpath(folder);
    const QString copy = QDir(folder).filePath(QStringLiteral("Tomekeep2000.mdb"));
    QFile::remove(copy);
    QFile::copy(catalogue, copy);
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

QString emptyCatalogue(const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("Tomekeep2000.mdb"));
    Schema::createCatalogue(path, QStringLiteral("Growth"));
    return path;
}

bool growAt(int books, const QString& cache)
{
    const QString catalogue = generatedCatalogue(cache, books, 3);
    const QDir work(QDir(cache).filePath(QStringLiteral("growth-work")));
    QDir(work.path()).removeRecursively();
    const QString copy = copyOf(catalogue, work.filePath(QStringLiteral("catalogue")));
    const QString tomekeep = programBeside(QStringLiteral("tomekeep"));
    const QString sqlite = QStringLiteral("/usr/bin/sqlite3");
    bool ok = true;

    // Start, open and the whole list, in a process of its own; beside it the statements read.
    QString statements;
    for (const char* statement : startStatements())
        statements += QLatin1String(statement) + QStringLiteral(";\n");
    const Run start = runChild({QStringLiteral("start"), copy});
    const Run startFloor = runProcess(sqlite, {catalogue, statements});
    ok &= printLine(QStringLiteral("start, open, whole list"), books, start, startFloor, false,
                    books >= 1000000 ? 2.5 : -1);

    const QString pdf = work.filePath(QStringLiteral("out.pdf"));
    const QString plainPdf = work.filePath(QStringLiteral("plain.pdf"));
    const Run title =
        runProcess(tomekeep, {QStringLiteral("--export-pdf"), QStringLiteral("title"), copy, pdf});
    const Run titleFloor = runChild({QStringLiteral("plain-title"), catalogue, plainPdf});
    ok &= printLine(QStringLiteral("title listing PDF"), books, title, titleFloor, true);
    const Run labels =
        runProcess(tomekeep, {QStringLiteral("--export-pdf"), QStringLiteral("labels"), copy, pdf});
    const Run labelsFloor = runChild({QStringLiteral("plain-labels"), catalogue, plainPdf});
    // Whole process, as the labels' goals have it: under 3 s at 32,767 books, 10 s at 100,000.
    const double labelsGoal = books == 32767 ? 3 : books == 100000 ? 10 : -1;
    ok &= printLine(QStringLiteral("labels PDF (fill and print)"), books, labels, labelsFloor, true,
                    labelsGoal);
    QFile::remove(pdf);
    QFile::remove(plainPdf);

    const QString csv = work.filePath(QStringLiteral("books.csv"));
    const Run exportCsv =
        runProcess(tomekeep, {QStringLiteral("--export-csv"), QStringLiteral("books"), copy, csv});
    const Run exportFloor =
        runProcess(sqlite,
                   {QStringLiteral("-csv"), QStringLiteral("-header"), catalogue,
                    QStringLiteral("select * from tblBook b left join tblPublisher p on p.PublisherID = "
                                   "b.BookPublisherId order by b.BookID")},
                   work.filePath(QStringLiteral("sqlite.csv")));
    ok &= printLine(QStringLiteral("--export-csv books"), books, exportCsv, exportFloor, true);

    const QString importTarget = emptyCatalogue(work.filePath(QStringLiteral("import")));
    const Run importCsv = runProcess(tomekeep, {QStringLiteral("--import-csv"), csv, importTarget});
    const QString floorTarget = emptyCatalogue(work.filePath(QStringLiteral("import-floor")));
    const Run importFloor =
        runProcess(sqlite, {floorTarget, QStringLiteral(".import --csv %1 imported").arg(csv)});
    ok &= printLine(QStringLiteral("--import-csv of its books"), books, importCsv, importFloor, true);
    const double importRatio = importCsv.seconds / std::max(0.001, importFloor.seconds);
    ok &= importRatio <= 3;
    std::printf("%-34s %9d %9.2f x sqlite3's .import   goal: within 3 x %s\n", "  import time", books,
                importRatio, importRatio <= 3 ? "ok" : "MISSED");

    const QString jet = work.filePath(QStringLiteral("jet/catalogue (Jet).mdb"));
    QDir().mkpath(QFileInfo(jet).absolutePath());
    JetCatalogueFixture::writeJet(catalogue, jet);
    const QString converted = work.filePath(QStringLiteral("jet/converted/Tomekeep2000.mdb"));
    QDir().mkpath(QFileInfo(converted).absolutePath());
    const Run conversion = runProcess(tomekeep, {QStringLiteral("--import-jet"), jet, converted});
    // mdb-export of each table in turn: its time the sum, its peak the largest.
    Run jetFloor{0, 0, 0};
    for (const char* table : {"tblPublisher", "tblAuthor", "tblTopic", "tblBook", "tblBookAuthor",
                              "tblBookTopic", "tblCatalogueControl"}) {
        const Run one = runProcess(QStringLiteral("/usr/bin/mdb-export"), {jet, QLatin1String(table)});
        jetFloor.seconds += one.seconds;
        jetFloor.peakMb = std::max(jetFloor.peakMb, one.peakMb);
        jetFloor.exitCode = std::max(jetFloor.exitCode, one.exitCode);
    }
    ok &= printLine(QStringLiteral("--import-jet"), books, conversion, jetFloor, false);
    QDir(work.path()).removeRecursively();
    return ok;
}

// ---- the floors painted plainly, and start in a process of its own ----

// Steps through a statement's rows with SQLite's C library, handing each row's texts over.
bool forEachRow(const QString& catalogue, const char* sql,
                const std::function<void(const QStringList&)>& take)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(catalogue).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    const bool prepared = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK;
    QStringList row;
    while (prepared && sqlite3_step(statement) == SQLITE_ROW) {
        row.clear();
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
        take(row);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return prepared;
}

// The title listing's rows, a line each, fifty lines to a page, painted as they are read.
int paintTitlesPlainly(const QString& catalogue, const QString& pdf)
{
    QPdfWriter writer(pdf);
    writer.setResolution(1440);
    QPainter painter(&writer);
    painter.setFont(::Report::qfont(::Report::Font{}));
    int line = 0;
    const bool read = forEachRow(catalogue, "select * from `qryReport01`", [&](const QStringList& row) {
        if (line == 50) {
            writer.newPage();
            line = 0;
        }
        const int top = 720 + line++ * 280;
        int left = 720;
        for (const QString& text : row) {
            painter.drawText(QRect(left, top, 2400, 260), Qt::AlignLeft | Qt::AlignTop, text);
            left += 2500;
        }
    });
    return read && painter.end() ? 0 : 1;
}

// Every label of qryBookLabel01, four to a page as the labels report places them: its outline,
// its thirteen fields and five captions, painted as they are read.
int paintLabelsPlainly(const QString& catalogue, const QString& pdf)
{
    QPdfWriter writer(pdf);
    writer.setResolution(1440);
    QPainter painter(&writer);
    painter.setFont(::Report::qfont(::Report::Font{}));
    const QStringList captions{"Book Number : ", "First Ed : ", "Bibliography : ", "Pages : ", "Price : "};
    int label = 0;
    const bool read = forEachRow(catalogue, "select * from `qryBookLabel01`", [&](const QStringList& row) {
        if (label == 4) {
            writer.newPage();
            label = 0;
        }
        const QPoint at((label % 2) * 5550, 645 + (label / 2) * 7425);
        ++label;
        painter.drawRect(QRect(at, QSize(5100, 6900)));
        for (int i = 0; i < row.size(); ++i)
            painter.drawText(QRect(at + QPoint(100, 420 + i * 480), QSize(4700, 400)),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, row[i]);
        for (int i = 0; i < captions.size(); ++i)
            painter.drawText(QRect(at + QPoint(2550, 4860 + i * 270), QSize(1440, 240)), Qt::AlignRight,
                             captions[i]);
    });
    return read && painter.end() ? 0 : 1;
}

} // namespace

int growthTable(const QList<int>& sizes, const QString& cache)
{
    std::printf("Growth table: each command in a process of its own, its peak resident memory beside its "
                "floor's\n");
    printHeader();
    bool ok = true;
    for (const int books : sizes)
        ok &= growAt(books, cache);
    std::printf("\n%s\n", ok ? "every goal met" : "goals MISSED");
    return ok ? 0 : 1;
}

int growthChild(const QStringList& arguments)
{
    const QString what = arguments.value(0);
    if (what == u"start" && arguments.size() == 2) {
        MessageCloser closer;
        std::unique_ptr<MDIForm1> main = startOpenAndList(arguments[1]);
        return main ? 0 : 1;
    }
    if (what == u"plain-title" && arguments.size() == 3)
        return paintTitlesPlainly(arguments[1], arguments[2]);
    if (what == u"plain-labels" && arguments.size() == 3)
        return paintLabelsPlainly(arguments[1], arguments[2]);
    std::fprintf(stderr, "unknown growth child: %s\n", qPrintable(arguments.join(u' ')));
    return 2;
}

} // namespace Bench
