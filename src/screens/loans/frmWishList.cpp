/*
 * Shows the books wanted as a sorted, filtered table with an editor for one wish under it. reload
 * reads the wishes into the model, and moving to another row makes showPicked read that wish from
 * the catalogue into the editor. m_editing says which wish the editor holds and m_shownTexts what
 * it last showed, so an edit is found by comparing texts. Saving and deleting go through WishList
 * and then reload. Buying hands the editor's values to the book screen and finishes when that
 * screen calls back with the new book's id.
 */
#include "frmWishList.h"

#include "books/frmBookMaintenance.h"
#include "catalogue/ScreenStatements.h"
#include "record/RecordScreen.h"
#include "store/Connection.h"
#include "store/Money.h"
#include "tools/SharedCatalogue.h"
#include "window/BasRoutines.h"
#include "window/ButtonColours.h"
#include "window/Help.h"
#include "window/MessageBox.h"
#include "window/ScreenHost.h"
#include "window/Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString wishTitle = QStringLiteral("Wish List");
const QString pocketKey = QStringLiteral("PocketPages");
// What each cell sorts by: the amount, the priority's number, else the text.
constexpr int sortRole = Qt::UserRole + 1;
// The wish's id, set on the Title cell alone, so it must be read through TitleColumn.
constexpr int idRole = Qt::UserRole + 2;

// Makes a read-only cell. Without sortBy it sorts by its text in lower case; a price or priority
// passes its number instead, because as text "100" would come before "20".
QStandardItem* cell(const QString& text, const QVariant& sortBy = {})
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setData(sortBy.isValid() ? sortBy : QVariant(text.toLower()), sortRole);
    return item;
}

} // namespace

frmWishList::frmWishList(QWidget* parent) : ChildWindow(QStringLiteral("frmWishList"), wishTitle, parent)
{
    m_model = new QStandardItemModel(0, 7, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Title"), QStringLiteral("Authors"),
                                        QStringLiteral("Publisher"), QStringLiteral("Edition"),
                                        QStringLiteral("Up to"), QStringLiteral("Priority"),
                                        QStringLiteral("Notes")});
    m_filtered = new QSortFilterProxyModel(this);
    m_filtered->setSourceModel(m_model);
    // Sorting reads sortRole, not the text shown, and the proxy places rows as they arrive, so
    // reload may append them in the order read.
    m_filtered->setSortRole(sortRole);
    m_filtered->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // With -1 the filter looks in every column, price and priority included, and matches the text
    // as typed, without wildcards.
    m_filtered->setFilterKeyColumn(-1);

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("txtFilter"));
    m_filter->setPlaceholderText(QStringLiteral("a word of the title, author, publisher or notes"));
    m_filter->setClearButtonEnabled(true);
    connect(m_filter, &QLineEdit::textChanged, m_filtered, &QSortFilterProxyModel::setFilterFixedString);
    auto* filterLabel = new QLabel(QStringLiteral("&Filter:"), this);
    filterLabel->setBuddy(m_filter);

    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("grdWishes"));
    m_list->setModel(m_filtered);
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(PriorityColumn, Qt::AscendingOrder);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAlternatingRowColors(true);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 8);
    // Connected after setModel, which gives the view a new selection model. A move to another row,
    // by the user or by pick, ends in showPicked.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &frmWishList::showPicked);

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(m_filter, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(m_list, 1);
    buildEditor(*layout);
    resize(900, 640);

    // The boxes must exist before their choices are read. clearEditor comes last because adding
    // the first item to an empty combo box makes it current, and until m_shownTexts is taken an
    // untouched editor would count as edited.
    fillChoices();
    reload();
    clearEditor();
}

