#pragma once

#include "history/History.h"

#include <QString>

#include <optional>

class QWidget;

// Undo and Redo as the Edit menu and the history window run them: the open screens' unsaved
// edits are settled first (saved or dropped as the user says), the action is taken back or
// done again by the history, and every open screen then shows the result. A refusal (a later
// change touched the same rows) is shown with its reason and changes nothing.
namespace CatalogueUndo {

enum class Direction
{
    Undo,
    Redo
};

// "Undo", "Redo".
QString verb(Direction direction);

// What Undo would take back now, as the menu names it ("Delete 'Middlemarch'"), or what Redo
// would do again (named as that action, `actionId` the undo it takes back); none when there is
// none, or the catalogue cannot tell.
struct Next
{
    qint64 actionId = 0;
    QString name;
};
std::optional<Next> next(Direction direction);

// Why an action cannot be undone: the reason and, under it, the rows changed since.
QString refusalText(const History::Check& check);

// Undo takes back the action `actionId`; Redo takes back the undo `actionId`, doing again what
// it undid. Messages are shown over `parent`. True when it was done; the screens are then told
// by ScreenEvents::historyApplied.
bool run(QWidget* parent, Direction direction, qint64 actionId);

// The book the undo or redo `actionId` concerned (the one book of the action it took back), 0
// when none or when the catalogue cannot tell.
qint64 bookConcerned(qint64 actionId);

} // namespace CatalogueUndo
