/*
 * Lists pairs of books that may be one book and compares the two books of the current pair field
 * by field. findPairs() fills the list, and each list item carries the two book ids and the kind
 * of match as item data. chosenPair() rebuilds the pair from the current item, and comparing,
 * opening and dismissing all start from there. A change of the current item refills the comparison
 * table, while a dismissal is stored first and then takes its one row off the list without
 * searching the catalogue again.
 */
#include "frmFindDuplicates.h"

#include "exchange/BookCsv.h"
#include "exchange/BookImport.h"
#include "search/HitList.h"
#include "store/BookFields.h"
#include "store/DbError.h"
#include "tools/SharedCatalogue.h"
#include "window/ButtonColours.h"
#include "window/Help.h"
#include "window/WaitCursor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString caption = QStringLiteral("Find Duplicates");
// The three roles keep the pair itself on column 0 of its list item, so it stays with its row
// however the list is sorted.
constexpr int firstRole = Qt::UserRole;
constexpr int secondRole = Qt::UserRole + 1;
constexpr int matchRole = Qt::UserRole + 2;

// Line breaks in a field would make a row grow; they are shown as a symbol.
QString oneLine(const QString& text)
{
    QString shown = text;
    // The two-character break goes first: replacing the line feed alone would leave the carriage
    // return behind. "a\r\nb" and "a\nb" both come out as "a ⏎ b".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral(" ⏎ ")).replace(u'\n', QStringLiteral(" ⏎ "));
    return shown;
}

} // namespace

frmFindDuplicates::frmFindDuplicates(QWidget* parent)
    : ChildWindow(QStringLiteral("frmFindDuplicates"), caption, parent)
{
    m_lblFound = new QLabel(this);
    m_lblFound->setObjectName(QStringLiteral("lblFound"));
    m_lblFound->setWordWrap(true);

    m_lstPairs = new QTreeWidget(this);
    m_lstPairs->setObjectName(QStringLiteral("lstPairs"));
    m_lstPairs->setAccessibleName(QStringLiteral("Likely duplicates"));
    m_lstPairs->setRootIsDecorated(false);
    m_lstPairs->setUniformRowHeights(true);
    m_lstPairs->setAllColumnsShowFocus(true);
    m_lstPairs->setSortingEnabled(true);
    m_lstPairs->setHeaderLabels(
        {QStringLiteral("Found by"), QStringLiteral("First book"), QStringLiteral("Second book")});
    m_lstPairs->setColumnWidth(0, 150);
    m_lstPairs->setColumnWidth(1, 330);
    // The starting order, by title of the first book. The header keeps whichever column the user
    // picks later, and findPairs() sorts by that one again.
    m_lstPairs->sortByColumn(1, Qt::AscendingOrder);

    m_tblCompare = new QTableWidget(0, 3, this);
    m_tblCompare->setObjectName(QStringLiteral("tblCompare"));
    m_tblCompare->setAccessibleName(QStringLiteral("The two books side by side"));
    m_tblCompare->setHorizontalHeaderLabels(
        {QStringLiteral("Field"), QStringLiteral("First book"), QStringLiteral("Second book")});
    m_tblCompare->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tblCompare->verticalHeader()->hide();
    // One line a field: as many fields in view as the window has room for.
    m_tblCompare->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tblCompare->verticalHeader()->setDefaultSectionSize(fontMetrics().lineSpacing() + 6);
    m_tblCompare->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_tblCompare->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_lstPairs);
    split->addWidget(m_tblCompare);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);

    m_cmdOpenFirst = new QPushButton(QStringLiteral("Open &First Book"), this);
    m_cmdOpenFirst->setObjectName(QStringLiteral("cmdOpenFirst"));
    m_cmdOpenSecond = new QPushButton(QStringLiteral("Open &Second Book"), this);
    m_cmdOpenSecond->setObjectName(QStringLiteral("cmdOpenSecond"));
    m_cmdDismiss = new QPushButton(QStringLiteral("&Not Duplicates"), this);
    m_cmdDismiss->setObjectName(QStringLiteral("cmdDismiss"));
    m_cmdDismiss->setToolTip(
        QStringLiteral("The two books are different books: the pair is not offered again"));
    m_cmdRefresh = new QPushButton(QStringLiteral("&Look Again"), this);
    m_cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    m_cmdRefresh->setToolTip(QStringLiteral("Finds the pairs again, after books were changed"));
    m_cmdExit = makeButton(this, QStringLiteral("cmdExit"), QStringLiteral("E&xit"), ButtonRole::Exit);
    m_cmdHelp = makeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"), ButtonRole::Help);
    Help::connectHelpButton(m_cmdHelp, helpContextId());

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdOpenFirst);
    buttons->addWidget(m_cmdOpenSecond);
    buttons->addWidget(m_cmdDismiss);
    buttons->addStretch();
    buttons->addWidget(m_cmdRefresh);
    buttons->addWidget(m_cmdExit);
    buttons->addWidget(m_cmdHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblFound);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    resize(900, 560);

    // The signal's items are ignored: showChosenPair() asks the list for its current item, so it
    // can also be called directly.
    connect(m_lstPairs, &QTreeWidget::currentItemChanged, this, &frmFindDuplicates::showChosenPair);
    connect(m_lstPairs, &QTreeWidget::itemActivated, this, [this] { openBook(false); });
    connect(m_cmdOpenFirst, &QPushButton::clicked, this, [this] { openBook(false); });
    connect(m_cmdOpenSecond, &QPushButton::clicked, this, [this] { openBook(true); });
    connect(m_cmdDismiss, &QPushButton::clicked, this, &frmFindDuplicates::dismissChosenPair);
    connect(m_cmdRefresh, &QPushButton::clicked, this, &frmFindDuplicates::findPairs);
    connect(m_cmdExit, &QPushButton::clicked, this, &frmFindDuplicates::close);

    // Comes last, since it fills the widgets made above and relies on the connections.
    findPairs();
}

