/*
 * Reads and writes texts and lists of texts in the user's QSettings store, where section and key
 * are joined by a slash into one key. Each call opens a store of its own, and the saving calls
 * sync it before they return.
 */
#include "Settings.h"

#include <QSettings>

namespace Settings {
namespace {

QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tomekeep"),
                     QStringLiteral("Tomekeep"));
}

} // namespace

QString get(const QString& section, const QString& key, const QString& defaultValue)
{
    return store().value(section + u'/' + key, defaultValue).toString();
}

void save(const QString& section, const QString& key, const QString& value)
{
    QSettings settings = store();
    settings.setValue(section + u'/' + key, value);
    settings.sync();
}

// A key that was never saved gives an empty list.
QStringList getList(const QString& section, const QString& key)
{
    return store().value(section + u'/' + key).toStringList();
}

void saveList(const QString& section, const QString& key, const QStringList& values)
{
    QSettings settings = store();
    settings.setValue(section + u'/' + key, values);
    settings.sync();
}

} // namespace Settings
