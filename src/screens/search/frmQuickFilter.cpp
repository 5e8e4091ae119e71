/*
 * Lists the books that match the words typed elsewhere, and opens one of them in the book screen.
 * The window opens a search connection once and keeps it, so each new text needs only a query and
 * a refill of the list. The last text is remembered and searched again when the catalogue changes.
 * Each row carries its book's number, which is what a double-click, the Open Book button and
 * openChosenBook pass on. Without a connection the window stays open with the error in its label
 * and no search runs.
 */
#include "frmQuickFilter.h"

#include "HitList.h"
#include "catalogue/QuickFilter.h"
#include "store/BookSearchIndex.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/DbError.h"
#include "window/ButtonColours.h"
#include "window/Help.h"
#include "window/WaitCursor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString caption = QStringLiteral("Quick Filter");
constexpr int bookIdRole = Qt::UserRole;

// The order of the tests matters: no words and no hits are told apart first, then a list cut
// short. With 200 books listed of 1350 found, the text asks for more words; the plain count
// appears only when all the books found are listed.
QString foundText(const QuickFilter::Found& found, bool typedWords)
{
    if (!typedWords)
        return QStringLiteral("Type words into the filter box on the toolbar.");
    if (found.total == 0)
        return QStringLiteral("No book has all these words.");
    const QLocale locale;
    if (int(found.books.size()) < found.total)
        return QStringLiteral("The first %1 of %2 books found: more words narrow the list.")
            .arg(locale.toString(int(found.books.size())), locale.toString(found.total));
    return found.total == 1 ? QStringLiteral("1 book found.")
                            : QStringLiteral("%1 books found.").arg(locale.toString(found.total));
}

} // namespace

frmQuickFilter::frmQuickFilter(QWidget* parent)
    : ChildWindow(QStringLiteral("frmQuickFilter"), caption, parent)
{
    m_lblFound = new QLabel(this);
    m_lblFound->setObjectName(QStringLiteral("lblFound"));
    m_lstFound = new QTreeWidget(this);
    m_lstFound->setObjectName(QStringLiteral("lstFound"));
    m_lstFound->setAccessibleName(QStringLiteral("Books found"));
    m_lstFound->setToolTip(
        QStringLiteral("Double-click a book, or press Return, to see it in the book screen"));
    m_lstFound->setRootIsDecorated(false);
    m_lstFound->setUniformRowHeights(true);
    m_lstFound->setAllColumnsShowFocus(true);
    m_lstFound->setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Author"),
                                 QStringLiteral("Publisher"), QStringLiteral("Published")});
    m_lstFound->header()->setStretchLastSection(false);
    m_lstFound->setColumnWidth(0, 330);
    m_lstFound->setColumnWidth(1, 200);
    m_lstFound->setColumnWidth(2, 170);
    m_lstFound->setColumnWidth(3, 80);

    m_cmdOpenBook = new QPushButton(QStringLiteral("&Open Book"), this);
    m_cmdOpenBook->setObjectName(QStringLiteral("cmdOpenBook"));
    m_cmdExit = makeButton(this, QStringLiteral("cmdExit"), QStringLiteral("E&xit"), ButtonRole::Exit);
    m_cmdHelp = makeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"), ButtonRole::Help);
    Help::connectHelpButton(m_cmdHelp, helpContextId());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdOpenBook);
    buttons->addWidget(m_cmdExit);
    buttons->addWidget(m_cmdHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblFound);
    layout->addWidget(m_lstFound);
    layout->addLayout(buttons);
    resize(840, 420);

    // The view decides what activates an item (a double-click or Return), so both arrive here.
    connect(m_lstFound, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { openBook(item->data(0, bookIdRole).toLongLong()); });
    connect(m_cmdOpenBook, &QPushButton::clicked, this, &frmQuickFilter::openChosenBook);
    connect(m_cmdExit, &QPushButton::clicked, this, &frmQuickFilter::close);

    // Its own connection for as long as it is open: each keystroke reads at once.
    try {
        // The wait cursor lasts until the end of the try block, on success and on failure alike.
        const WaitCursor busy;
        m_connection = QuickFilter::openForSearch(CurrentCatalogue::instance().connectionString());
    } catch (const DbError& error) {
        m_lblFound->setText(error.description);
        // Leaves before the first search so that the error stays in the label.
        return;
    }
    // An empty search puts the hint to type words in the label and sets the Open Book button to
    // match the list.
    showBooksFor({});
}

frmQuickFilter::~frmQuickFilter() = default;

void frmQuickFilter::catalogueChanged(qint64)
{
    showBooksFor(m_typed);
}

void frmQuickFilter::showBooksFor(const QString& typed)
{
    // Remembered before anything can fail, so that catalogueChanged repeats the latest text and
    // not the last one that worked.
    m_typed = typed;
    if (!m_connection)
        return;
    QuickFilter::Found found;
    try {
        found = QuickFilter::find(*m_connection, typed);
    } catch (const DbError& error) {
        // The rows of the previous search stay listed under the error.
        m_lblFound->setText(error.description);
        return;
    }
    // Painting is held back while the rows are replaced, so the list does not flicker at each
    // keystroke; it must be switched on again below.
    m_lstFound->setUpdatesEnabled(false);
    m_lstFound->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(found.books.size()));
    for (const QuickFilter::Book& book : found.books) {
        // A year of 0 is shown as an empty cell.
        auto* item = new QTreeWidgetItem({book.title, book.authors, book.publisher,
                                          book.published ? QString::number(book.published) : QString()});
        // The number sits in column 0 whichever column is clicked; openChosenBook and the
        // activation handler read it from there.
        item->setData(0, bookIdRole, book.bookId);
        items.append(item);
    }
    m_lstFound->addTopLevelItems(items);
    // Choosing the first row lets the user open the top hit without selecting it.
    if (!items.isEmpty())
        m_lstFound->setCurrentItem(items.constFirst());
    m_lstFound->setUpdatesEnabled(true);
    // Asks the search index whether the text holds any words at all, so that text without a
    // searchable word gets the hint and not "No book has all these words."
    m_lblFound->setText(foundText(found, !BookSearchIndex::matchExpression(typed).isEmpty()));
    m_cmdOpenBook->setEnabled(!items.isEmpty());
}

bool frmQuickFilter::openChosenBook()
{
    // A list can have rows and no current one, in which case the first row is taken.
    QTreeWidgetItem* item = m_lstFound->currentItem();
    if (!item)
        item = m_lstFound->topLevelItem(0);
    if (!item)
        return false;
    openBook(item->data(0, bookIdRole).toLongLong());
    return true;
}

void frmQuickFilter::focusList()
{
    // The arrow keys need a current row to start from once the list has the focus.
    if (!m_lstFound->currentItem() && m_lstFound->topLevelItemCount() > 0)
        m_lstFound->setCurrentItem(m_lstFound->topLevelItem(0));
    m_lstFound->setFocus(Qt::OtherFocusReason);
}

void frmQuickFilter::openBook(qint64 bookId)
{
    HitList::showBook(this, bookId, caption);
}
