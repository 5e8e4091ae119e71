/*
 * Shows the open loans, every loan in groups, and the borrowers with their books, on three tabs,
 * and carries out returns and changes to borrowers. reload reads the shared catalogue and refills
 * all the lists; rows carry their database id in column 0 under Qt::UserRole, and the actions find
 * their loan or borrower by it. After a successful write an action calls announceChange, which
 * emits loansChanged on the ScreenHost, and that signal leads back to reload. Without a host,
 * reload is called directly. Database errors are caught in this window and shown through
 * reportError.
 */
#include "frmLoans.h"

#include "BorrowerDialog.h"
#include "LoanDays.h"
#include "dlgLendBook.h"
#include "loans/Today.h"
#include "store/Connection.h"
#include "tools/SharedCatalogue.h"
#include "window/ButtonColours.h"
#include "window/Help.h"
#include "window/MessageBox.h"
#include "window/ScreenHost.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString loansTitle = QStringLiteral("Loans");

QTreeWidget* makeList(QWidget* parent, const QString& name, const QStringList& headings)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setHeaderLabels(headings);
    // A flat list needs no expand arrows; the grouped list of past loans switches them on again.
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAlternatingRowColors(true);
    list->header()->setStretchLastSection(true);
    return list;
}

QString dayText(const QDate& day)
{
    // An invalid day, such as the day due of a loan without one, becomes an empty cell.
    return day.isValid() ? Loans::longDay(day) : QString();
}

// A loan's row: the first column `first` (the book or the borrower), then its days.
QTreeWidgetItem* loanRow(const Loans::Loan& loan, const QString& first)
{
    auto* row = new QTreeWidgetItem({first, dayText(loan.lent), dayText(loan.due),
                                     loan.isOpen() ? QStringLiteral("on loan") : dayText(loan.returned)});
    row->setData(0, Qt::UserRole, loan.id);
    return row;
}

void fitColumns(QTreeWidget* list)
{
    // The last column is left out because it stretches to fill the width: of four columns, 0 to 2
    // are fitted to their contents.
    for (int column = 0; column + 1 < list->columnCount(); ++column)
        list->resizeColumnToContents(column);
}

} // namespace

frmLoans::frmLoans(QWidget* parent) : ChildWindow(QStringLiteral("frmLoans"), loansTitle, parent)
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabLoans"));
    // All three pages must be built before reload runs below, since it fills the lists they
    // create.
    m_tabs->addTab(makeCurrentTab(), QStringLiteral("&Current Loans"));
    m_tabs->addTab(makeHistoryTab(), QStringLiteral("&History"));
    m_tabs->addTab(makeBorrowersTab(), QStringLiteral("&Borrowers"));

    auto* daysLabel = new QLabel(QStringLiteral("Lend books for"), this);
    m_loanDays = new QSpinBox(this);
    m_loanDays->setObjectName(QStringLiteral("spnLoanDays"));
    m_loanDays->setRange(1, 366);
    // The value is set before the signal is connected, so opening the window writes nothing to the
    // settings. The box limits what it shows: a stored 400 appears as 366, while the setting stays
    // 400 until the number is changed here.
    m_loanDays->setValue(LoanDays::loanDays());
    m_loanDays->setSuffix(QStringLiteral(" days"));
    m_loanDays->setToolTip(
        QStringLiteral("The day due that Lend… proposes: this many days after the day lent"));
    daysLabel->setBuddy(m_loanDays);
    connect(m_loanDays, &QSpinBox::valueChanged, this, [](int days) { LoanDays::setLoanDays(days); });

    QPushButton* exit =
        makeButton(this, QStringLiteral("cmdExit"), QStringLiteral("E&xit"), ButtonRole::Exit);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    QPushButton* help = makeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"), ButtonRole::Help);
    Help::connectHelpButton(help, helpContextId());
    // Tab goes along the row as it is seen.
    QWidget::setTabOrder(exit, m_loanDays);
    QWidget::setTabOrder(m_loanDays, help);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(exit);
    buttons->addSpacing(16);
    buttons->addWidget(daysLabel);
    buttons->addWidget(m_loanDays);
    buttons->addStretch();
    buttons->addWidget(help);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    resize(820, 520);

    // loansChanged refreshes this window when loans change in another screen, and also after its
    // own changes, which announceChange sends the same way.
    if (ScreenHost* host = ScreenHost::instance())
        connect(&host->events(), &ScreenEvents::loansChanged, this, &frmLoans::reload);
    reload();
}

