#include "BookTreeWindow.h"

#include "HitList.h"
#include "store/Connection.h"
#include "store/ConnectionPool.h"
#include "store/CurrentCatalogue.h"
#include "store/RowReader.h"
#include "window/ButtonColours.h"
#include "window/Help.h"
#include "window/MessageBox.h"

#include <QDataStream>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int keyRole = Qt::UserRole;
constexpr int tagRole = Qt::UserRole + 1;

QIcon treeImage(const QString& key)
{
    return QIcon(QStringLiteral(":/icons/%1.png").arg(key));
}

// A book shows its open image while it is selected.
QIcon bookImage()
{
    QIcon icon = treeImage(QStringLiteral("Book"));
    const QIcon open = treeImage(QStringLiteral("OpenBook"));
    for (const QSize size : {QSize(16, 16), QSize(32, 32)})
        icon.addPixmap(open.pixmap(size), QIcon::Selected);
    return icon;
}

// A node's key is "T<group>" or "T<group>B<book>", written in one piece: a tree makes thousands.
QString groupKey(qint64 group)
{
    std::array<char, 24> text{'T'};
    const char* end = std::to_chars(text.data() + 1, text.data() + text.size(), group).ptr;
    return QString::fromLatin1(text.data(), end - text.data());
}

QString bookKey(qint64 group, qint64 book)
{
    std::array<char, 48> text{'T'};
    char* end = std::to_chars(text.data() + 1, text.data() + text.size() / 2, group).ptr;
    *end = 'B';
    end = std::to_chars(end + 1, text.data() + text.size(), book).ptr;
    return QString::fromLatin1(text.data(), end - text.data());
}

bool isText(int role)
{
    return role == Qt::DisplayRole || role == Qt::EditRole;
}

// A tree holds many thousands of nodes, and a value stored on a node costs it lists of its own:
// a node of a tree gives its text from what it was made with instead, and starts from the
// window's blank node, sharing its one empty column. Setting the text stores it first, so from
// then on the node holds it as a plain node does; copies and written nodes are plain nodes that
// hold every value themselves.
class GivenNode : public QTreeWidgetItem
{
public:
    QVariant data(int column, int role) const override
    {
        if (m_textGiven && column == 0 && isText(role))
            return m_text;
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override
    {
        if (m_textGiven && column == 0 && isText(role)) {
            m_textGiven = false;
            storeQuietly([this] { storeTextOn(*this); });
        }
        QTreeWidgetItem::setData(column, role, value);
    }

    // A node read from a stream holds what it read.
    void read(QDataStream& in) override
    {
        forgetGiven();
        QTreeWidgetItem::read(in);
    }

    void write(QDataStream& out) const override
    {
        QTreeWidgetItem copy(*this);
        storeGivenOn(copy);
        copy.write(out);
    }

protected:
    GivenNode(const QTreeWidgetItem& blank, QString text) : QTreeWidgetItem(blank), m_text(std::move(text)) {}

    // A plain node with every value of this one, without its children.
    QTreeWidgetItem* plainCopy() const
    {
        auto* copy = new QTreeWidgetItem(*this);
        storeGivenOn(*copy);
        return copy;
    }

    // Stores the values this node still gives on `node` (itself or a copy of it).
    virtual void storeGivenOn(QTreeWidgetItem& node) const
    {
        if (m_textGiven)
            storeTextOn(node);
    }

    virtual void forgetGiven() { m_textGiven = false; }

    // The values were there all along: storing them tells no one of a change.
    template <typename Store> void storeQuietly(Store&& store)
    {
        const QSignalBlocker quietTree(treeWidget());
        const QSignalBlocker quietModel(treeWidget() ? treeWidget()->model() : nullptr);
        store();
    }

private:
    void storeTextOn(QTreeWidgetItem& node) const
    {
        node.QTreeWidgetItem::setData(0, Qt::DisplayRole, m_text);
    }

    QString m_text;
    bool m_textGiven = true;
};

// A group. Its image and key are stored as made: the model hands on the stored values of a
// node whole (itemData), and reads its text through data(). It starts from the window's blank
// group, which holds the image and an empty key, so that making one only sets its own key.
class GroupNode final : public GivenNode
{
public:
    GroupNode(const QTreeWidgetItem& blankGroup, QString text, qint64 group)
        : GivenNode(blankGroup, std::move(text))
    {
        QTreeWidgetItem::setData(0, keyRole, groupKey(group));
    }

