/*
 * Keeps the recent list and the reopen choice in one section of the settings store. Nothing is
 * cached here, so each call reads or writes the stored values.
 */
#include "RecentCatalogues.h"

#include "window/Settings.h"

#include <QDir>
#include <QFileInfo>

namespace RecentCatalogues {
namespace {

const QString section = QStringLiteral("RecentCatalogues");
const QString listKey = QStringLiteral("Files");
const QString reopenKey = QStringLiteral("ReopenLast");

} // namespace

QStringList list()
{
    QStringList paths = Settings::getList(section, listKey);
    paths.removeAll(QString());
    return paths.mid(0, kept);
}

void add(const QString& path)
{
    // Entries are compared as text, so the path is made absolute and cleaned first: /a/b/../c.mdb
    // and /a/c.mdb become one entry.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList paths = list();
    paths.removeAll(absolute);
    paths.prepend(absolute);
    // With eight stored, a new path makes nine, and the cut drops the oldest.
    Settings::saveList(section, listKey, paths.mid(0, kept));
}

void clear()
{
    Settings::saveList(section, listKey, {});
}

bool reopenAtStart()
{
    return Settings::get(section, reopenKey, QStringLiteral("N")) == QLatin1String("Y");
}

void setReopenAtStart(bool on)
{
    Settings::save(section, reopenKey, on ? QStringLiteral("Y") : QStringLiteral("N"));
}

QString toReopen()
{
    if (!reopenAtStart())
        return {};
    const QStringList paths = list();
    // Only the newest entry is tested; when its file is gone, older ones are not tried.
    if (paths.isEmpty() || !QFileInfo(paths.constFirst()).isFile())
        return {};
    return paths.constFirst();
}

} // namespace RecentCatalogues
