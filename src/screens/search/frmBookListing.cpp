/*
 * Lists the catalogue's books in a table whose columns the user chooses, and which can be sorted
 * and filtered. The chosen columns are settled first, because they decide which further fields
 * `readRows` asks for. It gives a future, and `loadBooks` waits for that, fills the model and fits
 * the widths. A change in the catalogue, its fields or the chosen further columns goes through the
 * same pair again, while sorting rearranges the rows already loaded. Ticking or activating a row
 * hands its book to `HitList::showBook`.
 */
#include "frmBookListing.h"

#include "BookFilter.h"
#include "BookListModel.h"
#include "BookListRead.h"
#include "HitList.h"
#include "WidestText.h"
#include "catalogue/ScreenStatements.h"
#include "store/Connection.h"
#include "store/ConnectionPool.h"
#include "store/CurrentCatalogue.h"
#include "store/DbError.h"
#include "store/Money.h"
#include "window/ButtonColours.h"
#include "window/Help.h"
#include "window/MessageBox.h"
#include "window/ScreenHost.h"
#include "window/Settings.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <future>

namespace {

const QString caption = QStringLiteral("Book Listing");
const QString settingsKey = QStringLiteral("Columns");
const QString listTitle = QStringLiteral("List Books");
constexpr int startWidthTwips = 2540;
constexpr int marginTwips = 200;

// A twip is 1/1440 of an inch. Multiplying before dividing keeps the precision in whole numbers:
// at 96 dots per inch 2540 twips give 2540 * 96 / 1440 = 169 pixels, and 200 twips give 13.
int twipsToPixels(const QWidget* widget, int twips)
{
    return twips * widget->logicalDpiX() / 1440;
}

// Reads the numbers and dates the list shows, as the user's regional settings write them.
// The settings are read once, not for every row.
class ShownNumberReader final
{
public:
    explicit ShownNumberReader(bool isDate)
        : m_isDate(isDate), m_symbol(m_money.currencySymbol()), m_group(m_money.groupSeparator()),
          m_decimal(m_money.decimalPoint())
    {}

    // A date as its day number; a number with its currency symbol and digit grouping left
    // out. Text that is neither counts as 0.
    double operator()(const QString& text) const
    {
        if (m_isDate) {
            const QDate date = m_locale.toDate(text, QLocale::ShortFormat);
            return date.isValid() ? double(date.toJulianDay()) : 0.0;
        }
        QString plain = text;
        if (!m_symbol.isEmpty())
            plain.remove(m_symbol);
        if (!m_group.isEmpty())
            plain.remove(m_group);
        plain = plain.trimmed();
        if (m_decimal != QStringLiteral("."))
            plain.replace(m_decimal, QStringLiteral("."));
        bool ok = false;
        const double value = plain.toDouble(&ok);
        return ok ? value : 0.0;
    }

private:
    // The order of these members matters: `m_money` is made from `m_locale`, and the constructor
    // takes the symbol and the separators from `m_money`, so each must be declared after what it
    // is made from.
    const bool m_isDate;
    const QLocale m_locale;
    const QLocale m_money = Money::moneyLocale(m_locale);
    const QString m_symbol;
    const QString m_group;
    const QString m_decimal;
};

} // namespace

