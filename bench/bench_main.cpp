// tomekeep-bench [--sizes 1000,10000,32767,100000] [--topics-per-book 1.2,3] [--only NAME,...]
// Generates a catalogue of each size and shape (kept in the cache folder between runs) and
// times every registered action on it.
// tomekeep-bench --growth [--sizes 10000,100000,1000000]: the growth table (bench_growth.cpp).
#include "BenchSupport.h"

#include "catalogue/CatalogueGenerator.h"
#include "store/Connection.h"
#include "store/Schema.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QMessageBox>

#include <malloc.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>

namespace Bench {
namespace {

std::map<std::string, Action>& registry()
{
    // Created at the first call, because Registrar objects in other source files run before main
    // in no fixed order and a plain global map might not exist yet. Being a map, it also runs the
    // actions in order of name.
    static std::map<std::string, Action> actions;
    return actions;
}

} // namespace

QString Context::freshCopy(const QString& name) const
{
    const QString dir = QDir(workDir).filePath(name);
    QDir().mkpath(dir);
    const QString copy = QDir(dir).filePath(QStringLiteral("Tomekeep2000.mdb"));
    // QFile::copy refuses to overwrite, so a copy left under the same name would otherwise be kept
    // with its changes.
    QFile::remove(copy);
    QFile::copy(catalogPath, copy);
    // The copy takes over the source's permissions. This makes it writable even where the cached
    // catalogue is not.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

Registrar::Registrar(const char* name, Action action)
{
    // A name registered twice keeps the later action.
    registry()[name] = std::move(action);
}

void Report::add(const QString& action, int books, double ms, double sqliteMs, double targetMs)
{
    // A negative sqliteMs or targetMs means there is none, and printRow leaves that part out. The
    // row is also kept for the closing count.
    m_rows.push_back({action, books, ms, sqliteMs, targetMs, QStringLiteral("ms"), m_topicsPerBook});
    printRow(m_rows.back());
}

void Report::addMeasure(const QString& action, int books, double value, const QString& unit, double target)
{
    // The value takes the place of the milliseconds, so a ratio or a size in MB is held against
    // its target by the same test as a time.
    m_rows.push_back({action, books, value, -1, target, unit, m_topicsPerBook});
    printRow(m_rows.back());
}

void Report::printRow(const Row& row)
{
    QString line = QStringLiteral("%1  %2 books x%3  %4 %5")
                       .arg(row.action, -48)
                       .arg(row.books, 7)
                       .arg(row.topicsPerBook, 0, 'f', 1)
                       .arg(row.ms, 9, 'f', 2)
                       .arg(row.unit);
    // The divisor is at least 0.001 ms, so a reading of zero can't divide by zero. 30 ms beside 20
    // ms prints a ratio of 1.50.
    if (row.sqliteMs >= 0)
        line += QStringLiteral("   sqlite %1 ms  ratio %2")
                    .arg(row.sqliteMs, 8, 'f', 2)
                    .arg(row.ms / std::max(row.sqliteMs, 0.001), 5, 'f', 2);
    // Targets below 10 keep two decimals, so 1.1 shows as 1.10 and 300 as 300. Meeting the target
    // exactly counts as ok.
    if (row.targetMs >= 0)
        line += QStringLiteral("   target %1 %2 %3")
                    .arg(row.targetMs, 0, 'f', row.targetMs < 10 ? 2 : 0)
                    .arg(row.unit, row.ms <= row.targetMs ? "ok" : "MISSED");
    std::printf("%s\n", qPrintable(line));
    // Shows each line as soon as it is timed, even when the output goes to a pipe or file.
    std::fflush(stdout);
}

void Report::print() const
{
    int missed = 0;
    // Adds 1 for a row over its target. Rows without a target never count.
    for (const Row& row : m_rows)
        missed += row.targetMs >= 0 && row.ms > row.targetMs;
    std::printf("\n%d actions timed, %d targets missed\n", int(m_rows.size()), missed);
}

bool Report::anyTargetMissed() const
{
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [](const Row& row) { return row.targetMs >= 0 && row.ms > row.targetMs; });
}

QString generatedCatalogue(const QString& cache, int books, double topicsPerBook)
{
    // A catalogue of another version has its own file: opening one made for an older build
    // would upgrade it under that build.
    const QString version =
        Schema::currentVersion > 1 ? QStringLiteral("-v%1").arg(Schema::currentVersion) : QString();
    // With currentVersion at 2, 1000 books and 1.2 topics give generated-1000-t1.2-v2.
    const QString path = QDir(cache).filePath(
        QStringLiteral("generated-%1-t%2%3/Tomekeep2000.mdb").arg(books).arg(topicsPerBook).arg(version));
    // An existing file is used as it is. The name holds only books, topics and version, so after
    // another change to the generator the cached files must be deleted by hand to take effect.
    if (!QFile::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        std::printf("generating %d books, %.1f topics each...\n", books, topicsPerBook);
        std::fflush(stdout);
        CatalogueGenerator::Size size{books};
        size.topicsPerBook = topicsPerBook;
        CatalogueGenerator::createGenerated(path, size);
    }
    return path;
}

volatile size_t benchSink = 0;

SqliteRead::SqliteRead(const QString& path, const QString& sql) : m_sql(sql.toUtf8())
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and it still has to be closed.
        // The null set after it tells time() that there is nothing to read.
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

SqliteRead::~SqliteRead()
{
    sqlite3_close(m_db);
}

double SqliteRead::time()
{
    if (!m_db)
        return -1;
    // Preparing and finalising the statement are part of the time, while opening the file is not.
    return bestOf(1, [&] {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, m_sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
            return;
        const int columns = sqlite3_column_count(statement);
        size_t bytes = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // Every column of every row is fetched, so the time covers reading the values and not
            // just stepping through the rows.
            for (int i = 0; i < columns; ++i) {
                if (sqlite3_column_type(statement, i) == SQLITE_TEXT)
                    bytes += sqlite3_column_bytes(statement, i);
                else
                    bytes += size_t(sqlite3_column_double(statement, i));
            }
        }
        sqlite3_finalize(statement);
        benchSink = bytes; // keeps the reads from being optimised away
    });
}