// The book's id is not used: a change to one book can make or break pairs with others, so the
// whole list is found again.
void frmFindDuplicates::catalogueChanged(qint64)
{
    findPairs();
}

void frmFindDuplicates::findPairs()
{
    // Read into locals first, so that the listed pairs are left alone until the reads have
    // succeeded; on an error the old rows stay and the label tells why.
    QList<DuplicateBooks::Pair> pairs;
    QHash<qlonglong, QString> titles;
    try {
        const WaitCursor busy;
        const Connection& catalogue = SharedCatalogue::connection();
        pairs = DuplicateBooks::likelyPairs(catalogue);
        m_dismissed = DuplicateBooks::dismissedCount(catalogue);
        // The ids of both books of each pair, gathered so that the titles come from one call. A
        // book in two pairs is named twice: (4, 9) and (4, 12) give 4, 9, 4, 12.
        QList<qlonglong> books;
        for (const DuplicateBooks::Pair& pair : std::as_const(pairs))
            books << pair.first << pair.second;
        titles = BookImport::catalogueBooks(catalogue, books);
    } catch (const DbError& error) {
        m_lblFound->setText(error.description);
        return;
    }
    m_lstPairs->setUpdatesEnabled(false);
    // Off while the list is filled, so the rows are sorted once at the end and not as they are
    // added.
    m_lstPairs->setSortingEnabled(false);
    m_lstPairs->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(pairs.size());
    for (const DuplicateBooks::Pair& pair : std::as_const(pairs)) {
        // A book without an entry in the titles gets an empty cell, as value() returns an empty
        // string for a missing key.
        auto* item = new QTreeWidgetItem(
            {DuplicateBooks::textOf(pair.matchedBy), titles.value(pair.first), titles.value(pair.second)});
        item->setData(0, firstRole, pair.first);
        item->setData(0, secondRole, pair.second);
        item->setData(0, matchRole, int(pair.matchedBy));
        items << item;
    }
    m_lstPairs->addTopLevelItems(items);
    // Sorts by the column the header shows. This has to come before the first row is chosen below,
    // or the row picked would be the first one found and not the one on top.
    m_lstPairs->setSortingEnabled(true);
    if (!items.isEmpty())
        m_lstPairs->setCurrentItem(m_lstPairs->topLevelItem(0));
    m_lstPairs->setUpdatesEnabled(true);
    showCount();
    // Called directly as well, so that the buttons and the table are right even when no pair was
    // found and no item became current.
    showChosenPair();
}

