/*
 * Lists, adds and removes a book's topics or authors with one set of functions, steered by the
 * statements, words and widgets in a LinkSide. topicSide() and authorSide() fill in only texts and
 * statements, so the source, grid and buttons must be set before the side is used for anything but
 * link(). Each insert or delete runs on a connection opened for it, and the grid shows the change
 * only once the source and then the grid are refreshed; link() leaves that to its caller.
 */
#include "BookLinks.h"

#include "catalogue/ScreenStatements.h"
#include "data/DataControl.h"
#include "data/DataGrid.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "window/MessageBox.h"

#include <QAbstractButton>
#include <QItemSelectionModel>

namespace BookLinks {

LinkSide topicSide()
{
    LinkSide side;
    side.noun = QStringLiteral("topic");
    side.deleteTitle = QStringLiteral("Delete Topic");
    side.listStatement = ScreenStatements::topicsOfBook;
    side.linkStatement = ScreenStatements::linkTopic;
    side.unlinkStatement = ScreenStatements::unlinkTopic;
    return side;
}

LinkSide authorSide()
{
    LinkSide side;
    side.noun = QStringLiteral("author");
    side.deleteTitle = QStringLiteral("Delete Author");
    side.listStatement = ScreenStatements::authorsOfBook;
    side.linkStatement = ScreenStatements::linkAuthor;
    side.unlinkStatement = ScreenStatements::unlinkAuthor;
    return side;
}

void reload(const LinkSide& side, qint64 bookId)
{
    // The number is the program's own, so it can be written into the statement.
    side.source->setRecordSource(side.listStatement + QString::number(bookId));
    side.source->refresh();
    side.grid->refresh();
}

void link(const LinkSide& side, qint64 bookId, qint64 otherId)
{
    Connection connection(CurrentCatalogue::instance().connectionString());
    connection.open();
    // The two values are bound in this order, book first, so the statement's placeholders must
    // follow it. An error goes on to the caller, whereas unlinkRow() reports its own.
    connection.execute(side.linkStatement, {bookId, otherId});
}

namespace {

bool confirmed(QWidget* screen, const LinkSide& side)
{
    return MsgBox::show(
               screen,
               QStringLiteral("Are you sure you wish to disassociate the book from this %1?").arg(side.noun),
               MsgBox::YesNo, MsgBox::NoIcon, QStringLiteral("Confirm Delete")) == MsgBox::Yes;
}

void unlinkRow(QWidget* screen, const LinkSide& side, qint64 bookId)
{
    // The list's first column has to be the number of the linked topic or author, since it becomes
    // the second bound value of the delete.
    const QVariant other = side.grid->columnValue(0);
    if (other.isNull())
        return;
    try {
        Connection connection(CurrentCatalogue::instance().connectionString());
        connection.open();
        connection.execute(side.unlinkStatement, {bookId, other.toLongLong()});
    } catch (const DbError& error) {
        MsgBox::show(screen, error.description, MsgBox::Ok, MsgBox::Exclamation, side.deleteTitle);
        // After a failed delete the grid and the focus are left as they were.
        return;
    }
    side.source->refresh();
    side.grid->refresh();
    side.addButton->setFocus(Qt::OtherFocusReason);
}

} // namespace

void unlinkSelected(QWidget* screen, const LinkSide& side, qint64 bookId)
{
    const int selected = side.grid->selectedBookmarkCount();
    if (selected >= 2) {
        MsgBox::show(screen, QStringLiteral("Please remove %1s one at a time").arg(side.noun), MsgBox::Ok,
                     MsgBox::NoIcon, side.deleteTitle);
        return;
    }
    // Turning away an empty selection here is also what lets constFirst() below be called, as it
    // needs at least one row.
    if (selected == 0) {
        MsgBox::show(screen, QStringLiteral("No %1 selected for deletion").arg(side.noun), MsgBox::Ok,
                     MsgBox::NoIcon, side.deleteTitle);
        return;
    }
    // The selected row becomes the current one, as clicking its record selector does.
    const int row = side.grid->selectionModel()->selectedRows().constFirst().row();
    // unlinkRow() deletes the current row, not the selected one, so the two must be made the same
    // first. View rows count from 0 and record positions from 1: selected row 2 becomes position
    // 3.
    side.source->run([&] { side.source->recordset().setAbsolutePosition(row + 1); });
    if (confirmed(screen, side))
        unlinkRow(screen, side, bookId);
}

void unlinkCurrent(QWidget* screen, const LinkSide& side, qint64 bookId)
{
    // An empty grid has no row to remove.
    if (side.grid->columnValue(0).isNull())
        return;
    if (!confirmed(screen, side))
        return;
    unlinkRow(screen, side, bookId);
    side.deleteButton->hide();
}

} // namespace BookLinks
