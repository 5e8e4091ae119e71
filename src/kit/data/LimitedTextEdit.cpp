/*
 * Holds what the user adds by key, paste or input method to a character limit. Each of the three
 * overrides asks room() how much still fits: a key is refused whole, while pasted or composed text
 * is cut to fit.
 */
#include "LimitedTextEdit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace {

// Keys that insert text: printable characters and a new line; not deletion or control keys.
bool insertsText(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    // Return carries a control character as its text, which isPrint() would reject.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return true;
    return text.at(0).isPrint();
}

} // namespace

LimitedTextEdit::LimitedTextEdit(int limit, QWidget* parent) : QPlainTextEdit(parent), m_limit(limit) {}

qsizetype LimitedTextEdit::room() const
{
    const QTextCursor cursor = textCursor();
    const qsizetype selected = cursor.selectionEnd() - cursor.selectionStart();
    // With a limit of 10, a text of 12 characters and 3 of them selected, this gives 10 - (12 - 3)
    // = 1; without the selection it gives -2, so callers must expect a negative result.
    return m_limit - (toPlainText().size() - selected);
}

void LimitedTextEdit::keyPressEvent(QKeyEvent* event)
{
    if (!isReadOnly() && insertsText(event) && room() < event->text().size()) {
        event->accept();
        QApplication::beep();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void LimitedTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText())
        return;
    const qsizetype room = this->room();
    const QString text = source->text();
    if (room < text.size())
        QApplication::beep();
    if (room > 0)
        insertPlainText(text.left(room));
}

void LimitedTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const qsizetype room = this->room();
    if (event->commitString().size() > room) {
        QInputMethodEvent trimmed(event->preeditString(), event->attributes());
        // Clamped to zero because left() with a negative count returns the whole string.
        trimmed.setCommitString(event->commitString().left(std::max<qsizetype>(room, 0)),
                                event->replacementStart(), event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&trimmed);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}