void frmWishList::buildEditor(QVBoxLayout& layout)
{
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("txtWishTitle"));
    m_title->setMaxLength(250);
    m_authors = new QComboBox(this);
    m_authors->setObjectName(QStringLiteral("cboWishAuthors"));
    m_authors->setEditable(true);
    m_authors->setInsertPolicy(QComboBox::NoInsert);
    m_authors->setToolTip(
        QStringLiteral("Type the authors, or pick one of the catalogue's authors to link the "
                       "wish to them"));
    m_publisher = new QComboBox(this);
    m_publisher->setObjectName(QStringLiteral("cboWishPublisher"));
    m_publisher->setEditable(true);
    m_publisher->setInsertPolicy(QComboBox::NoInsert);
    m_edition = new QLineEdit(this);
    m_edition->setObjectName(QStringLiteral("txtWishEdition"));
    m_edition->setPlaceholderText(QStringLiteral("e.g. First"));
    m_maxPrice = new QLineEdit(this);
    m_maxPrice->setObjectName(QStringLiteral("txtWishMaxPrice"));
    m_maxPrice->setMaximumWidth(120);
    m_maxPrice->setToolTip(QStringLiteral("The most you would pay, in pounds and pence (may be left empty)"));
    installKeyFilter(m_maxPrice, priceKeyFilter);
    m_priority = new QComboBox(this);
    m_priority->setObjectName(QStringLiteral("cboWishPriority"));
    // Each choice carries its priority number as data, which showPicked looks up and editedWish
    // reads back.
    for (const int priority : {WishList::High, WishList::Medium, WishList::Low})
        m_priority->addItem(WishList::priorityText(priority), priority);
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("txtWishNotes"));
    m_notes->setTabChangesFocus(true);
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 3 + 12);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Title:"), m_title);
    form->addRow(QStringLiteral("&Authors:"), m_authors);
    form->addRow(QStringLiteral("&Publisher:"), m_publisher);
    auto* editionRow = new QHBoxLayout;
    editionRow->addWidget(m_edition, 1);
    auto* priceLabel = new QLabel(QStringLiteral("&Most I would pay:"), this);
    priceLabel->setBuddy(m_maxPrice);
    editionRow->addWidget(priceLabel);
    editionRow->addWidget(m_maxPrice);
    auto* priorityLabel = new QLabel(QStringLiteral("P&riority:"), this);
    priorityLabel->setBuddy(m_priority);
    editionRow->addWidget(priorityLabel);
    editionRow->addWidget(m_priority);
    auto* editionLabel = new QLabel(QStringLiteral("&Edition wanted:"), this);
    editionLabel->setBuddy(m_edition);
    form->addRow(editionLabel, editionRow);
    form->addRow(QStringLiteral("&Notes:"), m_notes);

    auto* add = makeButton(this, QStringLiteral("cmdNewWish"), QStringLiteral("Ne&w"), ButtonRole::Add,
                           QStringLiteral("Click to enter another book wanted"));
    m_save = makeButton(this, QStringLiteral("cmdSaveWish"), QStringLiteral("&Save"),
                        ButtonRole::DeleteConfirm, QStringLiteral("Click to keep the wish as entered"));
    m_delete = makeButton(this, QStringLiteral("cmdDeleteWish"), QStringLiteral("&Delete"),
                          ButtonRole::DeleteConfirm, QStringLiteral("Click to take the wish off the list"));
    m_bought =
        makeButton(this, QStringLiteral("cmdBought"), QStringLiteral("&Bought…"), ButtonRole::Print,
                   QStringLiteral("Click when you have bought the book: it is added to the catalogue"));
    QPushButton* exit =
        makeButton(this, QStringLiteral("cmdExit"), QStringLiteral("E&xit"), ButtonRole::Exit);
    QPushButton* help = makeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"), ButtonRole::Help);
    connect(add, &QPushButton::clicked, this, &frmWishList::newWish);
    connect(m_save, &QPushButton::clicked, this, &frmWishList::saveWish);
    connect(m_delete, &QPushButton::clicked, this, &frmWishList::deleteWish);
    connect(m_bought, &QPushButton::clicked, this, &frmWishList::bought);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    Help::connectHelpButton(help, helpContextId());
    QPushButton* print =
        makeButton(this, QStringLiteral("cmdPrintWishes"), QStringLiteral("&Print List"), ButtonRole::Print,
                   QStringLiteral("Click to see the wish list as printed"));
    m_pocket = new QCheckBox(QStringLiteral("P&ocket-sized pages (A6)"), this);
    m_pocket->setObjectName(QStringLiteral("chkPocketPages"));
    m_pocket->setToolTip(QStringLiteral("Print the wish list on small pages to carry round a book fair"));
    // Set before the signal is connected, so that showing the stored choice does not write it
    // back.
    m_pocket->setChecked(printedPageSize() == LoanReports::PageSize::Pocket);
    connect(m_pocket, &QCheckBox::toggled, this, [](bool pocket) {
        Settings::save(QStringLiteral("frmWishList"), pocketKey,
                       pocket ? QStringLiteral("Y") : QStringLiteral("N"));
    });
    // Runs the menu's own command, found by name; with no host or no such entry the click does
    // nothing.
    connect(print, &QPushButton::clicked, this, [] {
        if (ScreenHost* host = ScreenHost::instance()) {
            if (QAction* command = host->menuEntry(QStringLiteral("mnuRepWishList")))
                command->trigger();
        }
    });
    // Tab goes along the row as it is seen.
    QWidget::setTabOrder(m_bought, print);
    QWidget::setTabOrder(print, m_pocket);
    QWidget::setTabOrder(m_pocket, help);
    QWidget::setTabOrder(help, exit);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {add, m_save, m_delete, m_bought})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(m_pocket);
    buttons->addWidget(help);
    buttons->addWidget(exit);

    layout.addLayout(form);
    layout.addLayout(buttons);
}