frmBookListing::frmBookListing(QWidget* parent)
    : ChildWindow(QStringLiteral("frmBookListing"), caption, parent), m_filter(std::make_unique<BookFilter>())
{
    m_model = new BookListModel(this);
    m_fields = catalogueFields(CurrentCatalogue::instance().connectionString());
    // `m_shown` holds two sorts of id: the header text for a fixed column and the database column
    // name for a further field. An empty saved list counts as no choice, and the fixed columns are
    // shown.
    m_shown = Settings::getList(objectName(), settingsKey);
    if (m_shown.isEmpty()) {
        for (int column = 0; column < BookListModel::columns; ++column)
            m_shown << m_model->headerData(column, Qt::Horizontal).toString();
    }
    // The rows are read while the window is built, unless they were read as the catalogue opened.
    std::future<BookListContents> books =
        readRows(CurrentCatalogue::instance().connectionString(), shownFurtherFields());

    m_txtFilter = new QLineEdit(this);
    m_txtFilter->setObjectName(QStringLiteral("txtFilter"));
    m_txtFilter->setAccessibleName(QStringLiteral("Filter"));
    m_txtFilter->setPlaceholderText(
        QStringLiteral("Filter: type words to list only the books that have them"));
    m_txtFilter->setClearButtonEnabled(true);
    m_lstBookList = new QTreeView(this);
    m_lstBookList->setObjectName(QStringLiteral("lstBookList"));
    m_lstBookList->setToolTip(QStringLiteral("Click check box in left hand column to view book details"));
    m_lstBookList->setRootIsDecorated(false);
    m_lstBookList->setUniformRowHeights(true);
    m_lstBookList->setAllColumnsShowFocus(true);
    // The view's own sorting stays off because `lstBookList_ColumnClick` sorts the model; the
    // header is made clickable below so that it still reports clicks.
    m_lstBookList->setSortingEnabled(false);
    m_lstBookList->setModel(m_model);
    QHeaderView* header = m_lstBookList->header();
    header->setSectionsClickable(true);
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    for (int column = 0; column < BookListModel::columns; ++column)
        m_lstBookList->setColumnWidth(column, twipsToPixels(this, startWidthTwips));
    // The header's menu chooses the columns.
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this, &frmBookListing::chooseColumns);

    m_cmdExit = makeButton(this, QStringLiteral("cmdExit"), QStringLiteral("E&xit"), ButtonRole::Exit);
    m_cmdHelp = makeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"), ButtonRole::Help);
    Help::connectHelpButton(m_cmdHelp, helpContextId());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdExit);
    buttons->addWidget(m_cmdHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_txtFilter);
    layout->addWidget(m_lstBookList);
    layout->addLayout(buttons);
    resize(900, 520);

    // Sections count from 0, but the click handler counts columns from 1.
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int section) { lstBookList_ColumnClick(section + 1); });
    connect(m_model, &BookListModel::bookTicked, this, &frmBookListing::lstBookList_ItemCheck);
    // A double-click on a row, or Return on it, shows that book as ticking its box does.
    connect(m_lstBookList, &QTreeView::activated, this,
            [this](const QModelIndex& index) { lstBookList_ItemCheck(m_model->bookId(index.row())); });
    connect(m_txtFilter, &QLineEdit::textChanged, this, &frmBookListing::filterBooks);
    connect(m_cmdExit, &QPushButton::clicked, this, &frmBookListing::close);
    if (ScreenHost* host = ScreenHost::instance())
        connect(&host->events(), &ScreenEvents::bookFieldsChanged, this, &frmBookListing::followBookFields);

    // Waits for the read to end. It comes last because filling the list also sets column widths
    // and may widen the window, which needs the controls and the layout in place.
    loadBooks(books);
}

// Begins the read of the fixed columns ahead of the window and leaves it under a key, from which
// `readRows` can take it when the window is made.
void frmBookListing::beginRead(BegunReads& reads, const QString& connectionString)
{
    // Once the file is known to be a catalogue: the pool's connections open it as any does.
    reads.begin(begunReadKey(connectionString),
                std::async(std::launch::async,
                           [gate = reads.gate(), pool = reads.readConnections(), connectionString] {
                               gate->await();
                               return BookListRead::read(connectionString, pool);
                           }));
}

// `beginRead` and `readRows` must build the same key. The connection string in it keeps rows begun
// for one catalogue from being taken for another, and the zero character parts it from the
// window's name.
QString frmBookListing::begunReadKey(const QString& connectionString)
{
    return QStringLiteral("frmBookListing") + QChar(0) + connectionString;
}

std::future<BookListContents> frmBookListing::readRows(const QString& connectionString,
                                                       const BookFields::Table& extras)
{
    // The read begun at the open reads the seven columns alone.
    if (extras.isEmpty()) {
        if (std::optional<std::future<BookListContents>> begun =
                CurrentCatalogue::instance().takeBegunRead<BookListContents>(begunReadKey(connectionString)))
            return std::move(*begun);
    }
    // `std::launch::async` starts the read at once on another thread; a deferred one would run
    // only when `loadBooks` asks for the result. The caller must keep the future, since the
    // destructor of such a future waits for the read to end.
    return std::async(std::launch::async, BookListRead::read, connectionString,
                      CurrentCatalogue::readConnectionsFor(connectionString), extras);
}

// When the fields cannot be read from the catalogue, the built-in ones stand in, so a DbError here
// does not stop the window from opening.
BookFields::Table frmBookListing::catalogueFields(const QString& connectionString)
{
    try {
        const PooledConnection connection(CurrentCatalogue::readConnectionsFor(connectionString),
                                          connectionString);
        return BookFields::ofCatalogue(*connection);
    } catch (const DbError&) {
        return BookFields::builtIn();
    }
}

// Reads the fields before the rows, because the rows are asked for with the further fields that
// still exist. The sort mark is taken away as the rows are loaded anew, but `m_sortOrder` stays,
// so the next click on a header reverses the last direction used.
void frmBookListing::followBookFields()
{
    m_fields = catalogueFields(CurrentCatalogue::instance().connectionString());
    std::future<BookListContents> books =
        readRows(CurrentCatalogue::instance().connectionString(), shownFurtherFields());
    m_lstBookList->header()->setSortIndicatorShown(false);
    loadBooks(books);
}

