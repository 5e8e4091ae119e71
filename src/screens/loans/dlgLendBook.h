#pragma once

#include <QDialog>

class Connection;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

// Lend…: to whom a book goes (a borrower picked, or a new one made here), the day lent, the
// day due (proposed from the usual loan days, or none) and a note. Accepting lends the book;
// a day due before the day lent is refused with a message and the dialog stays.
class dlgLendBook final : public QDialog
{
    Q_OBJECT

public:
    dlgLendBook(Connection& catalogue, qint64 bookId, const QString& title, const QDate& today,
                QWidget* parent = nullptr);

    // The loan made once accepted, else 0.
    qint64 loanId() const { return m_loanId; }

    void accept() override;

private:
    void fillBorrowers(qint64 select);
    void addBorrower();
    void proposeDueDay();

    Connection& m_catalogue;
    qint64 m_bookId;
    qint64 m_loanId = 0;
    QComboBox* m_borrower = nullptr;
    QDateEdit* m_lent = nullptr;
    QCheckBox* m_hasDue = nullptr;
    QDateEdit* m_due = nullptr;
    QLineEdit* m_notes = nullptr;
};

// Return: the day a loan came back, today unless the collector says otherwise. Accepting
// marks the loan returned; a day before the day lent is refused with a message.
class dlgReturnBook final : public QDialog
{
    Q_OBJECT

public:
    dlgReturnBook(Connection& catalogue, qint64 loanId, const QString& words, const QDate& today,
                  QWidget* parent = nullptr);

    void accept() override;

private:
    Connection& m_catalogue;
    qint64 m_loanId;
    QDateEdit* m_returned = nullptr;
};
