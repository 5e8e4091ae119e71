/*
 * Looks up registry-style values in the settings store under a key built from root, path and value
 * name; the store is opened anew for each read.
 */
#include "SystemInfo.h"

#include <QSettings>

namespace Registry {

QString settingsKey(const QString& rootKey, const QString& keyPath, const QString& valueName)
{
    QString path = keyPath;
    path.replace(u'\\', u'/');
    return QStringLiteral("Registry/") + rootKey + u'/' + path + u'/' + valueName;
}

bool ReadRegistryValue(const QString& rootKey, const QString& keyPath, const QString& valueName,
                       QString& text)
{
    text.clear();
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tomekeep"),
                          QStringLiteral("Tomekeep"));
    const QVariant value = store.value(settingsKey(rootKey, keyPath, valueName));
    // An entry with unquoted commas in an ini file reads as a string list, so it counts as no text
    // here.
    if (value.typeId() != QMetaType::QString)
        return false;
    text = value.toString();
    // A value written with its terminating NUL reads without it.
    if (text.endsWith(QChar(u'\0')))
        text.chop(1);
    return true;
}

} // namespace Registry