// The book number is not needed: the fields and the whole list are read again, whichever book
// changed.
void frmBookListing::catalogueChanged(qint64)
{
    followBookFields();
}

// Gives the fields offered beyond the fixed columns: those not marked as listed, not of the
// Publisher kind, and with a caption to show. The loan column is added at the end in every case,
// so the result is never empty.
BookFields::Table frmBookListing::furtherFields(const BookFields::Table& all)
{
    BookFields::Table fields;
    for (const BookFields::Field& field : all) {
        if (!field.listed && field.kind != BookFields::Kind::Publisher && !field.caption.isEmpty())
            fields << field;
    }
    // Who has the book now, from the loans.
    BookFields::Field onLoanTo;
    onLoanTo.column = ScreenStatements::onLoanToColumn;
    onLoanTo.caption = QStringLiteral("On loan to");
    fields << onLoanTo;
    return fields;
}

// The order follows `furtherFields`, not the order of ticking: if A stands before B there, ticking
// B and then A still gives A, B. An id in `m_shown` that matches no present field is passed over
// here but stays in the saved choice.
BookFields::Table frmBookListing::shownFurtherFields() const
{
    BookFields::Table fields;
    for (const BookFields::Field& field : furtherFields(m_fields)) {
        if (m_shown.contains(field.column))
            fields << field;
    }
    return fields;
}

void frmBookListing::chooseColumns(const QPoint& at)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuColumns"));
    // The id stored with each action is what goes into `m_shown`, so it must be of the form
    // `hideUnchosen` compares: header text for fixed columns, column name for further fields.
    const auto offer = [&](const QString& id, const QString& text) {
        QAction* action = menu.addAction(text);
        action->setData(id);
        action->setCheckable(true);
        action->setChecked(m_shown.contains(id));
    };
    for (int column = 0; column < BookListModel::columns; ++column) {
        const QString header = m_model->headerData(column, Qt::Horizontal).toString();
        offer(header, header);
    }
    menu.addSeparator();
    for (const BookFields::Field& field : furtherFields(m_fields))
        offer(field.column, field.caption);
    const QAction* chosen = menu.exec(m_lstBookList->header()->mapToGlobal(at));
    // Null when the menu is closed without a choice.
    if (!chosen)
        return;
    QStringList shown = m_shown;
    // A checkable action has already been switched when `exec` returns, so its checked state is
    // the one the user wants, not the one before.
    if (chosen->isChecked())
        shown << chosen->data().toString();
    else
        shown.removeAll(chosen->data().toString());
    showColumns(shown);
}

void frmBookListing::showColumns(const QStringList& shown)
{
    // Taken before `m_shown` changes, to compare with the fields wanted afterwards.
    const BookFields::Table before = shownFurtherFields();
    m_shown = shown;
    Settings::saveList(objectName(), settingsKey, m_shown);
    // Only a change in the further fields needs another read, as the fixed columns are always
    // loaded. Hiding a fixed column ends in `hideUnchosen` alone, while ticking the loan column
    // reads the books again.
    if (BookFields::columns(shownFurtherFields()) != BookFields::columns(before)) {
        std::future<BookListContents> books =
            readRows(CurrentCatalogue::instance().connectionString(), shownFurtherFields());
        m_lstBookList->header()->setSortIndicatorShown(false);
        loadBooks(books);
    }
    hideUnchosen();
}

// The model's columns are the fixed ones followed by the extras, so an extra's place is its column
// less the number of fixed ones: with seven fixed columns, column 9 is `extras()[2]`.
void frmBookListing::hideUnchosen()
{
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const QString id = column < BookListModel::columns
                               ? m_model->headerData(column, Qt::Horizontal).toString()
                               : m_model->extras()[size_t(column - BookListModel::columns)].field.column;
        m_lstBookList->setColumnHidden(column, !m_shown.contains(id));
    }
}

void frmBookListing::loadBooks(std::future<BookListContents>& read)
{
    BookListContents books;
    try {
        // `get` waits for the reading thread and throws here what the read threw there. It can be
        // called once for each future. After a DbError the model is left untouched.
        books = read.get();
    } catch (const DbError& e) {
        MsgBox::show(this, e.description, MsgBox::Ok, MsgBox::Exclamation, listTitle);
        return;
    }
    if (books.rows.empty()) {
        MsgBox::show(this, QStringLiteral("There are no books to display"), MsgBox::Ok, MsgBox::Exclamation,
                     listTitle);
        return;
    }
    m_model->load(std::move(books));
    // The order counts: the extras are known only once the model is loaded, and the window can be
    // widened only when the hidden columns and the new widths are settled.
    hideUnchosen();
    ListViewAdjustColumnWidth(m_lstBookList, true);
    widenToColumns();
}

