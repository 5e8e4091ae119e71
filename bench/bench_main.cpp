// tomekeep-bench [--sizes 1000,10000,32767,100000] [--only NAME]
// Generates a catalogue of each size (kept in the cache folder between runs) and times every
// registered action on it.
#include "BenchSupport.h"

#include "catalogue/CatalogueGenerator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <map>

namespace Bench {
namespace {

std::map<std::string, Action>& registry()
{
    static std::map<std::string, Action> actions;
    return actions;
}

} // namespace

QString Context::freshCopy(const QString& name) const
{
    const QString dir = QDir(workDir).filePath(name);
    QDir().mkpath(dir);
    const QString copy = QDir(dir).filePath(QStringLiteral("Tomekeep2000.mdb"));
    QFile::remove(copy);
    QFile::copy(catalogPath, copy);
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

Registrar::Registrar(const char* name, Action action)
{
    registry()[name] = std::move(action);
}

void Report::add(const QString& action, int books, double ms, double sqliteMs, double targetMs)
{
    m_rows.push_back({action, books, ms, sqliteMs, targetMs});
    printRow(m_rows.back());
}

void Report::addMeasure(const QString& action, int books, double value, const QString& unit, double target)
{
    m_rows.push_back({action, books, value, -1, target, unit});
    printRow(m_rows.back());
}

void Report::printRow(const Row& row)
{
    QString line = QStringLiteral("%1  %2 books  %3 %4")
                       .arg(row.action, -48)
                       .arg(row.books, 7)
                       .arg(row.ms, 9, 'f', 2)
                       .arg(row.unit);
    if (row.sqliteMs >= 0)
        line += QStringLiteral("   sqlite %1 ms  ratio %2")
                    .arg(row.sqliteMs, 8, 'f', 2)
                    .arg(row.ms / std::max(row.sqliteMs, 0.001), 5, 'f', 2);
    if (row.targetMs >= 0)
        line += QStringLiteral("   target %1 %2 %3")
                    .arg(row.targetMs, 0, 'f', 0)
                    .arg(row.unit, row.ms <= row.targetMs ? "ok" : "MISSED");
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void Report::print() const
{
    int missed = 0;
    for (const Row& row : m_rows)
        missed += row.targetMs >= 0 && row.ms > row.targetMs;
    std::printf("\n%d actions timed, %d targets missed\n", int(m_rows.size()), missed);
}

bool Report::anyTargetMissed() const
{
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [](const Row& row) { return row.targetMs >= 0 && row.ms > row.targetMs; });
}

volatile size_t benchSink = 0;

double sqliteTime(const QString& path, const QString& sql, int runs)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    const QByteArray text = sql.toUtf8();
    const double best = bestOf(runs, [&] {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, text.constData(), -1, &statement, nullptr) != SQLITE_OK)
            return;
        const int columns = sqlite3_column_count(statement);
        size_t bytes = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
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
    sqlite3_close(db);
    return best;
}

} // namespace Bench

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());

    QList<int> sizes{1000, 10000, 32767, 100000};
    QString only;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--sizes")) {
            sizes.clear();
            for (const QString& size : args[i + 1].split(u','))
                sizes << size.toInt();
        } else if (args[i] == QLatin1String("--only")) {
            only = args[i + 1];
        }
    }
    const QString cache = QDir::temp().filePath(QStringLiteral("tomekeep-bench"));
    QDir().mkpath(cache);
    Bench::Report report;
    for (const int books : sizes) {
        const QString path = QDir(cache).filePath(QStringLiteral("generated-%1/Tomekeep2000.mdb").arg(books));
        if (!QFile::exists(path)) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            std::printf("generating %d books...\n", books);
            std::fflush(stdout);
            CatalogueGenerator::createGenerated(path, CatalogueGenerator::Size{books});
        }
        QTemporaryDir work;
        const Bench::Context context{books, path, work.path()};
        for (const auto& [name, action] : Bench::registry()) {
            if (!only.isEmpty() && QString::fromStdString(name) != only)
                continue;
            try {
                action(context, report);
            } catch (const std::exception& e) {
                std::printf("%s failed at %d books: %s\n", name.c_str(), books, e.what());
            }
        }
    }
    report.print();
    return 0;
}