// Fills both choice lists once, from the constructor. An author item carries the author's id,
// which editedWish uses as the link; a publisher is only a name.
void frmWishList::fillChoices()
{
    try {
        const Connection& catalogue = SharedCatalogue::connection();
        QSqlQuery authors = catalogue.select(ScreenStatements::wishAuthors);
        while (authors.next())
            m_authors->addItem(authors.value(1).toString(), authors.value(0));
        QSqlQuery publishers = catalogue.select(ScreenStatements::wishPublishers);
        while (publishers.next())
            m_publisher->addItem(publishers.value(0).toString());
    } catch (const DbError& error) {
        reportError(error);
    }
}

void frmWishList::catalogueChanged(qint64)
{
    reload();
}

// Empties the model and fills it again. When a row was current, its removal runs showPicked, which
// clears the editor, and pick then shows the wish as stored. Text typed into that wish and not
// saved is lost on the way, so callers must read the editor first.
void frmWishList::reload()
{
    // Read before the rows are removed, since the ids go with them.
    const std::optional<qint64> picked = pickedId();
    QList<WishList::Wish> wishes;
    try {
        wishes = WishList::all(SharedCatalogue::connection());
    } catch (const DbError& error) {
        reportError(error);
    }
    m_model->removeRows(0, m_model->rowCount());
    for (const WishList::Wish& wish : wishes) {
        // A wish with no price sorts as -1, ahead of one at 0.00, and its cell is blank. The notes
        // lose their line breaks here to fit a one-line row.
        QList<QStandardItem*> row{cell(wish.title),
                                  cell(wish.authors),
                                  cell(wish.publisher),
                                  cell(wish.edition),
                                  cell(wish.maxPrice ? Money::toCurrency(*wish.maxPrice) : QString(),
                                       wish.maxPrice ? *wish.maxPrice : -1.0),
                                  cell(WishList::priorityText(wish.priority), wish.priority),
                                  cell(wish.notes.simplified())};
        row[MaxPriceColumn]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row[TitleColumn]->setData(wish.id, idRole);
        m_model->appendRow(row);
    }
    m_list->resizeColumnsToContents();
    // Notes is left out because the last column stretches. A column 400 pixels wide is cut to 260;
    // one of 80 keeps its width.
    for (int column = 0; column < NotesColumn; ++column)
        m_list->setColumnWidth(column, std::min(m_list->columnWidth(column), 260));
    if (picked)
        pick(*picked);
}

// The current cell may be in any column, so the id comes from the Title cell of its row. The row
// number is the proxy's, after sorting and filtering, and must not be used on m_model.
std::optional<qint64> frmWishList::pickedId() const
{
    const QModelIndex current = m_list->selectionModel()->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return m_filtered->index(current.row(), TitleColumn).data(idRole).toLongLong();
}

// Makes the wish's row current, which runs showPicked if that is a move to another row. An id the
// filter hides, or that is gone, changes nothing.
void frmWishList::pick(qint64 id)
{
    for (int row = 0; row < m_filtered->rowCount(); ++row) {
        if (m_filtered->index(row, TitleColumn).data(idRole).toLongLong() == id) {
            m_list->setCurrentIndex(m_filtered->index(row, TitleColumn));
            return;
        }
    }
}

