/*
 * Keeps two menu entries in step with the catalogue's next undoable and redoable actions, and
 * decides who gets their keys. update() reads both actions, stores their ids and writes the entry
 * texts; run() later acts on the stored id, so what runs is what the text named. An
 * application-wide event filter sees the keys before the shortcuts fire: it refreshes the entries,
 * then leaves the key to a text box with typing to undo or clears the way for the frame's
 * shortcut.
 */
#include "UndoMenu.h"

#include "history/CatalogueUndo.h"
#include "store/CurrentCatalogue.h"
#include "window/Help.h"
#include "window/HelpContext.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

const QKeySequence undoKey(Qt::CTRL | Qt::Key_Z);
const QKeySequence redoKey(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);

// The modifiers must match exactly, so Ctrl+Shift+Z does not also count as Ctrl+Z.
bool pressed(const QKeyEvent* event, const QKeySequence& key)
{
    return QKeySequence(event->keyCombination()) == key;
}

} // namespace

UndoMenu::UndoMenu(QWidget* frame, QMenu* edit, QAction* before) : QObject(frame), m_frame(frame)
{
    const auto entry = [&](const char* name, const QKeySequence& key, bool undo) {
        auto* action = new QAction(edit);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setAutoRepeat(false);
        Help::setContext(action, HelpContext::history);
        connect(action, &QAction::triggered, this, [this, undo] { run(undo); });
        edit->insertAction(before, action);
        return action;
    };
    m_undo = entry("mnuUndo", undoKey, true);
    m_redo = entry("mnuRedo", redoKey, false);
    // Shortcuts live in the frame, which the menu's actions reach only once they are its own.
    frame->addAction(m_undo);
    frame->addAction(m_redo);
    connect(edit, &QMenu::aboutToShow, this, &UndoMenu::update);
    // Installed on the application because the key events go to whichever widget has the focus,
    // not to the frame.
    qApp->installEventFilter(this);
    update();
}

UndoMenu::~UndoMenu()
{
    qApp->removeEventFilter(this);
}

void UndoMenu::update()
{
    const bool open = CurrentCatalogue::instance().isOpen();
    // Id, text and enabled state come from one reading, so they cannot disagree. With no catalogue
    // open the history is not asked, and the entry falls back to the bare verb, disabled.
    const auto show = [open](QAction* entry, std::optional<qint64>& action,
                             CatalogueUndo::Direction direction) {
        const std::optional<CatalogueUndo::Next> next = open ? CatalogueUndo::next(direction) : std::nullopt;
        action = next ? std::optional<qint64>(next->actionId) : std::nullopt;
        const QString verb = CatalogueUndo::verb(direction);
        entry->setText(next ? verb + u' ' + next->name : verb);
        entry->setEnabled(next.has_value());
    };
    show(m_undo, m_undoAction, CatalogueUndo::Direction::Undo);
    show(m_redo, m_redoAction, CatalogueUndo::Direction::Redo);
}

// Editable combo boxes and spin boxes are first swapped for the line edit inside them, so those
// steps must precede the QLineEdit test. A null focus fails each cast and ends in false.
bool UndoMenu::focusKeepsKey(const QWidget* focus, bool undo)
{
    if (const auto* box = qobject_cast<const QComboBox*>(focus))
        focus = box->isEditable() ? box->lineEdit() : nullptr;
    if (const auto* box = qobject_cast<const QAbstractSpinBox*>(focus))
        focus = box->isReadOnly() ? nullptr : box->findChild<QLineEdit*>();
    if (const auto* line = qobject_cast<const QLineEdit*>(focus))
        return !line->isReadOnly() && (undo ? line->isUndoAvailable() : line->isRedoAvailable());
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(focus))
        return !text->isReadOnly() &&
               (undo ? text->document()->isUndoAvailable() : text->document()->isRedoAvailable());
    if (const auto* text = qobject_cast<const QTextEdit*>(focus))
        return !text->isReadOnly() &&
               (undo ? text->document()->isUndoAvailable() : text->document()->isRedoAvailable());
    return false;
}

bool UndoMenu::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride ahead of the key press; a widget that accepts it gets the key as
    // typing and the shortcut does not run.
    if (event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    const bool undo = pressed(key, undoKey);
    if (!undo && !pressed(key, redoKey))
        return false;
    // Keys typed in another window (the help) are not the frame's.
    const QWidget* focus = QApplication::focusWidget();
    // With no focus widget, the active window decides instead.
    if (focus ? focus->window() != m_frame : QApplication::activeWindow() != m_frame)
        return false;
    // What the entries name is read now, so the key takes back what the menu would show.
    if (!key->isAutoRepeat())
        update();
    // A text box with typing to undo takes the key; one without lets it through to the
    // entries (the override is not accepted, so the frame's shortcut runs).
    if (focusKeepsKey(focus, undo))
        return false;
    // Returning true keeps the event from the focused widget, which might accept it even with
    // nothing to undo.
    event->ignore();
    return true;
}

void UndoMenu::run(bool undo)
{
    // A copy, so the id stays the same even if update() changes the members during the call below.
    const std::optional<qint64> action = undo ? m_undoAction : m_redoAction;
    if (!action)
        return;
    CatalogueUndo::run(m_frame, undo ? CatalogueUndo::Direction::Undo : CatalogueUndo::Direction::Redo,
                       *action);
    // The action just run is no longer the next one, so both entries are read again.
    update();
}
