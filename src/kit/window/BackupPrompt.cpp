/*
 * Makes a backup before a command goes on, and turns a failed one into a question to the user; the
 * overload without a connection looks up the shared one and hands over to the other.
 */
#include "BackupPrompt.h"

#include "MessageBox.h"
#include "WaitCursor.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"

namespace BackupPrompt {
namespace {

// Only a Yes goes on; any other result stops the command.
bool goOnWithout(QWidget* parent, const QString& why, const QString& title)
{
    return MsgBox::show(
               parent,
               MsgBox::lines({QStringLiteral("No backup copy of the catalogue could be made:"), why,
                              QString(), QStringLiteral("Do you wish to continue without a backup?")}),
               MsgBox::YesNo, MsgBox::Exclamation, title, MsgBox::No) == MsgBox::Yes;
}

} // namespace

bool backUpFirst(QWidget* parent, const Connection& catalogue, Backups::Reason reason, const QString& title)
{
    Backups::Outcome outcome;
    {
        // The inner block ends the wait cursor before the question can appear.
        const WaitCursor wait;
        outcome = Backups::backUp(catalogue, reason);
    }
    return outcome.ok || goOnWithout(parent, outcome.error, title);
}

bool backUpFirst(QWidget* parent, Backups::Reason reason, const QString& title)
{
    const Connection* shared = CurrentCatalogue::instance().sharedConnection();
    if (!shared)
        return goOnWithout(parent, QStringLiteral("The catalogue is not open."), title);
    return backUpFirst(parent, *shared, reason, title);
}

} // namespace BackupPrompt