void frmFindDuplicates::showCount()
{
    const QLocale locale;
    // Counted from the list and not from the pairs read, so the text is also right after
    // dismissChosenPair() has removed a row.
    const int count = m_lstPairs->topLevelItemCount();
    QString text =
        count == 0   ? QStringLiteral("No two books of the catalogue look like one book.")
        : count == 1 ? QStringLiteral("1 pair of books that may be one book.")
                     : QStringLiteral("%1 pairs of books that may be one book.").arg(locale.toString(count));
    // Left out at zero. One dismissed pair reads "1 pair said to be two books is not listed.",
    // three read "3 pairs said to be two books are not listed."
    if (m_dismissed > 0)
        text +=
            QStringLiteral(" %1 said to be two books %2 not listed.")
                .arg(m_dismissed == 1 ? QStringLiteral("1 pair") : locale.toString(m_dismissed) + " pairs",
                     m_dismissed == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    m_lblFound->setText(text);
}

std::optional<DuplicateBooks::Pair> frmFindDuplicates::chosenPair() const
{
    const QTreeWidgetItem* item = m_lstPairs->currentItem();
    if (!item)
        return std::nullopt;
    return DuplicateBooks::Pair{item->data(0, firstRole).toLongLong(), item->data(0, secondRole).toLongLong(),
                                DuplicateBooks::Match(item->data(0, matchRole).toInt())};
}

void frmFindDuplicates::showChosenPair()
{
    const std::optional<DuplicateBooks::Pair> pair = chosenPair();
    m_cmdOpenFirst->setEnabled(pair.has_value());
    m_cmdOpenSecond->setEnabled(pair.has_value());
    m_cmdDismiss->setEnabled(pair.has_value());
    // Emptied before the books are read: if reading fails or a book is gone, the fields of the
    // previous pair must not stay under the new one.
    m_tblCompare->setRowCount(0);
    if (!pair)
        return;
    QList<BookCsv::Book> books;
    BookFields::Table fields;
    try {
        const Connection& catalogue = SharedCatalogue::connection();
        // The same set of fields goes to the reading, the header and both value lists below, which
        // keeps row n the same field in all three.
        fields = BookFields::ofCatalogue(catalogue);
        books = BookCsv::readBooks(catalogue, fields, {pair->first, pair->second});
    } catch (const DbError& error) {
        m_lblFound->setText(error.description);
        return;
    }
    // Fewer than two come back when a book was deleted after the pairs were found. The pair stays
    // listed until the pairs are found again.
    if (books.size() != 2) {
        m_lblFound->setText(
            QStringLiteral("One of the two books is no longer in the catalogue: press Look Again."));
        return;
    }
    // Field by field, the values that differ in bold.
    const QStringList header = BookCsv::header(fields);
    const QStringList first = BookCsv::fieldsOf(books[0], fields);
    const QStringList second = BookCsv::fieldsOf(books[1], fields);
    m_tblCompare->setRowCount(int(header.size()));
    for (int row = 0; row < header.size(); ++row) {
        // Their numbers always differ: nothing to point out.
        const bool differ = row != BookCsv::BookId && first.value(row) != second.value(row);
        // Only the shown texts are put on one line; the comparison above uses the raw values.
        // Values that differ just in the kind of line break therefore look alike here but are
        // bold. value() gives an empty string should a list be shorter than the header.
        const QStringList texts{header[row], oneLine(first.value(row)), oneLine(second.value(row))};
        for (int column = 0; column < 3; ++column) {
            auto* cell = new QTableWidgetItem(texts[column]);
            // The full value for a cell too narrow to show it; the field names need none.
            cell->setToolTip(column == 0 ? QString() : texts[column]);
            if (differ && column > 0) {
                QFont bold = cell->font();
                bold.setBold(true);
                cell->setFont(bold);
            }
            m_tblCompare->setItem(row, column, cell);
        }
    }
    // The two book columns stretch to share the rest, so only the field names are measured.
    m_tblCompare->resizeColumnToContents(0);
}

void frmFindDuplicates::openBook(bool second)
{
    // Does nothing without a current pair.
    if (const std::optional<DuplicateBooks::Pair> pair = chosenPair())
        HitList::showBook(this, second ? pair->second : pair->first, caption);
}

void frmFindDuplicates::dismissChosenPair()
{
    const std::optional<DuplicateBooks::Pair> pair = chosenPair();
    if (!pair)
        return;
    // Stored before the list is touched: if that fails, the pair stays listed and the count
    // unchanged.
    try {
        DuplicateBooks::dismiss(SharedCatalogue::connection(), *pair);
    } catch (const DbError& error) {
        SharedCatalogue::reportError(this, error, caption);
        return;
    }
    // Kept in step by hand, as the stored number is only read again by findPairs().
    ++m_dismissed;
    const int at = m_lstPairs->indexOfTopLevelItem(m_lstPairs->currentItem());
    // Taking an item off the tree passes its ownership to the caller, hence the delete. The index
    // was fetched first because the next choice depends on it.
    delete m_lstPairs->takeTopLevelItem(at);
    // The row that moved up into the gap is chosen, or the new last row when the last was
    // dismissed. Of five rows, dismissing index 2 leaves index 2 current; dismissing index 4 gives
    // min(4, 3) = 3.
    if (m_lstPairs->topLevelItemCount() > 0)
        m_lstPairs->setCurrentItem(
            m_lstPairs->topLevelItem(std::min(at, m_lstPairs->topLevelItemCount() - 1)));
    showCount();
    showChosenPair();
}
