/*
 * Shows the catalogue's books as a scrolling wall of covers and opens the one activated. The model
 * reads numbers and titles in one pass, while a cover is requested the first time the view asks to
 * paint it; a grey box stands in until the loader answers and that one cell is repainted. Typed
 * words pass through the filter to the model, which keeps its full list and shows a selection of
 * row numbers into it. After a change to the catalogue the rows are read first and the filter
 * applied second, because the selection refers to positions in the list just read.
 */
#include "frmCoverWall.h"

#include "BookFilter.h"
#include "HitList.h"
#include "catalogue/ScreenStatements.h"
#include "pictures/ThumbnailLoader.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/DbError.h"
#include "store/RowReader.h"
#include "tools/SharedCatalogue.h"

#include <QAbstractListModel>
#include <QCache>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace {

const QString caption = QStringLiteral("Cover Wall");
// The size asked of the loader, the size of the painted boxes and the view's icon size, so a cover
// is not scaled again on its way to the screen.
constexpr QSize coverSize(120, 150);
// Leaves 150 - 120 = 30 pixels beside a cover and 200 - 150 = 50 below it, where the title wraps.
constexpr QSize cellSize(150, 200);
// Covers kept painted: many screens' worth, a few megabytes.
constexpr int keptCovers = 2000;

// The box a book without a cover (or whose cover is still coming) shows.
QPixmap emptyCover(const QColor& fill)
{
    QPixmap pixmap(coverSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(170, 170, 170));
    painter.setBrush(fill);
    // In a box of 120 by 150 this is a rectangle 84 wide starting at 18, and 148 high starting at
    // 1, so the outline is not cut off at the top and bottom edges.
    painter.drawRoundedRect(
        QRectF(coverSize.width() * 0.15, 1, coverSize.width() * 0.7, coverSize.height() - 2), 4, 4);
    return pixmap;
}

// A cover drawn in the middle of a box of the cover's size, so every cell lines up.
QPixmap centred(const QImage& image)
{
    QPixmap pixmap(coverSize);
    // A new pixmap's pixels are undefined until filled, and the margins around a narrow cover stay
    // visible.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // An image of 100 by 150 is drawn at (10, 0). One larger than the box would get a negative
    // offset and lose its edges evenly.
    painter.drawImage((coverSize.width() - image.width()) / 2, (coverSize.height() - image.height()) / 2,
                      image);
    return pixmap;
}

} // namespace

// The books of the wall (number and title, as read when it opened) and their covers, asked
// of the loader the first time the view wants one.
class CoverWallModel final : public QAbstractListModel
{
public:
    explicit CoverWallModel(QObject* parent)
        : QAbstractListModel(parent), m_loading(emptyCover(QColor(236, 236, 236))),
          m_none(emptyCover(QColor(250, 250, 250)))
    {
        // Covers are inserted at the default cost of 1, so the limit is a number of covers; beyond
        // it the least recently used are dropped.
        m_covers.setMaxCost(keptCovers);
    }

    void load(const Connection& connection)
    {
        beginResetModel();
        m_books.clear();
        RowReader rows(connection, ScreenStatements::coverWallBooks);
        while (rows.next())
            m_books.push_back({rows.integer(0), rows.text(1)});
        m_rowOf.reserve(qsizetype(m_books.size()));
        for (std::size_t row = 0; row < m_books.size(); ++row)
            m_rowOf.insert(m_books[row].id, int(row));
        endResetModel();
        // Made only after the rows were read. Assigning it destroys the loader of an earlier load.
        m_loader =
            std::make_unique<ThumbnailLoader>(CurrentCatalogue::instance().connectionString(), coverSize);
        connect(m_loader.get(), &ThumbnailLoader::loaded, this, &CoverWallModel::coverLoaded);
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_shown ? m_shown->size() : m_books.size());
    }

    // Shows only `books` (their order kept), or every book again.
    void showOnly(const std::optional<std::unordered_set<qint64>>& books)
    {
        // No set means every book, while an empty set means an empty wall: m_shown then exists but
        // holds nothing. Rows are collected in ascending order, which coverLoaded needs for its
        // binary search. With books 7, 3, 9 and the set {9, 7}, m_shown becomes {0, 2}.
        beginResetModel();
        m_shown.reset();
        if (books) {
            m_shown.emplace();
            for (std::size_t row = 0; row < m_books.size(); ++row) {
                if (books->count(m_books[row].id))
                    m_shown->push_back(int(row));
            }
        }
        endResetModel();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const Book& book = m_books[std::size_t(bookRow(index.row()))];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return book.title;
        case Qt::DecorationRole:
            return cover(book.id);
        default:
            return {};
        }
    }

    // Gives 0 for a row that is not on the wall, which openBook takes as nothing to open.
    qint64 bookAt(int row) const
    {
        return row >= 0 && row < rowCount() ? m_books[std::size_t(bookRow(row))].id : 0;
    }

