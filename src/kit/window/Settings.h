#pragma once

#include <QString>

// The per-user settings store: values under the application's own name "Tomekeep", in
// sections named after the screens.
namespace Settings {

QString get(const QString& section, const QString& key, const QString& defaultValue = {});
void save(const QString& section, const QString& key, const QString& value);

} // namespace Settings
