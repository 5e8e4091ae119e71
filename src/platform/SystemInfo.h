#pragma once

#include <QString>

// A small read-only key/value lookup in place of the system registry: values live in the
// settings store under "Registry/<root key>/<key path>/<value name>", the key path's
// backslashes written as slashes. An administrator (or a test) configures them there, e.g.
//   Registry/HKEY_LOCAL_MACHINE/SOFTWARE/Microsoft/Shared Tools/MSINFO/PATH=/usr/bin/hardinfo
namespace Registry {

inline constexpr const char* localMachine = "HKEY_LOCAL_MACHINE";

// The settings key of a value ("Registry/HKEY_LOCAL_MACHINE/SOFTWARE/.../PATH").
QString settingsKey(const QString& rootKey, const QString& keyPath, const QString& valueName);

// True with the value's text when the value exists and is text; false with empty text
// otherwise (values that are no string are not converted).
bool ReadRegistryValue(const QString& rootKey, const QString& keyPath, const QString& valueName,
                       QString& text);

} // namespace Registry
