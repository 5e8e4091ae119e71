#pragma once

#include <QString>

class QWidget;

// The file dialogs of the export and import commands. Each dialog carries `objectName` so that
// tests can answer it; each returns an empty path when the user cancels.
namespace FileDialogs {

// Where to save a file of `filter` ("CSV files (*.csv)"), proposing `suggestedPath`; the
// `suffix` is added to a name typed without one.
QString askSaveFileName(QWidget* parent, const QString& title, const QString& suggestedPath,
                        const QString& filter, const QString& suffix, const QString& objectName);
// An existing file to read.
QString askOpenFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter,
                        const QString& objectName);
// An existing folder (the dialog can make a new one).
QString askFolder(QWidget* parent, const QString& title, const QString& suggestedFolder,
                  const QString& objectName);

} // namespace FileDialogs
