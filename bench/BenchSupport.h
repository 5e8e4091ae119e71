#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
class MDIForm1;

// The benchmark: every subsystem registers its actions; the main program runs them on
// generated catalogues of each size and prints each time beside SQLite's own time.
namespace Bench {

struct Context
{
    int books = 0;
    double topicsPerBook = 3; // the shape of the generated books
    QString catalogPath;      // a generated catalogue; actions that change it work on a copy
    QString workDir;          // a scratch folder for copies and output
    // Copies the generated catalogue into workDir (under `name`) and returns the copy's path.
    QString freshCopy(const QString& name) const;
};

struct Row
{
    QString action;
    int books = 0;
    double ms = 0;
    double sqliteMs = -1; // SQLite's own time for the same query, if measured
    double targetMs = -1; // the goal at this size, if any
    QString unit = QStringLiteral("ms");
    double topicsPerBook = 0; // the catalogue's shape
};

class Report final
{
public:
    void add(const QString& action, int books, double ms, double sqliteMs = -1, double targetMs = -1);
    // A measure other than time (memory in MB), with its goal.
    void addMeasure(const QString& action, int books, double value, const QString& unit, double target = -1);
    void print() const;
    bool anyTargetMissed() const;
    // The shape of the catalogues the rows added from here on were measured on.
    void setTopicsPerBook(double topicsPerBook) { m_topicsPerBook = topicsPerBook; }

private:
    static void printRow(const Row& row);
    std::vector<Row> m_rows;
    double m_topicsPerBook = 0;
};

using Action = std::function<void(const Context&, Report&)>;

// Registers a group of actions, run for every catalogue size (from a static object).
struct Registrar
{
    Registrar(const char* name, Action action);
};

// The best of `runs` timings of `work`, in milliseconds.
template <typename Work> double bestOf(int runs, Work&& work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// How many runs a read held to SQLite's time takes, each side the best of them, in turn. At
// the smaller sizes one read is mostly noise (a cold page cache, a thread scheduled late,
// another core's work): a read of a few milliseconds is shorter than a busy moment of the
// shared machine, so more of them are taken.
inline int readRunsFor(int books)
{
    return books <= 10000 ? 15 : 5;
}

// SQLite's own time to run `sql` on the file and step through every row, reading each
// column (through the C library, without Qt): the baseline the program is held to.
double sqliteTime(const QString& path, const QString& sql, int runs = 3);

// The same read on a connection of its own kept open between runs, timed one run at a time:
// runs taken in turn with the program's meet the shared machine at the same moments.
class SqliteRead final
{
public:
    SqliteRead(const QString& path, const QString& sql);
    ~SqliteRead();
    SqliteRead(const SqliteRead&) = delete;
    SqliteRead& operator=(const SqliteRead&) = delete;

    // One run in milliseconds (prepared, stepped through, finalized); -1 when the file does
    // not open.
    double time();

private:
    sqlite3* m_db = nullptr;
    QByteArray m_sql;
};

// Memory, in megabytes. Freed heap pages stay resident and are reused, so a plain difference
// of resident sizes reads 0 once earlier work has grown the heap: the free pages are handed
// back to the system first (malloc_trim), and what stays resident is what is held.
double residentMb();
// The heap in use (every block handed out by malloc and not yet freed, in all arenas), in
// megabytes. Unlike the resident size it does not move with what the allocator keeps or gives
// back, so the difference made by freeing one object is exactly what that object held.
double heapInUseMb();
// Starts a new peak of resident memory from the present size (Linux clear_refs).
void resetPeakResident();
// The peak resident size since the last reset.
double peakResidentMb();

// Presses the default button of every message box shown while it lives, as a user would.
class MessageCloser final
{
public:
    MessageCloser();
    ~MessageCloser();

private:
    std::unique_ptr<QTimer> m_timer;
};

// The generated catalogue of that size and shape in the cache folder, made when missing.
QString generatedCatalogue(const QString& cache, int books, double topicsPerBook);

// Start on a catalogue and show the whole list, as a user's four steps take it: the main window
// comes up, File > Open Catalogue, Open, View > Book Listing until the list has painted.
std::unique_ptr<MDIForm1> startOpenAndList(const QString& path);
// SQLite's statements read on the way (the book screen's two and the listing's four).
const std::vector<const char*>& startStatements();

// The growth table (tomekeep-bench --growth [--sizes ...]): the program's own commands run as
// child processes at each size, each with its time and peak memory beside its floor's.
int growthTable(const QList<int>& sizes, const QString& cache);
// What a child of the growth table runs in the benchmark's own process (--growth-child NAME ...).
int growthChild(const QStringList& arguments);

} // namespace Bench