QWidget* frmLoans::makeCurrentTab()
{
    auto* page = new QWidget(this);
    // The fifth column has no heading; fillCurrent writes the "Overdue" mark there.
    m_current = makeList(page, QStringLiteral("lstCurrentLoans"),
                         {QStringLiteral("Book"), QStringLiteral("Lent to"), QStringLiteral("Lent"),
                          QStringLiteral("Due"), QString()});
    m_current->setSelectionMode(QAbstractItemView::SingleSelection);
    m_return =
        makeButton(page, QStringLiteral("cmdReturn"), QStringLiteral("&Return…"), ButtonRole::DeleteConfirm,
                   QStringLiteral("Click to record that the selected book came back"));
    connect(m_return, &QPushButton::clicked, this, &frmLoans::returnSelected);
    connect(m_current, &QTreeWidget::itemDoubleClicked, this, &frmLoans::returnSelected);
    // Return can be pressed only while a row is selected; returnSelected checks again, as a double
    // click reaches it without the button.
    connect(m_current, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_return->setEnabled(!m_current->selectedItems().isEmpty()); });
    auto* row = new QHBoxLayout;
    row->addWidget(m_return);
    row->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_current, 1);
    layout->addLayout(row);
    return page;
}

QWidget* frmLoans::makeHistoryTab()
{
    auto* page = new QWidget(this);
    m_historyOrder = new QComboBox(page);
    m_historyOrder->setObjectName(QStringLiteral("cboHistoryOrder"));
    // The order of these entries matters: fillHistory takes index 0 as by book and the other as by
    // borrower. They are added before the signal is connected, so they do not start a fill while
    // the page is still being built.
    m_historyOrder->addItems({QStringLiteral("By Book"), QStringLiteral("By Borrower")});
    m_history = makeList(
        page, QStringLiteral("lstHistory"),
        {QStringLiteral("Book"), QStringLiteral("Lent"), QStringLiteral("Due"), QStringLiteral("Returned")});
    m_history->setRootIsDecorated(true);
    connect(m_historyOrder, &QComboBox::currentIndexChanged, this, [this] {
        // This runs straight from a signal with no caller to catch a DbError, so it is caught
        // here; an exception must not pass through Qt's event handling.
        try {
            fillHistory(SharedCatalogue::connection());
        } catch (const DbError& error) {
            reportError(error);
        }
    });
    auto* orderLabel = new QLabel(QStringLiteral("&Every loan, grouped"), page);
    orderLabel->setBuddy(m_historyOrder);
    auto* row = new QHBoxLayout;
    row->addWidget(orderLabel);
    row->addWidget(m_historyOrder);
    row->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(m_history, 1);
    return page;
}

