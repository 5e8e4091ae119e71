/*
 * Shows the catalogue's actions in a filtered list, the field changes of the selected one below
 * it, and lets that action be undone or redone. The book, kind and day controls all lead to
 * applyFilter(), which reloads the model and selects a row. Selecting a row runs showSelected(),
 * which lists the details and lets updateButtons() work out which action Undo or Redo would take
 * back. Those two targets are what the buttons later pass on to CatalogueUndo. After a reload the
 * selection is found again by action id, since row numbers shift and pointers into the model die.
 */
#include "frmHistory.h"

#include "CatalogueUndo.h"
#include "HistoryListModel.h"
#include "history/History.h"
#include "store/Connection.h"
#include "tools/SharedCatalogue.h"
#include "window/ButtonColours.h"
#include "window/Help.h"
#include "window/ScreenHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString historyTitle = QStringLiteral("History");
// Used both to name the window and to ask the screen host for it in showForBook(), so the two
// cannot drift apart.
const QString historyWindow = QStringLiteral("frmHistory");
const QString allBooks = QStringLiteral("every book");
// The details shown of one action: a revaluation of every book lists the first of them.
constexpr int detailsShown = 500;

// The action that deleted its book, while the book stays deleted: undoing it restores the book.
bool isDeletionOfItsBook(const Connection& catalogue, const History::Action& action)
{
    // An id of 0 means the action belongs to no single book, so there is no book to restore.
    if (action.kind != History::Kind::Book || action.bookId == 0)
        return false;
    // The ids are compared because the deletion found for the book may be another action than this
    // one.
    const std::optional<History::Action> deletion = History::deletionOf(catalogue, action.bookId);
    return deletion && deletion->id == action.id;
}

} // namespace

frmHistory::frmHistory(QWidget* parent) : ChildWindow(historyWindow, historyTitle, parent)
{
    // The order matters: the layout places the controls made first, and applyFilter() reads the
    // filter controls and fills the list.
    createControls();
    layOutControls();
    applyFilter();
}

frmHistory::~frmHistory() = default;

// Returns null when there is no screen host or it gives back no history window; otherwise the
// window, already narrowed to the book.
frmHistory* frmHistory::showForBook(qint64 bookId)
{
    ScreenHost* host = ScreenHost::instance();
    auto* window = host ? qobject_cast<frmHistory*>(host->showScreen(historyWindow)) : nullptr;
    if (window)
        window->showBook(bookId);
    return window;
}

