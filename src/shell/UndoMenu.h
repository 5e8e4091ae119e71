#pragma once

#include <QObject>

#include <optional>

class QAction;
class QMenu;
class QWidget;

// Edit > Undo and Redo: each entry names the action it would take back or do again ("Undo
// Delete 'Middlemarch'"), or is plain "Undo" and disabled when there is none. The names are
// read from the catalogue as the menu opens and as the keys are pressed, so an action done in
// any screen (or by another process) is what they name. Ctrl+Z in a text box undoes the typing
// there while the box has typing to undo; once it has none, or outside text boxes, it undoes
// the catalogue's last action. Held keys undo one action, never a run of them.
class UndoMenu final : public QObject
{
    Q_OBJECT

public:
    // Adds the entries to `edit` before `before` (null: at its end); `frame` is the window whose
    // keys they take and over which their messages are shown.
    UndoMenu(QWidget* frame, QMenu* edit, QAction* before);
    ~UndoMenu() override;

    // The entries' names and states read again from the catalogue.
    void update();

    QAction* undoEntry() const { return m_undo; }
    QAction* redoEntry() const { return m_redo; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the widget with the focus undoes (or redoes) typing of its own for this key.
    static bool focusKeepsKey(const QWidget* focus, bool undo);
    void run(bool undo);

    QWidget* m_frame = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    std::optional<qint64> m_undoAction;
    std::optional<qint64> m_redoAction;
};