    // The blank group of a window: its stored values in the order a group holds them.
    static void makeBlank(QTreeWidgetItem& blankGroup, const QIcon& image)
    {
        blankGroup.setData(0, Qt::DecorationRole, image);
        blankGroup.setData(0, keyRole, QString());
    }

    // The books beneath copy with it.
    QTreeWidgetItem* clone() const override
    {
        QTreeWidgetItem* copy = plainCopy();
        for (int i = 0; i < childCount(); ++i)
            copy->addChild(child(i)->clone());
        return copy;
    }
};

// A book beneath its group. Its image, key and book number are given from the two numbers too,
// until one of them is set: then all three are stored, as on any other node.
class BookNode final : public GivenNode
{
public:
    BookNode(const QTreeWidgetItem& blank, QString title, const QIcon& image, qint64 group, qint64 book)
        : GivenNode(blank, std::move(title)), m_image(image), m_group(group), m_book(book)
    {}

    QVariant data(int column, int role) const override
    {
        if (m_restGiven && column == 0) {
            switch (role) {
            case Qt::DecorationRole:
                return m_image;
            case keyRole:
                return bookKey(m_group, m_book);
            case tagRole:
                return m_book;
            default:
                break;
            }
        }
        return GivenNode::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override
    {
        if (m_restGiven && column == 0 && isRest(role)) {
            m_restGiven = false;
            storeQuietly([this] { storeRestOn(*this); });
        }
        GivenNode::setData(column, role, value);
    }

    QTreeWidgetItem* clone() const override { return plainCopy(); }

private:
    static bool isRest(int role) { return role == Qt::DecorationRole || role == keyRole || role == tagRole; }

    void storeGivenOn(QTreeWidgetItem& node) const override
    {
        GivenNode::storeGivenOn(node);
        if (m_restGiven)
            storeRestOn(node);
    }

    void forgetGiven() override
    {
        GivenNode::forgetGiven();
        m_restGiven = false;
    }

    void storeRestOn(QTreeWidgetItem& node) const
    {
        node.QTreeWidgetItem::setData(0, Qt::DecorationRole, m_image);
        node.QTreeWidgetItem::setData(0, keyRole, bookKey(m_group, m_book));
        node.QTreeWidgetItem::setData(0, tagRole, m_book);
    }

    QIcon m_image;
    qint64 m_group;
    qint64 m_book;
    bool m_restGiven = true;
};

QString joined(const QSqlQuery& row, const QStringList& columns)
{
    QStringList parts;
    for (const QString& column : columns)
        parts << row.value(column).toString();
    return parts.join(u' ');
}

} // namespace

// The rows of a tree's statement, read on a thread of their own with a connection of their
// own: the window makes its controls while the statement runs, and each row's nodes while the
// rows after it are stepped. The reading thread fills chunks of rows and counts the rows ready;
// the window takes each row once it is counted, and frees each chunk it has emptied.
class BookTreeWindow::RowFeed final
{
public:
    struct Row
    {
        qint64 group = 0;
        qint64 book = 0;
        QString groupText; // given where the group differs from the row before's
        QString title;
    };

    RowFeed(const QString& connectionString, std::shared_ptr<ConnectionPool> pool, const QString& statement)
        : m_reader([this, connectionString, pool = std::move(pool), statement] {
              read(connectionString, pool, statement);
          })
    {}

    ~RowFeed()
    {
        m_reader.join();
        // One by one: a long chain of chunks left by a failed read is not freed by recursion.
        while (m_first)
            m_first = std::move(m_first->next);
    }

    RowFeed(const RowFeed&) = delete;
    RowFeed& operator=(const RowFeed&) = delete;

    // Gives each row to `take`, in order, as it comes, and calls `whileWaiting` each time every
    // row read so far is taken. A read that failed throws its error here.
    template <typename Take, typename WhileWaiting> void takeEach(Take&& take, WhileWaiting&& whileWaiting)
    {
        size_t taken = 0;
        size_t place = 0; // in the first chunk
        for (size_t ready = waitBeyond(taken); ready > taken; ready = waitBeyond(taken)) {
            for (; taken < ready; ++taken) {
                if (place == chunkRows) {
                    m_first = std::move(m_first->next);
                    place = 0;
                }
                take(m_first->rows[place++]);
            }
            if (!m_finished.load() && m_ready.load() == taken)
                whileWaiting();
        }
    }

private:
    static constexpr size_t chunkRows = 512;
    // Rows are counted ready a few at a time.
    static constexpr size_t countEvery = 64;
    // The window looks again for rows for this long before it sleeps: waking a sleeping thread
    // takes tens of microseconds, about as long as the rows that come meanwhile take to make,
    // and the rows of a small catalogue come soon after the controls are made.
    static constexpr std::chrono::microseconds lookAgainFor{2000};