QWidget* frmLoans::makeBorrowersTab()
{
    auto* page = new QWidget(this);
    m_borrowers = makeList(page, QStringLiteral("lstBorrowers"),
                           {QStringLiteral("Name"), QStringLiteral("Books out"), QStringLiteral("Contact")});
    m_borrowerBooks = makeList(
        page, QStringLiteral("lstBorrowerBooks"),
        {QStringLiteral("Book"), QStringLiteral("Lent"), QStringLiteral("Due"), QStringLiteral("Returned")});
    // The lower list follows the selection in the upper one, and the same slot also enables Change
    // and Delete.
    connect(m_borrowers, &QTreeWidget::itemSelectionChanged, this, &frmLoans::fillBorrowerBooks);
    auto* add = makeButton(page, QStringLiteral("cmdAddBorrower"), QStringLiteral("&Add…"), ButtonRole::Add,
                           QStringLiteral("Click to add a borrower"));
    m_changeBorrower =
        makeButton(page, QStringLiteral("cmdChangeBorrower"), QStringLiteral("C&hange…"), ButtonRole::Print,
                   QStringLiteral("Click to change the selected borrower's details"));
    m_deleteBorrower =
        makeButton(page, QStringLiteral("cmdDeleteBorrower"), QStringLiteral("&Delete"),
                   ButtonRole::DeleteConfirm, QStringLiteral("Click to delete the selected borrower"));
    connect(add, &QPushButton::clicked, this, &frmLoans::addBorrower);
    connect(m_changeBorrower, &QPushButton::clicked, this, &frmLoans::changeBorrower);
    connect(m_borrowers, &QTreeWidget::itemDoubleClicked, this, &frmLoans::changeBorrower);
    connect(m_deleteBorrower, &QPushButton::clicked, this, &frmLoans::deleteBorrower);
    auto* splitter = new QSplitter(Qt::Vertical, page);
    splitter->addWidget(m_borrowers);
    auto* books = new QWidget(splitter);
    auto* booksLayout = new QVBoxLayout(books);
    booksLayout->setContentsMargins(0, 0, 0, 0);
    booksLayout->addWidget(new QLabel(QStringLiteral("Books lent to the borrower selected:"), books));
    booksLayout->addWidget(m_borrowerBooks, 1);
    splitter->addWidget(books);
    auto* row = new QHBoxLayout;
    row->addWidget(add);
    row->addWidget(m_changeBorrower);
    row->addWidget(m_deleteBorrower);
    row->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(splitter, 1);
    layout->addLayout(row);
    return page;
}

// The book's id is not used: a change to one book can alter a title on several lists, so all of
// them are read again.
void frmLoans::catalogueChanged(qint64)
{
    reload();
}

void frmLoans::reload()
{
    // A signal that arrives after the window was unloaded must not fill its lists.
    if (isUnloaded())
        return;
    try {
        const Connection& catalogue = SharedCatalogue::connection();
        // The fills run in this order, and an error in one skips those after it, whose lists keep
        // their earlier rows.
        fillCurrent(catalogue);
        fillHistory(catalogue);
        fillBorrowers(catalogue);
    } catch (const DbError& error) {
        reportError(error);
    }
}

void frmLoans::fillCurrent(const Connection& catalogue)
{
    const QDate today = Today::date();
    // The loans are kept because returnSelected looks up the chosen one here. They are read before
    // the list is cleared, so a failed read leaves the old rows and the old loans, which still
    // match.
    m_currentLoans = Loans::currentLoans(catalogue, today);
    m_current->clear();
    for (const Loans::Loan& loan : m_currentLoans) {
        // The same day is used for the query, the marks and the count below, so they agree even if
        // midnight passes during the fill.
        const bool overdue = loan.isOverdueOn(today);
        auto* row = new QTreeWidgetItem({loan.title, loan.borrowerName, dayText(loan.lent), dayText(loan.due),
                                         overdue ? QStringLiteral("Overdue") : QString()});
        row->setData(0, Qt::UserRole, loan.id);
        if (overdue) {
            QFont font = m_current->font();
            font.setBold(true);
            for (int column = 0; column < row->columnCount(); ++column) {
                row->setFont(column, font);
                row->setForeground(column, QColor(176, 0, 0));
            }
        }
        m_current->addTopLevelItem(row);
    }
    fitColumns(m_current);
    // The rebuilt rows start with none selected, so Return waits for a new choice.
    m_return->setEnabled(false);
    const int overdue = Loans::overdueCount(catalogue, today);
    // With two loans overdue the tab reads "Current Loans (2 overdue)"; with none the plain name
    // comes back. Index 0 is this tab because the constructor adds it first.
    m_tabs->setTabText(0, overdue > 0 ? QStringLiteral("&Current Loans (%1 overdue)").arg(overdue)
                                      : QStringLiteral("&Current Loans"));
}

