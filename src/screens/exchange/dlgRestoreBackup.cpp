/*
 * Lists the backup copies of a catalogue in a table and hands the path of the selected one to the
 * caller through chosenPath(). The constructor reads the entries once, checks each copy while
 * filling the rows and notes the outcome in a list parallel to the entries. The row number ties
 * the table, the entries and those outcomes together, so the three must keep the same order. The
 * dialog only chooses: it does no restoring itself.
 */
#include "dlgRestoreBackup.h"

#include "window/ButtonColours.h"
#include "window/Help.h"
#include "window/HelpContext.h"
#include "window/WaitCursor.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

dlgRestoreBackup::dlgRestoreBackup(const QString& cataloguePath, QWidget* parent)
    : QDialog(parent), m_entries(Backups::list(cataloguePath))
{
    setObjectName(QStringLiteral("dlgRestoreBackup"));
    setWindowTitle(QStringLiteral("Restore From Backup"));
    Help::setContext(this, HelpContext::backups);

    m_list = new QTableWidget(int(m_entries.size()), 4, this);
    m_list->setObjectName(QStringLiteral("tblBackups"));
    m_list->setHorizontalHeaderLabels(
        {QStringLiteral("Made"), QStringLiteral("Why"), QStringLiteral("Size"), QStringLiteral("Books")});
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    const QLocale locale;
    // In scope until the constructor ends, so it spans the loop that reads the copies.
    const WaitCursor wait;
    for (int row = 0; row < m_entries.size(); ++row) {
        const Backups::Entry& entry = m_entries[row];
        // Every copy is read whole, so that a damaged one is never taken for a good one.
        const Backups::CopyState copy = Backups::checkCopy(entry.path);
        // Appended for damaged copies too, so that m_whole[row] speaks for m_entries[row];
        // skipping one would shift the answers of the rows below it.
        m_whole.append(copy.whole);
        m_list->setItem(row, 0, new QTableWidgetItem(locale.toString(entry.made, QLocale::ShortFormat)));
        m_list->setItem(row, 1, new QTableWidgetItem(Backups::reasonText(entry.reason)));
        auto* size = new QTableWidgetItem(locale.formattedDataSize(entry.size));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_list->setItem(row, 2, size);
        // The number of books is dereferenced only for a whole copy; a damaged one gets the text
        // instead.
        auto* count =
            new QTableWidgetItem(copy.whole ? locale.toString(*copy.books) : QStringLiteral("(damaged)"));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_list->setItem(row, 3, count);
    }
    m_list->resizeColumnsToContents();
    if (!m_entries.isEmpty())
        m_list->selectRow(0);

    auto* where = new QLabel(
        QStringLiteral("Copies in %1").arg(QDir::toNativeSeparators(Backups::folderFor(cataloguePath))),
        this);
    where->setObjectName(QStringLiteral("lblFolder"));
    m_restore = new QPushButton(QStringLiteral("Restore"), this);
    m_restore->setObjectName(QStringLiteral("cmdRestore"));
    // Row 0 was selected before the signal below is connected, so the first state is worked out
    // here: off with no copies, or when the first one is damaged.
    m_restore->setEnabled(!chosenPath().isEmpty());
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    QPushButton* help = makeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"), ButtonRole::Help);
    Help::connectHelpButton(help, HelpContext::backups);
    connect(m_restore, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTableWidget::itemSelectionChanged, this,
            [this] { m_restore->setEnabled(!chosenPath().isEmpty()); });
    connect(m_list, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_restore);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(where);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(640, 420);
}

QString dlgRestoreBackup::chosenPath() const
{
    // A selected row yields an item for each of its four cells, all in the same row, so the first
    // item is enough to find the row.
    const QList<QTableWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty() || !m_whole.value(selected.first()->row()))
        return {};
    return m_entries.value(selected.first()->row()).path;
}