    struct Chunk
    {
        std::array<Row, chunkRows> rows;
        std::unique_ptr<Chunk> next; // set by the reading thread before a row in it is counted
    };

    void read(const QString& connectionString, const std::shared_ptr<ConnectionPool>& pool,
              const QString& statement)
    {
        try {
            // Made here rather than before the thread starts, which it would hold up.
            m_first = std::make_unique<Chunk>();
            Chunk* chunk = m_first.get();
            const PooledConnection connection(pool, connectionString);
            RowReader rows(*connection, statement);
            size_t count = 0;
            size_t place = 0;
            qint64 lastGroup = 0;
            while (rows.next()) {
                if (place == chunkRows) {
                    chunk->next = std::make_unique<Chunk>();
                    chunk = chunk->next.get();
                    place = 0;
                }
                Row& row = chunk->rows[place++];
                row.group = rows.integer(0);
                row.book = rows.integer(2);
                if (count == 0 || row.group != lastGroup)
                    row.groupText = rows.value(1).toString();
                row.title = rows.text(3); // a null title reads as a null text
                lastGroup = row.group;
                if (++count % countEvery == 0)
                    countReady(count);
            }
            countReady(count);
            finish({});
        } catch (...) {
            finish(std::current_exception());
        }
    }

    void countReady(size_t count)
    {
        m_ready.store(count);
        if (m_sleeping.load())
            wake();
    }

    void finish(std::exception_ptr failure)
    {
        m_failure = std::move(failure);
        m_finished.store(true);
        wake();
    }

    void wake()
    {
        // Taken and let go: the window is either not yet waiting, or waiting and woken.
        {
            const std::lock_guard lock(m_mutex);
        }
        m_woken.notify_one();
    }

    // The count of rows ready once it is beyond `taken`, or `taken` when every row is taken.
    size_t waitBeyond(size_t taken)
    {
        const auto lookUntil = std::chrono::steady_clock::now() + lookAgainFor;
        for (;;) {
            if (m_finished.load()) {
                if (m_failure)
                    std::rethrow_exception(m_failure);
                return m_ready.load();
            }
            if (const size_t ready = m_ready.load(); ready > taken)
                return ready;
            if (std::chrono::steady_clock::now() >= lookUntil)
                sleepBeyond(taken);
            else
                std::this_thread::yield();
        }
    }

    void sleepBeyond(size_t taken)
    {
        std::unique_lock lock(m_mutex);
        m_sleeping.store(true);
        m_woken.wait(lock, [&] { return m_finished.load() || m_ready.load() > taken; });
        m_sleeping.store(false);
    }

    // The chunk the window takes from, and those after it: set by the reading thread before a
    // row is counted, and the window's from then on.
    std::unique_ptr<Chunk> m_first;
    std::atomic<size_t> m_ready = 0;
    std::atomic<bool> m_finished = false;
    std::exception_ptr m_failure; // set before m_finished
    std::atomic<bool> m_sleeping = false;
    std::mutex m_mutex;
    std::condition_variable m_woken;
    // Last: the thread starts once the rest is made, and is joined before the rest goes.
    std::jthread m_reader;
};

BookTreeWindow::BookTreeWindow(const BookTreeKind& kind, QWidget* parent)
    : ChildWindow(kind.windowName, kind.caption, parent), m_kind(kind)
{
    const QString connectionString = CurrentCatalogue::instance().connectionString();
    RowFeed rows(connectionString, CurrentCatalogue::readConnectionsFor(connectionString), m_kind.treeQuery);
    createControls();
    layOutControls();
    loadTree(rows);
}

QLineEdit* BookTreeWindow::addField(const QString& name)
{
    auto* box = new QLineEdit(this);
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

    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { nodeClicked(current); });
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
void BookTreeWindow::loadTree(RowFeed& rows)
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
            [&](RowFeed::Row& row) {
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

QWidget* BookTreeWindow::field(const QString& name) const
{
    return findChild<QWidget*>(name);
}

void BookTreeWindow::setFieldText(const QString& name, const QString& text)
{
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
    const QString shown = m_txtBookID->text();
    if (shown.isEmpty()) {
        MsgBox::show(this, QStringLiteral("Please pick a book from the left hand pane first!"), MsgBox::Ok,
                     MsgBox::Exclamation, m_kind.editTitle);
        return;
    }
    HitList::showBook(this, shown.toLongLong(), m_kind.editTitle);
}