// Reads the wish by id rather than from the cells, whose notes and prices are reformatted for the
// list. With no current row, a failed read or a wish no longer there, the editor is cleared
// instead. settleEdit also calls this to throw an edit away.
void frmWishList::showPicked()
{
    const std::optional<qint64> id = pickedId();
    std::optional<WishList::Wish> wish;
    if (id) {
        try {
            wish = WishList::find(SharedCatalogue::connection(), *id);
        } catch (const DbError& error) {
            reportError(error);
        }
    }
    if (!wish) {
        clearEditor();
        return;
    }
    m_editing = wish->id;
    m_title->setText(wish->title);
    // Choosing the index writes that author's name in the box, so the wish's own text must be set
    // after it.
    const int author = wish->authorId ? m_authors->findData(*wish->authorId) : -1;
    m_authors->setCurrentIndex(author);
    m_authors->setEditText(wish->authors);
    m_publisher->setCurrentIndex(-1);
    m_publisher->setEditText(wish->publisher);
    m_edition->setText(wish->edition);
    m_maxPrice->setText(wish->maxPrice ? Money::toPlainNumber(*wish->maxPrice) : QString());
    m_priority->setCurrentIndex(m_priority->findData(wish->priority));
    m_notes->setPlainText(wish->notes);
    m_delete->setEnabled(true);
    m_bought->setEnabled(true);
    // Taken once every box is set, as isEdited compares against it.
    m_shownTexts = editorTexts();
}

// Readies the editor for a new wish: id 0, empty boxes, Medium priority. Delete and Bought stay
// off until showPicked shows a stored wish. The list's current row is left alone.
void frmWishList::clearEditor()
{
    m_editing = 0;
    for (QLineEdit* box : {m_title, m_edition, m_maxPrice})
        box->clear();
    m_authors->setCurrentIndex(-1);
    m_authors->setEditText(QString());
    m_publisher->setCurrentIndex(-1);
    m_publisher->setEditText(QString());
    m_priority->setCurrentIndex(m_priority->findData(int(WishList::Medium)));
    m_notes->clear();
    m_delete->setEnabled(false);
    m_bought->setEnabled(false);
    m_shownTexts = editorTexts();
}

// Texts are compared, not values: changing a price from 25 to 25.00 counts as an edit though the
// amount is the same.
QStringList frmWishList::editorTexts() const
{
    return {m_title->text(),    m_authors->currentText(),  m_publisher->currentText(), m_edition->text(),
            m_maxPrice->text(), m_priority->currentText(), m_notes->toPlainText()};
}

// Returns whether the caller may go on. With nothing edited it does not ask; an answer other than
// Yes or No returns false and leaves the editor as it is.
bool frmWishList::settleEdit()
{
    if (!isEdited())
        return true;
    switch (RecordKit::askSaveBeforeChange(this)) {
    case MsgBox::Yes:
        saveWish();
        // saveWish returns nothing, so the outcome is read from the editor: a wish refused or not
        // written still differs from m_shownTexts and stops the caller.
        return !isEdited();
    case MsgBox::No:
        showPicked();
        return true;
    default:
        return false;
    }
}

// Builds a wish from the boxes without storing it; an empty price leaves maxPrice unset. A price
// that does not parse, or a wish that WishList::check refuses, brings a message and returns none,
// so callers need only stop.
std::optional<WishList::Wish> frmWishList::editedWish()
{
    WishList::Wish wish;
    wish.id = m_editing;
    wish.title = m_title->text();
    // A name picked from the list links the wish to that author; anything else typed is text.
    const int author = m_authors->currentIndex();
    // Typing over a picked author leaves the index where it was, so the index alone proves
    // nothing. Pick an author and add a word: the texts differ and no link is made.
    if (author >= 0 && m_authors->itemText(author) == m_authors->currentText())
        wish.authorId = m_authors->itemData(author).toLongLong();
    wish.authors = m_authors->currentText().trimmed();
    wish.publisher = m_publisher->currentText().trimmed();
    wish.edition = m_edition->text();
    const QString price = m_maxPrice->text().trimmed();
    if (!price.isEmpty()) {
        wish.maxPrice = Money::parse(price);
        if (!wish.maxPrice) {
            MsgBox::show(
                this, QStringLiteral("Please enter the most you would pay as pounds and pence, e.g. 25.00."),
                MsgBox::Ok, MsgBox::Exclamation, wishTitle);
            m_maxPrice->setFocus();
            return std::nullopt;
        }
    }
    wish.priority = m_priority->currentData().toInt();
    wish.notes = m_notes->toPlainText();
    const QString refused = WishList::check(wish);
    if (!refused.isEmpty()) {
        MsgBox::show(this, refused, MsgBox::Ok, MsgBox::Exclamation, wishTitle);
        m_title->setFocus();
        return std::nullopt;
    }
    return wish;
}