private:
    struct Book
    {
        qint64 id;
        QString title;
    };

    // Turns a row of the view into a row of m_books; the caller has checked it against rowCount().
    int bookRow(int shownRow) const { return m_shown ? (*m_shown)[std::size_t(shownRow)] : shownRow; }

    QPixmap cover(qint64 bookId) const
    {
        // Looking a cover up also marks it as recently used, so the covers on screen are the last
        // to be dropped.
        if (const QPixmap* kept = m_covers.object(bookId))
            return *kept;
        if (m_withoutCover.contains(bookId))
            return m_none;
        // One request per book is outstanding at a time, however often the view repaints. The
        // loader is null until load has read the rows.
        if (!m_asked.contains(bookId) && m_loader) {
            m_asked.insert(bookId);
            m_loader->request(bookId);
        }
        return m_loading;
    }

    void coverLoaded(qint64 bookId, const QImage& image)
    {
        // With the request forgotten, a cover later dropped from the cache can be asked for again.
        m_asked.remove(bookId);
        // A null image files the book under m_withoutCover, so cover() answers with m_none and
        // asks no more. Otherwise the cache takes ownership of the new pixmap.
        if (image.isNull())
            m_withoutCover.insert(bookId);
        else
            m_covers.insert(bookId, new QPixmap(centred(image)));
        const auto found = m_rowOf.constFind(bookId);
        if (found == m_rowOf.cend())
            return;
        int row = *found;
        if (m_shown) {
            // Finds the view's row for a row of m_books. With m_shown {0, 2}, row 2 is found at
            // position 1; row 1 is not shown, so its cover stays cached and nothing is repainted.
            const auto shown = std::lower_bound(m_shown->cbegin(), m_shown->cend(), row);
            if (shown == m_shown->cend() || *shown != row)
                return;
            row = int(shown - m_shown->cbegin());
        }
        const QModelIndex at = index(row);
        emit dataChanged(at, at, {Qt::DecorationRole});
    }

    std::vector<Book> m_books;
    QHash<qint64, int> m_rowOf; // the book's row in m_books
    // The rows of m_books shown, in order, while a filter is typed.
    std::optional<std::vector<int>> m_shown;
    std::unique_ptr<ThumbnailLoader> m_loader;
    const QPixmap m_loading;
    const QPixmap m_none;
    // What data() learns as the view asks: it is const to the view, not to the wall.
    mutable QCache<qint64, QPixmap> m_covers;
    // Books requested and not yet answered.
    mutable QSet<qint64> m_asked;
    QSet<qint64> m_withoutCover;
};

frmCoverWall::frmCoverWall(QWidget* parent)
    : ChildWindow(QStringLiteral("frmCoverWall"), caption, parent), m_filter(std::make_unique<BookFilter>())
{
    m_model = new CoverWallModel(this);
    m_wall = new QListView(this);
    m_wall->setObjectName(QStringLiteral("lstCoverWall"));
    m_wall->setViewMode(QListView::IconMode);
    m_wall->setMovement(QListView::Static);
    m_wall->setResizeMode(QListView::Adjust);
    m_wall->setWrapping(true);
    // One size for all items lets the view lay out a large wall without measuring each of them.
    m_wall->setUniformItemSizes(true);
    m_wall->setIconSize(coverSize);
    m_wall->setGridSize(cellSize);
    m_wall->setWordWrap(true);
    m_wall->setTextElideMode(Qt::ElideRight);
    m_wall->setSelectionMode(QAbstractItemView::SingleSelection);
    m_wall->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_wall->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A quarter of a cell, 200 / 4 = 50 pixels, for each step of the scroll bar.
    m_wall->verticalScrollBar()->setSingleStep(cellSize.height() / 4);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblCoverWallCount"));
    m_txtFilter = new QLineEdit(this);
    m_txtFilter->setObjectName(QStringLiteral("txtFilter"));
    m_txtFilter->setAccessibleName(QStringLiteral("Filter"));
    m_txtFilter->setPlaceholderText(
        QStringLiteral("Filter: type words to show only the books that have them"));
    m_txtFilter->setClearButtonEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_txtFilter);
    layout->addWidget(m_wall, 1);
    layout->addWidget(m_count);
    resize(820, 600);

    try {
        m_model->load(SharedCatalogue::connection());
    } catch (const DbError& error) {
        SharedCatalogue::reportError(this, error, caption);
    }
    m_wall->setModel(m_model);
    showCount();
    connect(m_wall, &QListView::activated, this, [this](const QModelIndex& index) { openBook(index.row()); });
    connect(m_txtFilter, &QLineEdit::textChanged, this, &frmCoverWall::filterBooks);
}

void frmCoverWall::catalogueChanged(qint64)
{
    try {
        m_model->load(SharedCatalogue::connection());
    } catch (const DbError& error) {
        SharedCatalogue::reportError(this, error, caption);
    }
    // The filter is applied again because m_shown still holds rows of the list before this read.
    filterBooks(m_txtFilter->text());
}

void frmCoverWall::filterBooks(const QString& typed)
{
    try {
        // If the lookup fails, showOnly is not reached and the wall keeps the books it had.
        m_model->showOnly(m_filter->booksFor(typed));
    } catch (const DbError& error) {
        SharedCatalogue::reportError(this, error, caption);
    }
    showCount();
}

void frmCoverWall::showCount()
{
    const int books = m_model->rowCount();
    m_count->setText(books == 1 ? QStringLiteral("1 book") : QStringLiteral("%1 books").arg(books));
}

// Defined here, where BookFilter is a complete type, as the unique_ptr needs to delete it.
frmCoverWall::~frmCoverWall() = default;

qint64 frmCoverWall::bookAt(int row) const
{
    return m_model->bookAt(row);
}

void frmCoverWall::openBook(int row)
{
    if (const qint64 book = bookAt(row))
        HitList::showBook(this, book, caption);
}
