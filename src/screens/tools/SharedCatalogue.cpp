/*
 * Gives callers the open shared connection or an exception, and words database failures for the
 * user.
 */
#include "SharedCatalogue.h"

#include "store/CurrentCatalogue.h"
#include "store/DbError.h"
#include "window/MessageBox.h"

namespace SharedCatalogue {

Connection& connection()
{
    Connection* shared = CurrentCatalogue::instance().sharedConnection();
    // A missing connection and a closed one raise the same DbError, so callers need a single
    // catch.
    if (!shared || !shared->isOpen())
        throw DbError(DbError::Operation, QStringLiteral("The catalogue is not open."));
    return *shared;
}

void reportError(QWidget* parent, const DbError& error, const QString& title)
{
    MsgBox::show(parent, QString::number(error.number) + QStringLiteral(" - ") + error.description,
                 MsgBox::Ok, MsgBox::Exclamation, title);
}

} // namespace SharedCatalogue