// Makes the window wide enough for the visible columns, the list's frame on both sides, a vertical
// scroll bar and the layout's margins. With columns of 1000 pixels, a frame of 1, a scroll bar of
// 16 and margins of 9 each, that is 1000 + 2 + 16 + 18 = 1036. It never makes the window narrower.
void frmBookListing::widenToColumns()
{
    int columns = 0;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (!m_lstBookList->isColumnHidden(column))
            columns += m_lstBookList->columnWidth(column);
    }
    const QMargins margins = layout()->contentsMargins();
    const int wanted = columns + 2 * m_lstBookList->frameWidth() +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_lstBookList) +
                       margins.left() + margins.right();
    // The main window fits the screen into its area; beyond that the list scrolls sideways.
    if (wanted > width())
        resize(wanted, height());
}

void frmBookListing::lstBookList_ColumnClick(int column)
{
    // One order for the whole list: every click reverses it, whichever column.
    m_sortOrder = m_sortOrder == 0 ? 1 : 0;
    const auto order = m_sortOrder == 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
    // `column` counts from 1 while the model counts from 0, hence the 1 added here and taken off
    // below. Prices are compared as numbers, since as text "10" would come before "9". With seven
    // fixed columns, column 8 is the first extra.
    if (column == BookListModel::Price + 1)
        ListViewSortOnNonStringField(m_lstBookList, column, m_sortOrder, false);
    else if (column > BookListModel::columns)
        m_model->sortByExtra(column - 1, order);
    else
        m_model->sortByText(column - 1, order);
    m_lstBookList->header()->setSortIndicatorShown(true);
    m_lstBookList->header()->setSortIndicator(column - 1, order);
}

// Defined here, where BookFilter.h is included, because deleting what `m_filter` owns needs the
// complete type.
frmBookListing::~frmBookListing() = default;

void frmBookListing::filterBooks(const QString& typed)
{
    try {
        // Runs at each change of the text. If `booksFor` throws, `showOnly` is not reached and the
        // list keeps the books it was showing.
        m_model->showOnly(m_filter->booksFor(typed));
    } catch (const DbError& e) {
        MsgBox::show(this, e.description, MsgBox::Ok, MsgBox::Exclamation, listTitle);
    }
}

void frmBookListing::lstBookList_ItemCheck(qint64 bookId)
{
    // The result can be ignored: `showBook` has already told the user of a database error.
    HitList::showBook(this, bookId, caption);
}

// Sorts by the numbers or dates in one fixed column, counted from 1; an `order` of 0 is ascending.
// For any other column, or a list with another model, it returns without sorting. Text that cannot
// be read counts as 0, so it comes before positive prices in ascending order.
void frmBookListing::ListViewSortOnNonStringField(QTreeView* list, int column, int order, bool isDate)
{
    auto* model = qobject_cast<BookListModel*>(list->model());
    if (!model || column < 1 || column > BookListModel::columns)
        return;
    // Switched off only after the early return above, so each path that stops the repainting also
    // starts it again.
    list->setUpdatesEnabled(false);
    // The shown text decides (prices show whole units), read once per row.
    const ShownNumberReader numberOf(isDate);
    std::vector<double> numbers(model->bookCount());
    for (int row = 0; row < int(numbers.size()); ++row)
        numbers[row] = numberOf(model->rowText(row, column - 1));
    model->sortByNumbers(numbers, order == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    list->setUpdatesEnabled(true);
}

// Sets each column but the title to the wider of its header and its widest text, each with a
// margin. With a margin of 13, a header of 60 and a text of 120 give max(73, 133) = 133 pixels.
// The title keeps the width it has, and an empty model changes nothing.
void frmBookListing::ListViewAdjustColumnWidth(QTreeView* list, bool includeHeaders)
{
    auto* model = qobject_cast<BookListModel*>(list->model());
    if (!model || model->bookCount() == 0)
        return;
    const QFontMetrics headerMetrics = list->header()->fontMetrics();
    const int margin = twipsToPixels(list, marginTwips);
    // The first column also holds the row's check box.
    const int checkBox = list->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list) +
                         list->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, list);
    for (int column = 0; column < model->columnCount(); ++column) {
        if (column == BookListModel::Title)
            continue;
        // Stays 0 when the headers are not to count, so that the texts alone decide.
        int width = 0;
        if (includeHeaders)
            width = headerMetrics.horizontalAdvance(model->headerData(column, Qt::Horizontal).toString()) +
                    margin;
        // Many rows share a text (conditions, publishers, years): the model holds each once.
        const int widestText = WidestText::advance(list->font(), model->columnTexts(column)) + margin +
                               (column == BookListModel::Author ? checkBox : 0);
        list->setColumnWidth(column, std::max(width, widestText));
    }
}
