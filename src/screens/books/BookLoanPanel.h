#pragma once

#include "loans/Loans.h"

#include <QGroupBox>

#include <optional>

class QLabel;
class QPushButton;

// The book screen's loan state: to whom the current book is lent, since when and until when,
// in plain words, with Lend… and Return. It reads the book's loan (one indexed row) only
// while it is seen, so moving through the books of a hidden screen costs nothing.
class BookLoanPanel final : public QGroupBox
{
    Q_OBJECT

public:
    explicit BookLoanPanel(QWidget* parent = nullptr);

    // The book now current; none while a book is being added or there is none.
    void showBook(std::optional<qint64> bookId);
    QString stateText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void readState();
    void showState();
    void lend();
    void giveBack();
    // After a lend or a return: the loans read again wherever they are shown.
    void loansChanged();

    std::optional<qint64> m_bookId;
    std::optional<Loans::Loan> m_loan;
    bool m_stale = true;
    QLabel* m_state = nullptr;
    QPushButton* m_lend = nullptr;
    QPushButton* m_return = nullptr;
};
