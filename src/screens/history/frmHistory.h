#pragma once

#include "window/ChildWindow.h"

#include <optional>

class HistoryListModel;
namespace History {
struct Action;
}
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTreeView;
class QTreeWidget;

// "History": every change made to the catalogue, newest first, filtered by book, by kind and
// by day. The selected action's details (each field before and after) show beneath; Undo takes
// it back when nothing done later depends on it (else the window says why), Redo does an
// undone action again, and a deleted book is restored with its links and pictures.
class frmHistory final : public ChildWindow
{
    Q_OBJECT

public:
    explicit frmHistory(QWidget* parent = nullptr);
    ~frmHistory() override;

    // Opens the window (or brings it forward) on the actions of one book.
    static frmHistory* showForBook(qint64 bookId);

    // Only the actions of this book, or (none) of every book.
    void showBook(std::optional<qint64> bookId);
    std::optional<qint64> shownBook() const { return m_book; }
    HistoryListModel* model() const { return m_model; }

protected:
    // After an undo: the list read again, the same action selected.
    void catalogueChanged(qint64 bookId) override;
    // Coming back to the window: actions done meanwhile (in any screen) join the list.
    void activate() override;

private:
    // Reads the list again when an action was done since it was read.
    void followNewActions();
    void createControls();
    void layOutControls();
    // The list read again for the filters as set.
    void applyFilter();
    // The action of the list's current row, null when none.
    const History::Action* selectedAction() const;
    void select(std::optional<qint64> actionId);
    void showSelected();
    void showDetails(qint64 actionId);
    void updateButtons();
    void undoSelected();
    void redoSelected();
    void showOnlySelectedBook();
    // "'Middlemarch'", or "book 12" for a book no longer in the catalogue.
    QString titleOf(qint64 bookId) const;

    HistoryListModel* m_model = nullptr;
    std::optional<qint64> m_book;
    // What the buttons take back for the action selected (0: nothing): Undo the action, Redo
    // the undo that undid it.
    qint64 m_undoTarget = 0;
    qint64 m_redoTarget = 0;
    QString m_bookTitle;
    QLabel* m_lblBook = nullptr;
    QPushButton* m_cmdThisBook = nullptr;
    QPushButton* m_cmdAllBooks = nullptr;
    QComboBox* m_cboKind = nullptr;
    QCheckBox* m_chkDay = nullptr;
    QDateEdit* m_dtpDay = nullptr;
    QTreeView* m_lstActions = nullptr;
    QTreeWidget* m_lstDetails = nullptr;
    QLabel* m_lblState = nullptr;
    QPushButton* m_cmdUndo = nullptr;
    QPushButton* m_cmdRedo = nullptr;
    QPushButton* m_cmdExit = nullptr;
    QPushButton* m_cmdHelp = nullptr;
};
