#include "CatalogueUndo.h"

#include "history/History.h"
#include "store/Connection.h"
#include "tools/SharedCatalogue.h"
#include "window/ChildWindow.h"
#include "window/MessageBox.h"
#include "window/ScreenHost.h"
#include "window/WaitCursor.h"

#include <QStringList>

namespace CatalogueUndo {

namespace {

// Each open screen saves or drops what it has not saved yet, as the user says; false when the
// user goes on editing in one of them.
bool settleOpenScreens()
{
    ScreenHost* host = ScreenHost::instance();
    if (!host)
        return true;
    for (ChildWindow* screen : host->screens()) {
        if (!screen->settleEditBeforeChange())
            return false;
    }
    return true;
}

// The action an undo or redo goes back to: an undo's, a redo's, the undo of a redo's, ... first.
History::Action firstActionOf(const Connection& catalogue, qint64 actionId)
{
    std::optional<History::Action> action = History::action(catalogue, actionId);
    while (action && action->undoes != 0 &&
           (action->kind == History::Kind::Undo || action->kind == History::Kind::Redo)) {
        std::optional<History::Action> before = History::action(catalogue, action->undoes);
        if (!before)
            break;
        action = std::move(before);
    }
    return action.value_or(History::Action{});
}

} // namespace

QString verb(Direction direction)
{
    return direction == Direction::Undo ? QStringLiteral("Undo") : QStringLiteral("Redo");
}

std::optional<Next> next(Direction direction)
{
    try {
        const Connection& catalogue = SharedCatalogue::connection();
        // An undo carries the name of the action it took back, which Redo does again.
        const std::optional<History::Action> action =
            direction == Direction::Undo ? History::nextUndo(catalogue) : History::nextRedo(catalogue);
        return action ? std::optional<Next>(Next{action->id, action->name}) : std::nullopt;
    } catch (const DbError&) {
        // A catalogue that cannot be read names nothing: the entries stay plain and disabled.
        return std::nullopt;
    }
}

QString refusalText(const History::Check& check)
{
    QStringList lines{check.reason};
    for (const QString& conflict : check.conflicts)
        lines << QStringLiteral("    ") + conflict;
    return lines.join(u'\n');
}

bool run(QWidget* parent, Direction direction, qint64 actionId)
{
    const QString title = verb(direction);
    qint64 applied = 0;
    bool fieldsChanged = false;
    try {
        Connection& catalogue = SharedCatalogue::connection();
        // Asked before the screens are settled: a refused undo changes nothing, not even them.
        if (const History::Check check = History::canUndo(catalogue, actionId); !check.possible) {
            MsgBox::show(parent, refusalText(check), MsgBox::Ok, MsgBox::Exclamation, title);
            return false;
        }
        if (!settleOpenScreens())
            return false;
        const WaitCursor busy;
        applied = direction == Direction::Undo ? History::undo(catalogue, actionId)
                                               : History::redo(catalogue, actionId);
        fieldsChanged = firstActionOf(catalogue, applied).kind == History::Kind::Field;
    } catch (const DbError& error) {
        // A refusal found only now (the rows changed meanwhile) comes with its reason.
        MsgBox::show(parent, error.description, MsgBox::Ok, MsgBox::Exclamation, title);
        return false;
    }
    if (ScreenHost* host = ScreenHost::instance()) {
        // Fields of one's own added or removed first: the screens then read rows of the new shape.
        if (fieldsChanged)
            emit host->events().bookFieldsChanged();
        emit host->events().historyApplied(applied);
    }
    return true;
}

qint64 bookConcerned(qint64 actionId)
{
    try {
        const std::optional<History::Action> action =
            History::action(SharedCatalogue::connection(), actionId);
        return action ? action->bookId : 0;
    } catch (const DbError&) {
        return 0;
    }
}

} // namespace CatalogueUndo
