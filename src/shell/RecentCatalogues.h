#pragma once

#include <QString>
#include <QStringList>

// The catalogues opened last, newest first, kept in the settings store between starts, and
// whether the newest is opened again at start.
namespace RecentCatalogues {

inline constexpr int kept = 8;

QStringList list();
// Puts `path` first (once: a path opened again moves up), keeping the newest eight.
void add(const QString& path);
void clear();

// Off until the user turns it on.
bool reopenAtStart();
void setReopenAtStart(bool on);
// The catalogue to open at start: the newest, when reopening is on and its file is there.
QString toReopen();

} // namespace RecentCatalogues
