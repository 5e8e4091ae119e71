#pragma once

#include "History.h"

// The action a transaction writes, as History's writers open it. For the history's own files only.
namespace History::Recording {

// Opens an action in the transaction under way, or names the one its triggers opened. An action
// that does not keep its rows' images (a revaluation, recorded compactly) leaves the triggers
// writing nothing; `undoes` is the action an undo or redo takes back.
void open(Connection& catalogue, Kind kind, const QString& name, const QString& description, qint64 bookId,
          bool keepsRows, qint64 undoes);
// The open action's number, 0 when none is open.
qint64 openAction(const Connection& catalogue);

} // namespace History::Recording