double sqliteTime(const QString& path, const QString& sql, int runs)
{
    // One connection serves all the runs, so later ones can profit from pages already read. If it
    // couldn't be opened, each run gives -1, and so does the result, which the report leaves out.
    SqliteRead read(path, sql);
    double best = 1e300;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, read.time());
    return best;
}

double residentMb()
{
    // Hands freed heap memory back to the system first, so the figure doesn't include what the
    // allocator merely keeps.
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // Skips the six characters of the label and takes the number before the unit: "VmRSS:
        // 204800 kB" gives 204800 / 1024 = 200 MB.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

double heapInUseMb()
{
    const struct mallinfo2 heap = mallinfo2();
    // Adds the blocks in use inside the heap to the large ones that malloc maps separately, which
    // the first field leaves out.
    return double(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
}

void resetPeakResident()
{
    // Trimming comes first because the new peak starts from the memory resident at the reset.
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 makes Linux set the peak, VmHWM, back to the current resident size. If the file
    // can't be opened, the peak goes on counting from before.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double peakResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

MessageCloser::MessageCloser() : m_timer(std::make_unique<QTimer>())
{
    // An interval of 0 fires whenever the event loop has nothing else to do, including the loop a
    // modal message box runs. The box is accepted there, so the benchmark doesn't wait for a user.
    // Other kinds of dialog are left open.
    m_timer->setInterval(0);
    QObject::connect(m_timer.get(), &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    m_timer->start();
}

MessageCloser::~MessageCloser() = default;

} // namespace Bench

int main(int argc, char* argv[])
{
    // Must come before QApplication, which picks its platform when built. A platform already set
    // in the environment is kept, so the windows can still be shown on a screen.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // As the program starts.
    Connection::configureEngine();
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // Settings go to a temporary folder, so the user's own neither influence the timings nor get
    // changed. The object has to live until main ends, as its destructor deletes the folder.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());

    const QStringList args = app.arguments();
    // Checked before the other options, because a growth child takes all that follows as its own
    // arguments. Index 0 is the program's name, and -1 means the option is absent.
    if (const qsizetype child = args.indexOf(QStringLiteral("--growth-child")); child > 0)
        return Bench::growthChild(args.mid(child + 1));
    const bool growth = args.contains(QStringLiteral("--growth"));
    QList<int> sizes = growth ? QList<int>{10000, 100000, 1000000} : QList<int>{1000, 10000, 32767, 100000};
    // Generated books had 1.2 topics each; real collections have about 3.
    QList<double> shapes{1.2, 3};
    QStringList only;
    // Stops one short of the end, so args[i + 1] exists; an option given last without its value is
    // ignored.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--sizes")) {
            sizes.clear();
            for (const QString& size : args[i + 1].split(u','))
                sizes << size.toInt();
        } else if (args[i] == QLatin1String("--topics-per-book")) {
            shapes.clear();
            for (const QString& shape : args[i + 1].split(u','))
                shapes << shape.toDouble();
        } else if (args[i] == QLatin1String("--only")) {
            only = args[i + 1].split(u',');
        }
    }
    const QString cache = QDir::temp().filePath(QStringLiteral("tomekeep-bench"));
    QDir().mkpath(cache);
    if (growth)
        return Bench::growthTable(sizes, cache);
    Bench::Report report;
    for (const double shape : shapes) {
        // Set before the actions run, because the report stamps the current shape on each row it
        // adds.
        report.setTopicsPerBook(shape);
        for (const int books : sizes) {
            const QString path = Bench::generatedCatalogue(cache, books, shape);
            // A new work folder for each catalogue, deleted at the end of this pass, so large
            // copies don't pile up over the sizes. The cache folder stays for later runs.
            QTemporaryDir work;
            const Bench::Context context{books, shape, path, work.path()};
            for (const auto& [name, action] : Bench::registry()) {
                if (!only.isEmpty() && !only.contains(QString::fromStdString(name)))
                    continue;
                // An action that throws loses only its remaining rows: those already reported
                // stay, and the other actions and sizes still run.
                try {
                    action(context, report);
                } catch (const std::exception& e) {
                    std::printf("%s failed at %d books: %s\n", name.c_str(), books, e.what());
                }
            }
        }
    }
    report.print();
    return 0;
}