void frmHistory::createControls()
{
    m_lblBook = new QLabel(this);
    m_lblBook->setObjectName(QStringLiteral("lblBook"));
    m_lblBook->setTextFormat(Qt::PlainText);
    m_cmdThisBook = new QPushButton(QStringLiteral("&This Book Only"), this);
    m_cmdThisBook->setObjectName(QStringLiteral("cmdThisBook"));
    m_cmdThisBook->setToolTip(QStringLiteral("Click to list only the actions of the selected action's book"));
    m_cmdAllBooks = new QPushButton(QStringLiteral("&All Books"), this);
    m_cmdAllBooks->setObjectName(QStringLiteral("cmdAllBooks"));
    m_cmdAllBooks->setToolTip(QStringLiteral("Click to list the actions of every book again"));

    m_cboKind = new QComboBox(this);
    m_cboKind->setObjectName(QStringLiteral("cboKind"));
    // Added without data, which is how applyFilter() tells it from the real kinds.
    m_cboKind->addItem(QStringLiteral("All kinds"));
    for (const History::Kind kind : History::kinds())
        m_cboKind->addItem(History::kindCaption(kind), int(kind));
    m_chkDay = new QCheckBox(QStringLiteral("On &day"), this);
    m_chkDay->setObjectName(QStringLiteral("chkDay"));
    m_dtpDay = new QDateEdit(QDate::currentDate(), this);
    m_dtpDay->setObjectName(QStringLiteral("dtpDay"));
    m_dtpDay->setCalendarPopup(true);
    // Matches the day box, which starts unticked; its toggled signal switches this from then on.
    m_dtpDay->setEnabled(false);
    m_dtpDay->setAccessibleName(QStringLiteral("Day"));

    m_model = new HistoryListModel(this);
    m_lstActions = new QTreeView(this);
    m_lstActions->setObjectName(QStringLiteral("lstActions"));
    m_lstActions->setRootIsDecorated(false);
    m_lstActions->setUniformRowHeights(true);
    m_lstActions->setAllColumnsShowFocus(true);
    m_lstActions->setAlternatingRowColors(true);
    m_lstActions->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lstActions->setModel(m_model);
    m_lstActions->setColumnWidth(HistoryListModel::When, 150);
    m_lstActions->setAccessibleName(QStringLiteral("Actions, newest first"));

    m_lstDetails = new QTreeWidget(this);
    m_lstDetails->setObjectName(QStringLiteral("lstDetails"));
    m_lstDetails->setHeaderLabels({QStringLiteral("Record"), QStringLiteral("Field"),
                                   QStringLiteral("Before"), QStringLiteral("After")});
    m_lstDetails->setRootIsDecorated(false);
    m_lstDetails->setUniformRowHeights(true);
    m_lstDetails->setAlternatingRowColors(true);
    m_lstDetails->setColumnWidth(0, 200);
    m_lstDetails->setColumnWidth(1, 130);
    m_lstDetails->setColumnWidth(2, 180);
    m_lstDetails->setAccessibleName(QStringLiteral("Details of the action selected"));

    m_lblState = new QLabel(this);
    m_lblState->setObjectName(QStringLiteral("lblState"));
    m_lblState->setWordWrap(true);
    m_lblState->setTextFormat(Qt::PlainText);

    m_cmdUndo =
        makeButton(this, QStringLiteral("cmdUndo"), QStringLiteral("&Undo"), ButtonRole::DeleteConfirm,
                   QStringLiteral("Click to take back the selected action"));
    m_cmdRedo = makeButton(this, QStringLiteral("cmdRedo"), QStringLiteral("&Redo"), ButtonRole::Add,
                           QStringLiteral("Click to do the selected action again"));
    m_cmdExit = makeButton(this, QStringLiteral("cmdExit"), QStringLiteral("E&xit"), ButtonRole::Exit);
    m_cmdHelp = makeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"), ButtonRole::Help);
    Help::connectHelpButton(m_cmdHelp, helpContextId());

    // Connected after the controls are filled: the first item added to the combo box already
    // changes its current index, and applyFilter() would then run before the day box and the model
    // exist.
    connect(m_cmdThisBook, &QPushButton::clicked, this, &frmHistory::showOnlySelectedBook);
    connect(m_cmdAllBooks, &QPushButton::clicked, this, [this] { showBook(std::nullopt); });
    connect(m_cboKind, &QComboBox::currentIndexChanged, this, &frmHistory::applyFilter);
    connect(m_chkDay, &QCheckBox::toggled, this, [this](bool on) {
        m_dtpDay->setEnabled(on);
        applyFilter();
    });
    // With the box unticked the day plays no part in the filter, so the list is not read again for
    // it.
    connect(m_dtpDay, &QDateEdit::dateChanged, this, [this] {
        if (m_chkDay->isChecked())
            applyFilter();
    });
    // Must follow setModel() above, because setting a model gives the view a new selection model
    // and a connection to an earlier one would not be heard.
    connect(m_lstActions->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &frmHistory::showSelected);
    connect(m_cmdUndo, &QPushButton::clicked, this, &frmHistory::undoSelected);
    connect(m_cmdRedo, &QPushButton::clicked, this, &frmHistory::redoSelected);
    connect(m_cmdExit, &QPushButton::clicked, this, &QWidget::close);
}

void frmHistory::layOutControls()
{
    auto* bookLabel = new QLabel(QStringLiteral("Book:"), this);
    auto* kindLabel = new QLabel(QStringLiteral("&Kind:"), this);
    kindLabel->setBuddy(m_cboKind);
    auto* filters = new QHBoxLayout;
    filters->addWidget(bookLabel);
    filters->addWidget(m_lblBook, 1);
    filters->addWidget(m_cmdThisBook);
    filters->addWidget(m_cmdAllBooks);
    filters->addSpacing(16);
    filters->addWidget(kindLabel);
    filters->addWidget(m_cboKind);
    filters->addSpacing(16);
    filters->addWidget(m_chkDay);
    filters->addWidget(m_dtpDay);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_lstActions);
    // Wraps the caption and the tree in one widget, so the splitter has two panes and the caption
    // moves with its list.
    auto* details = new QWidget(splitter);
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    auto* detailsLabel = new QLabel(QStringLiteral("Details of the action selected:"), details);
    detailsLayout->addWidget(detailsLabel);
    detailsLayout->addWidget(m_lstDetails, 1);
    splitter->addWidget(details);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdUndo);
    buttons->addWidget(m_cmdRedo);
    buttons->addStretch();
    buttons->addWidget(m_cmdHelp);
    buttons->addWidget(m_cmdExit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_lblState);
    layout->addLayout(buttons);
    resize(900, 560);

    // Each call links one control to the next, so a control added in the middle needs the pair
    // around it split into two calls.
    QWidget::setTabOrder(m_cmdThisBook, m_cmdAllBooks);
    QWidget::setTabOrder(m_cmdAllBooks, m_cboKind);
    QWidget::setTabOrder(m_cboKind, m_chkDay);
    QWidget::setTabOrder(m_chkDay, m_dtpDay);
    QWidget::setTabOrder(m_dtpDay, m_lstActions);
    QWidget::setTabOrder(m_lstActions, m_lstDetails);
    QWidget::setTabOrder(m_lstDetails, m_cmdUndo);
    QWidget::setTabOrder(m_cmdUndo, m_cmdRedo);
    QWidget::setTabOrder(m_cmdRedo, m_cmdHelp);
    QWidget::setTabOrder(m_cmdHelp, m_cmdExit);
}

