/*
 * Shows whether the current book is on loan and opens the dialogs that lend it or take it back.
 * showBook() and the host's loansChanged signal mark the state stale, readState() fetches the loan
 * and clears the mark, and showState() turns m_bookId, m_loan and m_stale into the text and the
 * enabled buttons. While the panel is not visible the read waits for showEvent(). An accepted
 * dialog ends in loansChanged(), which leads back to a new read.
 */
#include "BookLoanPanel.h"

#include "catalogue/ScreenStatements.h"
#include "loans/Today.h"
#include "loans/dlgLendBook.h"
#include "store/Connection.h"
#include "tools/SharedCatalogue.h"
#include "window/ButtonColours.h"
#include "window/ScreenHost.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

const QString panelTitle = QStringLiteral("Loan");

} // namespace

BookLoanPanel::BookLoanPanel(QWidget* parent) : QGroupBox(panelTitle, parent)
{
    setObjectName(QStringLiteral("fraLoan"));
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("lblLoanState"));
    m_state->setWordWrap(true);
    m_state->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lend = makeButton(this, QStringLiteral("cmdLend"), QStringLiteral("Lend…"), ButtonRole::Add,
                        QStringLiteral("Click to record that this book is lent"));
    m_return =
        makeButton(this, QStringLiteral("cmdReturn"), QStringLiteral("Return"), ButtonRole::DeleteConfirm,
                   QStringLiteral("Click to record that this book came back"));
    connect(m_lend, &QPushButton::clicked, this, &BookLoanPanel::lend);
    connect(m_return, &QPushButton::clicked, this, &BookLoanPanel::giveBack);
    // The words above the buttons: the panel stands in the narrow column of further details.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_lend);
    buttons->addWidget(m_return);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_state);
    layout->addLayout(buttons);
    if (ScreenHost* host = ScreenHost::instance()) {
        connect(&host->events(), &ScreenEvents::loansChanged, this, [this] {
            // Marked even while hidden, so that showEvent() knows to read when the panel is next
            // seen.
            m_stale = true;
            if (isVisible())
                readState();
        });
    }
    // m_stale starts as true, so the panel begins with no text and both buttons disabled.
    showState();
}

void BookLoanPanel::showBook(std::optional<qint64> bookId)
{
    // The same book is read again only if its loan may have changed since.
    if (bookId == m_bookId && !m_stale)
        return;
    m_bookId = bookId;
    m_loan.reset();
    m_stale = true;
    if (isVisible())
        readState();
    else
        showState();
}

QString BookLoanPanel::stateText() const
{
    return m_state->text();
}

void BookLoanPanel::showEvent(QShowEvent* event)
{
    QGroupBox::showEvent(event);
    if (m_stale)
        readState();
}

void BookLoanPanel::readState()
{
    // Cleared before the read, so a failed read is not repeated each time the panel is shown;
    // another book or a change of loans sets it again.
    m_stale = false;
    m_loan.reset();
    if (m_bookId) {
        try {
            m_loan = Loans::currentLoanOf(SharedCatalogue::connection(), *m_bookId);
        } catch (const DbError& error) {
            m_state->setText(QStringLiteral("The loan could not be read: ") + error.description);
            m_lend->setEnabled(false);
            m_return->setEnabled(false);
            // showState() must be skipped here: with m_loan empty it would replace the error by
            // "Not on loan".
            return;
        }
    }
    showState();
}

void BookLoanPanel::showState()
{
    if (!m_bookId)
        m_state->setText(QString());
    else if (m_stale)
        m_state->setText(QString());
    else if (m_loan)
        m_state->setText(Loans::describe(*m_loan, Today::date()));
    else
        m_state->setText(QStringLiteral("Not on loan"));
    QFont font = m_state->font();
    font.setBold(m_loan && m_loan->isOverdueOn(Today::date()));
    m_state->setFont(font);
    // Lending needs a finished read that found no loan. While the state is stale an empty m_loan
    // proves nothing, so the button stays disabled.
    m_lend->setEnabled(m_bookId && !m_stale && !m_loan);
    m_return->setEnabled(m_loan.has_value());
}

void BookLoanPanel::loansChanged()
{
    // Every screen that shows loans follows, this panel with them; on its own it reads again.
    if (ScreenHost* host = ScreenHost::instance()) {
        // The signal also reaches this panel through the connection made in the constructor, so
        // reading here as well would do the work twice.
        emit host->events().loansChanged();
        return;
    }
    m_stale = true;
    readState();
}

void BookLoanPanel::lend()
{
    if (!m_bookId)
        return;
    try {
        Connection& catalogue = SharedCatalogue::connection();
        QSqlQuery title = catalogue.select(ScreenStatements::bookTitle, {*m_bookId});
        dlgLendBook dialog(catalogue, *m_bookId, title.next() ? title.value(0).toString() : QString(),
                           Today::date(), this);
        // Ends the query before the dialog runs, so that no open read stays on the shared
        // connection while the user decides.
        title.finish();
        if (dialog.exec() != QDialog::Accepted)
            return;
    } catch (const DbError& error) {
        SharedCatalogue::reportError(this, error, QStringLiteral("Lend Book"));
        return;
    }
    loansChanged();
}

void BookLoanPanel::giveBack()
{
    if (!m_loan)
        return;
    try {
        // The dialog is given the loan's number and its description; m_loan is left alone here and
        // changes only when loansChanged() leads to a new read.
        dlgReturnBook dialog(SharedCatalogue::connection(), m_loan->id,
                             Loans::describe(*m_loan, Today::date()), Today::date(), this);
        if (dialog.exec() != QDialog::Accepted)
            return;
    } catch (const DbError& error) {
        SharedCatalogue::reportError(this, error, QStringLiteral("Return Book"));
        return;
    }
    loansChanged();
}
