#pragma once

#include "exchange/DuplicateBooks.h"
#include "window/ChildWindow.h"

#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;

// Edit > Find Duplicates…: the pairs of the catalogue's books that are likely one book (the
// same ISBN, or the same title and author written otherwise), the two books of the chosen
// pair side by side, field by field. Either book can be opened in the book screen; a pair the
// collector says are two books is dismissed and not offered again.
class frmFindDuplicates final : public ChildWindow
{
    Q_OBJECT
public:
    explicit frmFindDuplicates(QWidget* parent = nullptr);

    // Reads the pairs again (after the books were changed).
    void findPairs();

protected:
    // After an undo: the screen shows the catalogue's rows as they are now.
    void catalogueChanged(qint64 bookId) override;

private:
    void showChosenPair();
    // Shows the first or the second book of the chosen pair in the book screen.
    void openBook(bool second);
    // The chosen pair is two books: remembered, and taken off the list.
    void dismissChosenPair();
    std::optional<DuplicateBooks::Pair> chosenPair() const;
    void showCount();

    int m_dismissed = 0;
    QLabel* m_lblFound = nullptr;
    QTreeWidget* m_lstPairs = nullptr;
    QTableWidget* m_tblCompare = nullptr;
    QPushButton* m_cmdOpenFirst = nullptr;
    QPushButton* m_cmdOpenSecond = nullptr;
    QPushButton* m_cmdDismiss = nullptr;
    QPushButton* m_cmdRefresh = nullptr;
    QPushButton* m_cmdExit = nullptr;
    QPushButton* m_cmdHelp = nullptr;
};