void frmLoans::fillHistory(const Connection& catalogue)
{
    const bool byBook = m_historyOrder->currentIndex() == 0;
    m_history->clear();
    m_history->setHeaderLabels({byBook ? QStringLiteral("Book / lent to") : QStringLiteral("Borrower / book"),
                                QStringLiteral("Lent"), QStringLiteral("Due"), QStringLiteral("Returned")});
    QTreeWidgetItem* group = nullptr;
    for (const Loans::Loan& loan :
         Loans::history(catalogue, byBook ? Loans::HistoryOrder::ByBook : Loans::HistoryOrder::ByBorrower)) {
        const QString groupName = byBook ? loan.title : loan.borrowerName;
        // A new heading starts whenever the name differs from that of the row before, so the
        // grouping relies on the loans arriving in the order asked for. Loans of books A, A and B
        // give two headings, with two rows under the first and one under the second.
        if (!group || group->text(0) != groupName) {
            group = new QTreeWidgetItem({groupName});
            QFont font = m_history->font();
            font.setBold(true);
            group->setFont(0, font);
            m_history->addTopLevelItem(group);
            // Expanding is a state of the tree view, so the heading has to be in the tree first.
            group->setExpanded(true);
        }
        // The child row shows the side the heading does not: the borrower under a book, or the
        // book under a borrower.
        group->addChild(loanRow(loan, byBook ? loan.borrowerName : loan.title));
    }
    fitColumns(m_history);
}

void frmLoans::fillBorrowers(const Connection& catalogue)
{
    // The selected id is noted before the list is cleared, which drops the selection, and its row
    // is selected again below. If that borrower has gone, nothing is selected.
    const std::optional<qint64> selected = selectedBorrower();
    m_borrowers->clear();
    for (const Loans::Borrower& borrower : Loans::borrowers(catalogue)) {
        auto* row =
            new QTreeWidgetItem({borrower.name, QString::number(borrower.booksOnLoan), borrower.contact});
        row->setData(0, Qt::UserRole, borrower.id);
        // The row must belong to the tree before it can be selected.
        m_borrowers->addTopLevelItem(row);
        if (selected == borrower.id)
            row->setSelected(true);
    }
    fitColumns(m_borrowers);
    // Called directly as well, because with no row selected again there may be no signal, and the
    // lower list and the buttons would not be brought up to date.
    fillBorrowerBooks();
}

void frmLoans::fillBorrowerBooks()
{
    m_borrowerBooks->clear();
    const std::optional<qint64> borrower = selectedBorrower();
    // Both buttons are set before the early return, so they are greyed when no borrower is
    // selected.
    m_changeBorrower->setEnabled(borrower.has_value());
    m_deleteBorrower->setEnabled(borrower.has_value());
    if (!borrower)
        return;
    // Errors are handled here because a change of selection calls this straight from a signal,
    // outside the try block in reload.
    try {
        for (const Loans::Loan& loan : Loans::loansOfBorrower(SharedCatalogue::connection(), *borrower))
            m_borrowerBooks->addTopLevelItem(loanRow(loan, loan.title));
    } catch (const DbError& error) {
        reportError(error);
    }
    fitColumns(m_borrowerBooks);
}

std::optional<qint64> frmLoans::selectedBorrower() const
{
    const QList<QTreeWidgetItem*> rows = m_borrowers->selectedItems();
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first()->data(0, Qt::UserRole).toLongLong();
}

