#pragma once

#include <QString>

class DataControl;
class DataGrid;
class QAbstractButton;
class QWidget;

// One side of a book's links (authors or topics): the grid of the current book's links,
// its data source, the add and delete buttons, the statements and the messages. The two
// sides differ only in this description.
struct LinkSide
{
    QString noun;            // "topic" / "author"
    QString deleteTitle;     // "Delete Topic" / "Delete Author"
    QString listStatement;   // the current book's links; the book's number is appended
    QString linkStatement;   // insert of one (book, other) pair, as bound values
    QString unlinkStatement; // delete of one pair, as bound values
    DataControl* source = nullptr;
    DataGrid* grid = nullptr;
    QAbstractButton* addButton = nullptr;
    QAbstractButton* deleteButton = nullptr;
};

namespace BookLinks {

// The topic and author sides' fixed texts and statements (controls are set by the screen).
LinkSide topicSide();
LinkSide authorSide();

// Reloads the side's grid for the book `bookId`.
void reload(const LinkSide& side, qint64 bookId);

// Writes one link on a connection opened for it; throws DbError (3022 when it exists).
void link(const LinkSide& side, qint64 bookId, qint64 otherId);

// The Delete button: the selection count rules, the confirmation, the delete, the grid's
// refresh and the focus on the side's add button.
void unlinkSelected(QWidget* screen, const LinkSide& side, qint64 bookId);
// The Delete key in the grid: the confirmation and the delete of the current row, then the
// side's delete button is hidden until the browse layout is set again.
void unlinkCurrent(QWidget* screen, const LinkSide& side, qint64 bookId);

} // namespace BookLinks
