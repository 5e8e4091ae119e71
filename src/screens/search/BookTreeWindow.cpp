#include "BookTreeWindow.h"

#include "BookTreeNodes.h"
#include "HitList.h"
#include "TreeRowFeed.h"
#include "store/Connection.h"
#include "store/ConnectionPool.h"
#include "store/CurrentCatalogue.h"
#include "window/ButtonColours.h"
#include "window/Help.h"
#include "window/MessageBox.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace BookTree;

#include <memory>

namespace {

QString joined(const QSqlQuery& row, const QStringList& columns)
{
    QStringList parts;
    // A null column adds an empty part but keeps its space: Ann and Lee give "Ann Lee", while Ann
    // and null give "Ann" with a space after it.
    for (const QString& column : columns)
        parts << row.value(column).toString();
    return parts.join(u' ');
}

} // namespace

BookTreeWindow::BookTreeWindow(const BookTreeKind& kind, QWidget* parent)
    : ChildWindow(kind.windowName, kind.caption, parent), m_kind(kind)
{
    const QString connectionString = CurrentCatalogue::instance().connectionString();
    TreeRowFeed rows(connectionString, CurrentCatalogue::readConnectionsFor(connectionString),
                     m_kind.treeQuery);
    createControls();
    layOutControls();
    loadTree(rows);
}

QLineEdit* BookTreeWindow::addField(const QString& name)
{
    auto* box = new QLineEdit(this);
    // The object name is what field() searches for, so it has to match the box names in the
    // BookTreeKind.
    box->setObjectName(name);
    box->setReadOnly(true);
    return box;
}

void BookTreeWindow::createControls()
{
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(m_kind.treeName);
    m_tree->setToolTip(m_kind.treeToolTip);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    // Lets the view take one height for all rows instead of measuring each, which counts in a tree
    // of many thousands.
    m_tree->setUniformRowHeights(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setIconSize(QSize(16, 16));
    // Long titles are shown whole: the column takes the width of the rows in sight and the tree
    // scrolls sideways, rather than cutting them short at the tree's edge.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tree->setTextElideMode(Qt::ElideNone);

    m_txtBookID = addField(QStringLiteral("txtBookID"));
    m_txtTitle = new QPlainTextEdit(this);
    m_txtTitle->setObjectName(QStringLiteral("txtTitle"));
    m_txtTitle->setReadOnly(true);
    m_txtTitle->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Room for three lines of text and 12 pixels for the edges: a line spacing of 16 gives 60.
    m_txtTitle->setFixedHeight(m_txtTitle->fontMetrics().lineSpacing() * 3 + 12);
    m_txtAuthor = addField(QStringLiteral("txtAuthor"));
    m_txtPublisher = addField(QStringLiteral("txtPublisher"));
    m_txtTopic = addField(QStringLiteral("txtTopic"));

    m_cmdEdit = makeButton(this, QStringLiteral("cmdEdit"), QStringLiteral("&Edit Book"), ButtonRole::Add,
                           m_kind.editToolTip);
    m_cmdExpand = makeButton(this, QStringLiteral("cmdExpand"), m_kind.expandCaption,
                             ButtonRole::DeleteConfirm, m_kind.expandToolTip);
    m_cmdCollapse = makeButton(this, QStringLiteral("cmdCollapse"), m_kind.collapseCaption,
                               ButtonRole::CancelAdd, m_kind.collapseToolTip);
    m_cmdExit = makeButton(this, QStringLiteral("cmdExit"), QStringLiteral("E&xit"), ButtonRole::Exit);
    m_cmdHelp = makeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"), ButtonRole::Help);
    Help::connectHelpButton(m_cmdHelp, helpContextId());

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("Panel1"));
    m_statusBar->addWidget(m_total, 1);

    // This signal also covers moves by keyboard, and it passes null when no node is current any
    // more.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { nodeClicked(current); });
    // Clicking the node that is already current changes nothing, so the signal above stays silent
    // and this one is needed. A click on another node sends both, and the check of the book number
    // in nodeClicked() drops the second once the book is shown.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { nodeClicked(node); });
    connect(m_cmdEdit, &QPushButton::clicked, this, &BookTreeWindow::editClicked);
    connect(m_cmdExpand, &QPushButton::clicked, this, &BookTreeWindow::expandClicked);
    connect(m_cmdCollapse, &QPushButton::clicked, this, &BookTreeWindow::collapseClicked);
    connect(m_cmdExit, &QPushButton::clicked, this, &BookTreeWindow::close);
}