void frmLoans::returnSelected()
{
    const QList<QTreeWidgetItem*> rows = m_current->selectedItems();
    if (rows.isEmpty())
        return;
    const qint64 id = rows.first()->data(0, Qt::UserRole).toLongLong();
    // The row holds only the id; the full loan, needed for the words in the dialog, comes from the
    // list that fillCurrent kept.
    const auto loan = std::find_if(m_currentLoans.cbegin(), m_currentLoans.cend(),
                                   [id](const Loans::Loan& l) { return l.id == id; });
    if (loan == m_currentLoans.cend())
        return;
    try {
        dlgReturnBook dialog(SharedCatalogue::connection(), id,
                             loan->title + QStringLiteral(": ") + Loans::describe(*loan, Today::date()),
                             Today::date(), this);
        // The dialog has marked the loan returned by the time it answers Accepted, so only the
        // announcement is left to do. A cancelled dialog changed nothing and announces nothing.
        if (dialog.exec() != QDialog::Accepted)
            return;
    } catch (const DbError& error) {
        reportError(error);
        return;
    }
    announceChange();
}

void frmLoans::addBorrower()
{
    BorrowerDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        // The dialog stores nothing, so the borrower is written here, with the name already
        // trimmed and known not to be empty.
        Loans::addBorrower(SharedCatalogue::connection(), dialog.name(), dialog.contact());
    } catch (const DbError& error) {
        reportError(error);
        return;
    }
    announceChange();
}

void frmLoans::changeBorrower()
{
    const QList<QTreeWidgetItem*> rows = m_borrowers->selectedItems();
    if (rows.isEmpty())
        return;
    // The dialog starts from the row's own texts: column 0 is the name and column 2 the contact,
    // as fillBorrowers lays them out. Changing that order means changing these indexes too.
    BorrowerDialog dialog(this, rows.first()->text(0), rows.first()->text(2));
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        Loans::updateBorrower(SharedCatalogue::connection(), *selectedBorrower(), dialog.name(),
                              dialog.contact());
    } catch (const DbError& error) {
        reportError(error);
        return;
    }
    announceChange();
}

void frmLoans::deleteBorrower()
{
    const std::optional<qint64> borrower = selectedBorrower();
    if (!borrower)
        return;
    const QString name = m_borrowers->selectedItems().first()->text(0);
    const QString title = QStringLiteral("Delete Borrower");
    try {
        Connection& catalogue = SharedCatalogue::connection();
        // One with books out is refused at once, before any question.
        if (const int books = Loans::booksOnLoanTo(catalogue, *borrower); books > 0) {
            MsgBox::show(this, Loans::stillLentText(books), MsgBox::Ok, MsgBox::Exclamation, title);
            return;
        }
        QString reason;
        // Anything but Yes leaves the borrower alone.
        if (MsgBox::show(this,
                         QStringLiteral("Delete the borrower %1? Their past loans stay in the history under "
                                        "their name.")
                             .arg(name),
                         MsgBox::YesNo, MsgBox::Question, title, MsgBox::No) != MsgBox::Yes)
            return;
        // The deletion can still be refused although the count above was 0; it then answers false,
        // and the reason it filled in is shown.
        if (!Loans::deleteBorrower(catalogue, *borrower, &reason)) {
            MsgBox::show(this, reason, MsgBox::Ok, MsgBox::Exclamation, title);
            return;
        }
    } catch (const DbError& error) {
        reportError(error);
        return;
    }
    announceChange();
}

void frmLoans::announceChange()
{
    // With a host, this window reloads through the connection made in its constructor, so calling
    // reload here too would read everything twice. Without one, nobody would pass the signal on
    // and the lists would stay out of date.
    if (ScreenHost* host = ScreenHost::instance())
        emit host->events().loansChanged();
    else
        reload();
}

void frmLoans::reportError(const DbError& error)
{
    // The shared helper gets this window as parent and its title, so the errors caught in this
    // window are shown in one way.
    SharedCatalogue::reportError(this, error, loansTitle);
}