// No id lists every book again. The title is looked up once here and kept, since applyFilter()
// also runs for each change of kind or day.
void frmHistory::showBook(std::optional<qint64> bookId)
{
    m_book = bookId;
    m_bookTitle = bookId ? titleOf(*bookId) : QString();
    applyFilter();
}

void frmHistory::showOnlySelectedBook()
{
    // Actions that concern no single book are passed over. The id is handed on by value, which
    // matters because the reload invalidates the action pointed to.
    if (const History::Action* shown = selectedAction(); shown && shown->bookId > 0)
        showBook(shown->bookId);
}

QString frmHistory::titleOf(qint64 bookId) const
{
    try {
        return History::quotedTitle(SharedCatalogue::connection(), bookId);
    } catch (const DbError&) {
        // A title that cannot be read does not stop the filter: the label then says, for example,
        // "book 12".
        return QStringLiteral("book %1").arg(bookId);
    }
}

void frmHistory::applyFilter()
{
    m_lblBook->setText(m_book ? m_bookTitle : allBooks);
    m_cmdAllBooks->setEnabled(m_book.has_value());
    History::Filter filter;
    // 0 stands for every book.
    filter.bookId = m_book.value_or(0);
    if (const QVariant kind = m_cboKind->currentData(); kind.isValid())
        filter.kind = History::Kind(kind.toInt());
    if (m_chkDay->isChecked())
        filter.day = m_dtpDay->date();
    try {
        m_model->setFilter(filter);
    } catch (const DbError& error) {
        // The model emptied itself before the failed read, so the line below finds no rows and
        // clears the details and the buttons.
        SharedCatalogue::reportError(this, error, historyTitle);
    }
    // A new filter starts at its newest action instead of looking for the one selected before.
    select(m_model->rowCount() > 0 ? std::optional<qint64>(m_model->action(0).id) : std::nullopt);
}

void frmHistory::catalogueChanged(qint64)
{
    const History::Action* shown = selectedAction();
    // The id is copied out before the reload, which replaces the actions that the pointer refers
    // to.
    const std::optional<qint64> selected = shown ? std::optional<qint64>(shown->id) : std::nullopt;
    try {
        m_model->reload();
    } catch (const DbError& error) {
        SharedCatalogue::reportError(this, error, historyTitle);
    }
    // Only the first page is read again, so an action further down is no longer found. If row 350
    // was selected, rowOf() gives -1 and select() falls back to the top row.
    select(selected);
}

void frmHistory::activate()
{
    followNewActions();
}

void frmHistory::followNewActions()
{
    // Asks for just one action under the current filter, a cheap way to learn whether anything new
    // stands on top before the whole list is reloaded.
    History::Filter newest = m_model->filter();
    newest.limit = 1;
    try {
        const QList<History::Action> first = History::actions(SharedCatalogue::connection(), newest);
        const qint64 shown = m_model->rowCount() > 0 ? m_model->action(0).id : 0;
        // 0 stands for an empty list. With 41 on top, a newest id of 41 leaves the list, its
        // scrolling and its loaded pages alone, while 43 reloads it. Nothing found and nothing
        // shown also counts as no change.
        if (first.isEmpty() ? shown == 0 : first.front().id == shown)
            return;
    } catch (const DbError&) {
        // The list stays as it is; reading it again would fail alike.
        return;
    }
    catalogueChanged(0);
}

// Points into the model's own storage and is null without a current row. Don't keep it across a
// reload or a fetch of more rows, which may move or destroy the actions.
const History::Action* frmHistory::selectedAction() const
{
    const QModelIndex current = m_lstActions->currentIndex();
    return current.isValid() ? &m_model->action(current.row()) : nullptr;
}