void BookTreeWindow::layOutControls()
{
    auto* frame = new QGroupBox(QStringLiteral("Book Details"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* fields = new QFormLayout(frame);
    fields->addRow(QStringLiteral("Book ID"), m_txtBookID);
    fields->addRow(QStringLiteral("Title"), m_txtTitle);
    fields->addRow(QStringLiteral("Author"), m_txtAuthor);
    fields->addRow(QStringLiteral("Publisher"), m_txtPublisher);
    fields->addRow(QStringLiteral("Topic"), m_txtTopic);
    m_txtBookID->setMaximumWidth(100);

    auto* right = new QVBoxLayout;
    right->addWidget(frame);
    auto* treeButtons = new QHBoxLayout;
    treeButtons->addWidget(m_cmdEdit);
    treeButtons->addWidget(m_cmdExpand);
    treeButtons->addWidget(m_cmdCollapse);
    right->addLayout(treeButtons);
    right->addStretch();
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(m_cmdExit);
    closing->addWidget(m_cmdHelp);
    right->addLayout(closing);

    auto* panes = new QHBoxLayout;
    panes->addWidget(m_tree, 1);
    panes->addLayout(right, 1);
    auto* window = new QVBoxLayout(this);
    // No margin at the bottom, so that the status bar sits on the window's lower edge.
    window->setContentsMargins(9, 9, 9, 0);
    window->addLayout(panes);
    window->addWidget(m_statusBar);
    frame->setMinimumWidth(380);
    resize(860, 480);
}

namespace {

// The groups of a tree as they are made, in the order the rows first name them. The rows come
// ordered by group text, so a group is done once a group of another text follows it (groups of
// one text take their books interleaved by title). The groups done go into the tree while the
// window waits for rows, rather than all at its end; should a book still come for one of them
// (a text the statement's order takes as one that this does not), it joins its group there.
class MadeGroups final
{
public:
    explicit MadeGroups(QTreeWidget& tree) : m_tree(tree) {}

    void append(QTreeWidgetItem* group)
    {
        if (!m_groups.isEmpty())
            m_nodesDone += 1 + m_groups.last()->childCount();
        m_groups.append(group);
    }

    // Puts the groups done in the tree once there are enough for the model's telling of them.
    void addDone()
    {
        if (m_nodesDone < nodesWorthAdding)
            return;
        const QString lastText = m_groups.last()->text(0);
        qsizetype done = m_groups.size() - 1;
        while (done > m_added && m_groups[done - 1]->text(0).compare(lastText, Qt::CaseInsensitive) == 0)
            --done;
        if (done == m_added)
            return;
        m_tree.addTopLevelItems(m_groups.mid(m_added, done - m_added));
        m_added = done;
        m_nodesDone = 0;
    }

    void addAll()
    {
        m_tree.addTopLevelItems(m_groups.mid(m_added));
        m_added = m_groups.size();
    }

    // Leaves the tree empty.
    void discard()
    {
        if (m_added > 0)
            m_tree.clear();
        qDeleteAll(m_groups.cbegin() + m_added, m_groups.cend());
        m_groups.clear();
        m_added = 0;
    }

private:
    static constexpr int nodesWorthAdding = 256;

    QTreeWidget& m_tree;
    QList<QTreeWidgetItem*> m_groups;
    qsizetype m_added = 0;
    int m_nodesDone = 0; // in the groups done and not yet added
};

} // namespace

// One query gives every (group, book) pair, ordered by the group's text and then by title.
// Rows of one group number make one node, even where two groups share a text and their
// books arrive interleaved by title.
void BookTreeWindow::loadTree(TreeRowFeed& rows)
{
    MadeGroups groups(*m_tree);
    int links = 0;
    try {
        const QIcon bookIcon = bookImage();
        // The one column every node starts with, shared by them all until a value is set on one.
        QTreeWidgetItem blank;
        blank.setData(0, Qt::DisplayRole, QVariant());
        QTreeWidgetItem blankGroup(blank);
        GroupNode::makeBlank(blankGroup, treeImage(m_kind.groupImage));
        QHash<qint64, QTreeWidgetItem*> groupOf;
        QTreeWidgetItem* groupNode = nullptr;
        qint64 lastGroup = 0;
        rows.takeEach(
            [&](TreeRowFeed::Row& row) {
                ++links;
                if (!groupNode || row.group != lastGroup) {
                    lastGroup = row.group;
                    groupNode = groupOf.value(row.group);
                    if (!groupNode) {
                        groupNode = new GroupNode(blankGroup, std::move(row.groupText), row.group);
                        groupOf.insert(row.group, groupNode);
                        groups.append(groupNode);
                    }
                }
                // Joined while the node is still in the cache: the group walks each new child.
                groupNode->addChild(new BookNode(blank, std::move(row.title), bookIcon, row.group, row.book));
            },
            [&] { groups.addDone(); });
    } catch (const DbError& e) {
        groups.discard();
        MsgBox::show(this, e.description, MsgBox::Ok, MsgBox::Exclamation, m_kind.emptyTitle);
        m_cmdEdit->setEnabled(false);
        return;
    }
    if (links == 0) {
        MsgBox::show(this, m_kind.emptyMessage, MsgBox::Ok, MsgBox::Exclamation, m_kind.emptyTitle);
        m_cmdEdit->setEnabled(false);
        return;
    }
    m_total->setText(QStringLiteral("Total: %1 entries.").arg(links));
    groups.addAll();
}

void BookTreeWindow::catalogueChanged(qint64)
{
    const QString connectionString = CurrentCatalogue::instance().connectionString();
    TreeRowFeed rows(connectionString, CurrentCatalogue::readConnectionsFor(connectionString),
                     m_kind.treeQuery);
    m_tree->clear();
    m_cmdEdit->setEnabled(true);
    loadTree(rows);
    // The book shown beside the tree, as it is now.
    bool shown = false;
    const qint64 book = m_txtBookID->text().toLongLong(&shown);
    if (shown)
        showDetails(book);
}

QWidget* BookTreeWindow::field(const QString& name) const
{
    // The search goes down through all levels, which it must, as the form layout makes the boxes
    // children of the frame and not of the window.
    return findChild<QWidget*>(name);
}

void BookTreeWindow::setFieldText(const QString& name, const QString& text)
{
    // The title box is a QPlainTextEdit and the others are QLineEdits, hence the two casts. A name
    // that matches no control fails both, and nothing is set.
    if (auto* line = qobject_cast<QLineEdit*>(field(name)))
        line->setText(text);
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(field(name)))
        lines->setPlainText(text);
}

void BookTreeWindow::nodeClicked(QTreeWidgetItem* node)
{
    // A group node has no book: the panel keeps what it showed.
    if (!node || !node->data(0, tagRole).isValid())
        return;
    const qint64 bookId = node->data(0, tagRole).toLongLong();
    // The book shown already is not read again, also when it is picked beneath another group.
    if (m_txtBookID->text() == QString::number(bookId))
        return;
    showDetails(bookId);
}

bool BookTreeWindow::showDetails(qint64 bookId)
{
    try {
        const QString connectionString = CurrentCatalogue::instance().connectionString();
        const PooledConnection connection(CurrentCatalogue::readConnectionsFor(connectionString),
                                          connectionString);
        QSqlQuery details = connection->select(m_kind.detailsQuery + QString::number(bookId));
        // No row: the book went since the tree was read; the panel shows nothing of it.
        const bool found = details.next();
        for (const auto& [box, columns] : m_kind.firstFields)
            setFieldText(box, found ? joined(details, columns) : QString());
        QSqlQuery second = connection->select(m_kind.secondQuery + QString::number(bookId));
        setFieldText(m_kind.secondBox,
                     second.next() ? joined(second, m_kind.secondColumns) : m_kind.secondEmpty);
    } catch (const DbError& e) {
        MsgBox::show(this, e.description, MsgBox::Ok, MsgBox::Exclamation, m_kind.editTitle);
        return false;
    }
    return true;
}

void BookTreeWindow::expandClicked()
{
    m_tree->expandAll();
}

void BookTreeWindow::collapseClicked()
{
    m_tree->collapseAll();
}

void BookTreeWindow::editClicked()
{
    // Goes by the panel and not by the tree's current node: after a move to a group node, the book
    // still shown is the one that opens.
    const QString shown = m_txtBookID->text();
    if (shown.isEmpty()) {
        MsgBox::show(this, QStringLiteral("Please pick a book from the left hand pane first!"), MsgBox::Ok,
                     MsgBox::Exclamation, m_kind.editTitle);
        return;
    }
    HitList::showBook(this, shown.toLongLong(), m_kind.editTitle);
}
