#pragma once

#include "backup/Backups.h"

#include <QString>

class Connection;
class QWidget;

// The copy of the catalogue that a command changing many rows makes first. When no copy can be
// written (a full disk, a folder that cannot be written) the user is told why and asked whether
// to go on without one.
namespace BackupPrompt {

// Copies the catalogue open on `catalogue`; true when the command may go on (a copy was made,
// or the user chose to go on without one). `title` is the command's message title.
bool backUpFirst(QWidget* parent, const Connection& catalogue, Backups::Reason reason, const QString& title);

// The same on the shared connection of the current catalogue.
bool backUpFirst(QWidget* parent, Backups::Reason reason, const QString& title);

} // namespace BackupPrompt