void frmHistory::select(std::optional<qint64> actionId)
{
    // Looks only among the rows already read; without an id, or with one not found, the top row is
    // taken if there is one.
    int row = actionId ? m_model->rowOf(*actionId) : -1;
    if (row < 0 && m_model->rowCount() > 0)
        row = 0;
    if (row >= 0)
        m_lstActions->setCurrentIndex(m_model->index(row, 0));
    // Needed besides the row signal: a model reset clears the current row without signalling, so
    // with an empty list the old details and targets would otherwise stay.
    showSelected();
}

void frmHistory::showSelected()
{
    m_lstDetails->clear();
    if (const History::Action* shown = selectedAction())
        showDetails(shown->id);
    updateButtons();
}

void frmHistory::showDetails(qint64 actionId)
{
    try {
        const Connection& catalogue = SharedCatalogue::connection();
        // One more than is shown is asked for, so that the surplus row tells there are more
        // without counting them all.
        const QList<History::FieldChange> changes = History::details(catalogue, actionId, detailsShown + 1);
        QList<QTreeWidgetItem*> rows;
        // first() must not be asked for more than the list holds: 3 changes give min(3, 500) = 3,
        // and 501 give 500 rows plus the closing note.
        for (const History::FieldChange& change :
             changes.first(std::min<qsizetype>(changes.size(), detailsShown)))
            rows << new QTreeWidgetItem({change.row, change.field, change.before, change.after});
        // A revaluation of every book lists its first books, and says it has more.
        if (changes.size() > detailsShown)
            rows << new QTreeWidgetItem(
                {QStringLiteral("\u2026 and more (the first %L1 are shown)").arg(detailsShown)});
        m_lstDetails->addTopLevelItems(rows);
    } catch (const DbError& error) {
        m_lblState->setText(error.description);
    }
}

void frmHistory::updateButtons()
{
    const History::Action* shown = selectedAction();
    // Off when the list is already narrowed to that book. With no book set, the comparison with an
    // empty optional is unequal and the button stays on.
    m_cmdThisBook->setEnabled(shown && shown->bookId > 0 && m_book != shown->bookId);
    m_cmdUndo->setText(QStringLiteral("&Undo"));
    m_cmdUndo->setEnabled(false);
    m_cmdRedo->setEnabled(false);
    m_lblState->clear();
    // Everything is switched off and both targets are zeroed before the early returns below, so no
    // target of the previous selection can be acted on.
    m_undoTarget = m_redoTarget = 0;
    if (!shown)
        return;
    // Undo takes back an action in effect. Redo does an undone action again, or the action an
    // undo (selected itself) took back: both by taking back that undo.
    const bool isUndo = shown->kind == History::Kind::Undo;
    // Take action 7, undone by 9. With 7 selected the redo target is 9, and with undo 9 itself
    // selected and in effect it is 9 as well. Before the undo, 7 was its own undo target. An undo
    // that was itself taken back gets no target and both buttons stay off.
    if (shown->undoneBy == 0)
        (isUndo ? m_redoTarget : m_undoTarget) = shown->id;
    else if (!isUndo)
        m_redoTarget = shown->undoneBy;
    // At most one of the two is set, so this picks whichever applies; 0 means neither.
    const qint64 target = m_undoTarget ? m_undoTarget : m_redoTarget;
    if (target == 0)
        return;
    try {
        const Connection& catalogue = SharedCatalogue::connection();
        // The same check serves Redo, because redoing means taking back an undo. A refusal leaves
        // the button off and puts its reason in the label.
        const History::Check check = History::canUndo(catalogue, target);
        (m_undoTarget ? m_cmdUndo : m_cmdRedo)->setEnabled(check.possible);
        if (!check.possible)
            m_lblState->setText(CatalogueUndo::refusalText(check));
        // Only the caption changes; the click still takes the same path as any undo.
        if (m_undoTarget && isDeletionOfItsBook(catalogue, *shown))
            m_cmdUndo->setText(QStringLiteral("&Restore Book"));
    } catch (const DbError& error) {
        m_lblState->setText(error.description);
    }
}

void frmHistory::undoSelected()
{
    // 0 means nothing can be undone here. The target is used and not the selected row, as it was
    // settled together with the button's state.
    if (m_undoTarget)
        CatalogueUndo::run(this, CatalogueUndo::Direction::Undo, m_undoTarget);
}

void frmHistory::redoSelected()
{
    // The target is the id of the undo to take back, which may differ from the selected action's
    // id.
    if (m_redoTarget)
        CatalogueUndo::run(this, CatalogueUndo::Direction::Redo, m_redoTarget);
}