// The row is left before the editor is cleared. Were it still current, clicking it again would be
// no move and would not bring its wish back.
void frmWishList::newWish()
{
    m_list->selectionModel()->clearCurrentIndex();
    m_list->clearSelection();
    clearEditor();
    m_title->setFocus();
}

// editedWish copies the boxes before reload can clear them, and the id comes from save because a
// new wish has none until then. If the wish is refused or the write fails, the text typed stays in
// the editor.
void frmWishList::saveWish()
{
    const std::optional<WishList::Wish> wish = editedWish();
    if (!wish)
        return;
    qint64 id = 0;
    try {
        id = WishList::save(SharedCatalogue::connection(), *wish);
    } catch (const DbError& error) {
        reportError(error);
        return;
    }
    reload();
    pick(id);
}

void frmWishList::deleteWish()
{
    if (m_editing == 0)
        return;
    if (MsgBox::show(this, QStringLiteral("Take \"%1\" off the wish list?").arg(m_title->text()),
                     MsgBox::YesNo, MsgBox::Question, wishTitle, MsgBox::No) != MsgBox::Yes)
        return;
    try {
        WishList::remove(SharedCatalogue::connection(), m_editing);
    } catch (const DbError& error) {
        reportError(error);
        return;
    }
    // reload no longer finds the removed wish, and clearing sets m_editing to 0 so that the editor
    // does not hold its id.
    reload();
    clearEditor();
}

// Starts a new book from the wish as the editor holds it, unsaved changes included. The callback
// needs a stored wish's id, so a new wish stops here. The wish is not touched until the book
// screen calls back.
void frmWishList::bought()
{
    const std::optional<WishList::Wish> wish = editedWish();
    ScreenHost* host = ScreenHost::instance();
    if (!wish || wish->id == 0 || !host)
        return;
    auto* books = qobject_cast<frmBookMaintenance*>(host->showScreen(QStringLiteral("frmBookMaintenance")));
    if (!books)
        return;
    // What NewBook has no field for goes into the notes. Edition First, typed author Anon and the
    // note Signed give "Edition wanted: First. By Anon. Signed". A linked author is left out.
    QStringList notes;
    if (!wish->edition.isEmpty())
        notes << QStringLiteral("Edition wanted: %1.").arg(wish->edition);
    if (!wish->authorId && !wish->authors.isEmpty())
        notes << QStringLiteral("By %1.").arg(wish->authors);
    if (!wish->notes.isEmpty())
        notes << wish->notes;
    frmBookMaintenance::NewBook book{wish->title, wish->publisher,
                                     wish->maxPrice ? Money::toPlainNumber(*wish->maxPrice) : QString(),
                                     notes.join(u' ')};
    // The callback may run after this screen is closed. It therefore holds the id by value and a
    // QPointer, which turns null when the screen is destroyed, and reports errors without a parent
    // window.
    const qint64 wishId = wish->id;
    QPointer<frmWishList> self(this);
    const bool started = books->addFrom(book, [wishId, self](qint64 bookId) {
        try {
            WishList::bought(SharedCatalogue::connection(), wishId, bookId);
        } catch (const DbError& error) {
            SharedCatalogue::reportError(nullptr, error, wishTitle);
        }
        if (self)
            self->reload();
    });
    if (!started) {
        MsgBox::show(
            this,
            QStringLiteral("The book screen cannot start a new book now: finish or cancel the book being "
                           "added there (or close the search's results) and press Bought again."),
            MsgBox::Ok, MsgBox::Exclamation, wishTitle);
    }
}

// Only "Y" gives the pocket size. Being static and reading the setting, not the check box, it
// works with no wish list open.
LoanReports::PageSize frmWishList::printedPageSize()
{
    return Settings::get(QStringLiteral("frmWishList"), pocketKey) == u"Y" ? LoanReports::PageSize::Pocket
                                                                           : LoanReports::PageSize::A4;
}

void frmWishList::reportError(const DbError& error)
{
    SharedCatalogue::reportError(this, error, wishTitle);
}
