#pragma once

#include "loans/Loans.h"
#include "window/ChildWindow.h"

struct DbError;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// Loans: who has which book. The current loans, overdue ones first and marked, each to be
// marked returned from the list; the history of every loan by book or by borrower; and the
// borrowers, each with their books. Read on the shared catalogue connection, again whenever
// a loan changes anywhere.
class frmLoans final : public ChildWindow
{
    Q_OBJECT

public:
    explicit frmLoans(QWidget* parent = nullptr);

    // Reads everything again (a loan changed elsewhere).
    void reload();

protected:
    // After an undo: the screen shows the catalogue's rows as they are now.
    void catalogueChanged(qint64 bookId) override;

private:
    QWidget* makeCurrentTab();
    QWidget* makeHistoryTab();
    QWidget* makeBorrowersTab();
    void fillCurrent(const Connection& catalogue);
    void fillHistory(const Connection& catalogue);
    void fillBorrowers(const Connection& catalogue);
    void fillBorrowerBooks();
    void returnSelected();
    void addBorrower();
    void changeBorrower();
    void deleteBorrower();
    std::optional<qint64> selectedBorrower() const;
    void announceChange();
    void reportError(const DbError& error);

    QTabWidget* m_tabs = nullptr;
    QTreeWidget* m_current = nullptr;
    QPushButton* m_return = nullptr;
    QComboBox* m_historyOrder = nullptr;
    QTreeWidget* m_history = nullptr;
    QTreeWidget* m_borrowers = nullptr;
    QTreeWidget* m_borrowerBooks = nullptr;
    QPushButton* m_changeBorrower = nullptr;
    QPushButton* m_deleteBorrower = nullptr;
    QSpinBox* m_loanDays = nullptr;
    QList<Loans::Loan> m_currentLoans;
};
