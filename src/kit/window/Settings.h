#pragma once

#include <QString>
#include <QStringList>

// The per-user settings store: values under the application's own name "Tomekeep", in
// sections named after the screens.
namespace Settings {

QString get(const QString& section, const QString& key, const QString& defaultValue = {});
void save(const QString& section, const QString& key, const QString& value);

// A list of texts (the recent catalogues), kept as one value.
QStringList getList(const QString& section, const QString& key);
void saveList(const QString& section, const QString& key, const QStringList& values);

} // namespace Settings
