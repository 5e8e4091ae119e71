/*
 * Two dialogs that write to the catalogue themselves when accepted: one makes a loan, the other
 * marks a loan returned. In both, OK reaches the accept override, and the base accept that closes
 * the dialog runs only after the write succeeded. A refusal or a database error shows a message
 * and leaves the dialog open with its entries, so they can be corrected. An Accepted result
 * therefore tells the opener that the catalogue has already changed.
 */
#include "dlgLendBook.h"

#include "BorrowerDialog.h"
#include "LoanDays.h"
#include "loans/Loans.h"
#include "store/DbError.h"
#include "window/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString lendTitle = QStringLiteral("Lend Book");

void showRefusal(QWidget* parent, const QString& text, const QString& title)
{
    MsgBox::show(parent, text, MsgBox::Ok, MsgBox::Exclamation, title);
}

} // namespace

dlgLendBook::dlgLendBook(Connection& catalogue, qint64 bookId, const QString& title, const QDate& today,
                         QWidget* parent)
    : QDialog(parent), m_catalogue(catalogue), m_bookId(bookId)
{
    setObjectName(QStringLiteral("dlgLendBook"));
    setWindowTitle(lendTitle);
    auto* book = new QLabel(title, this);
    book->setObjectName(QStringLiteral("lblBook"));
    book->setWordWrap(true);
    QFont bold = book->font();
    bold.setBold(true);
    book->setFont(bold);

    m_borrower = new QComboBox(this);
    m_borrower->setObjectName(QStringLiteral("cboBorrower"));
    m_borrower->setMinimumContentsLength(24);
    auto* newBorrower = new QPushButton(QStringLiteral("&New…"), this);
    newBorrower->setObjectName(QStringLiteral("cmdNewBorrower"));
    newBorrower->setToolTip(QStringLiteral("Add a borrower who is not in the list yet"));
    connect(newBorrower, &QPushButton::clicked, this, &dlgLendBook::addBorrower);
    auto* borrowerRow = new QHBoxLayout;
    borrowerRow->addWidget(m_borrower, 1);
    borrowerRow->addWidget(newBorrower);

    m_lent = LoanDays::makeDayBox(this, QStringLiteral("dtpLent"), today);
    m_hasDue = new QCheckBox(QStringLiteral("&Due back on"), this);
    m_hasDue->setObjectName(QStringLiteral("chkDue"));
    m_hasDue->setChecked(true);
    m_due = LoanDays::makeDayBox(this, QStringLiteral("dtpDue"), today);
    // The checkbox only enables or greys the box; its date stays, and accept decides by the
    // checkbox whether it counts.
    connect(m_hasDue, &QCheckBox::toggled, m_due, &QWidget::setEnabled);
    // A new lending day always moves the day due along, replacing a day due that was picked by
    // hand.
    connect(m_lent, &QDateEdit::dateChanged, this, &dlgLendBook::proposeDueDay);
    // Both boxes start at today, which emits no change, so the first proposal is made by hand.
    proposeDueDay();
    auto* dueRow = new QHBoxLayout;
    dueRow->addWidget(m_hasDue);
    dueRow->addWidget(m_due, 1);

    m_notes = new QLineEdit(this);
    m_notes->setObjectName(QStringLiteral("txtLoanNotes"));
    m_notes->setMaxLength(255);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Lend"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdLendOk"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Book:"), book);
    layout->addRow(QStringLiteral("&Lent to:"), borrowerRow);
    layout->addRow(QStringLiteral("Lent &on:"), m_lent);
    layout->addRow(QString(), dueRow);
    layout->addRow(QStringLiteral("No&te:"), m_notes);
    layout->addRow(buttons);
    setMinimumWidth(440);

    fillBorrowers(0);
}

// Refills the box from the catalogue and picks the borrower with the id given. With 0 nothing is
// picked by id, and the combo box makes its first entry current by itself.
void dlgLendBook::fillBorrowers(qint64 select)
{
    m_borrower->clear();
    try {
        for (const Loans::Borrower& borrower : Loans::borrowers(m_catalogue))
            m_borrower->addItem(borrower.name, borrower.id);
    } catch (const DbError& error) {
        showRefusal(this, error.description, lendTitle);
    }
    // An id that is not in the list gives index -1, which leaves no borrower chosen, and accept
    // then asks for one.
    if (select > 0)
        m_borrower->setCurrentIndex(m_borrower->findData(select));
}

void dlgLendBook::addBorrower()
{
    BorrowerDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        // The new borrower is stored at once and stays in the catalogue even if the lending is
        // cancelled afterwards. The id returned makes the refilled box select them.
        fillBorrowers(Loans::addBorrower(m_catalogue, dialog.name(), dialog.contact()));
    } catch (const DbError& error) {
        showRefusal(this, error.description, lendTitle);
    }
}

void dlgLendBook::proposeDueDay()
{
    // With 28 loan days, a book lent on 3 March 2026 is proposed as due on 31 March 2026.
    m_due->setDate(m_lent->date().addDays(LoanDays::loanDays()));
}

void dlgLendBook::accept()
{
    // The index is -1 when the list is empty or nothing is chosen; without this stop the missing
    // data would turn into borrower id 0.
    if (m_borrower->currentIndex() < 0) {
        showRefusal(this, QStringLiteral("Please choose who the book is lent to, or add them with New…."),
                    lendTitle);
        m_borrower->setFocus();
        return;
    }
    // An invalid QDate stands for a loan with no day due.
    const QDate due = m_hasDue->isChecked() ? m_due->date() : QDate();
    // The days are checked before anything is written; an empty text means they are accepted.
    const QString refused = Loans::checkLend(m_lent->date(), due);
    if (!refused.isEmpty()) {
        showRefusal(this, refused, lendTitle);
        m_due->setFocus();
        return;
    }
    try {
        // When lend throws, the assignment does not happen, so loanId still answers 0 and Lend can
        // be pressed again.
        m_loanId = Loans::lend(m_catalogue, m_bookId, m_borrower->currentData().toLongLong(), m_lent->date(),
                               due, m_notes->text());
    } catch (const DbError& error) {
        showRefusal(this, error.description, lendTitle);
        return;
    }
    QDialog::accept();
}

dlgReturnBook::dlgReturnBook(Connection& catalogue, qint64 loanId, const QString& words, const QDate& today,
                             QWidget* parent)
    : QDialog(parent), m_catalogue(catalogue), m_loanId(loanId)
{
    setObjectName(QStringLiteral("dlgReturnBook"));
    setWindowTitle(QStringLiteral("Return Book"));
    auto* loan = new QLabel(words, this);
    loan->setObjectName(QStringLiteral("lblLoan"));
    loan->setWordWrap(true);
    m_returned = LoanDays::makeDayBox(this, QStringLiteral("dtpReturned"), today);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Returned"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QFormLayout(this);
    layout->addRow(loan);
    layout->addRow(QStringLiteral("&Returned on:"), m_returned);
    layout->addRow(buttons);
    setMinimumWidth(400);
}

void dlgReturnBook::accept()
{
    // The dialog closes only once giveBack has gone through; after an error the day can be changed
    // and tried again.
    try {
        Loans::giveBack(m_catalogue, m_loanId, m_returned->date());
    } catch (const DbError& error) {
        showRefusal(this, error.description, windowTitle());
        return;
    }
    QDialog::accept();
}
