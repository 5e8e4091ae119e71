// The two book trees hold exactly the nodes their statement gives: one node per group number
// in the order the rows first name it, its books beneath in row order, and every value of a
// node the same whichever way it is read, copied or changed.
#include "SearchTestSupport.h"

#include "search/BookTreeWindow.h"
#include "search/frmAuthorBook.h"
#include "search/frmTopicBook.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"

#include <QDataStream>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

using TestSupport::ModalAnswerer;

namespace {

// The key is text: "T5" for group 5, "T5B12" for book 12 beneath it. The tag is the book's number
// as a 64-bit integer, and a group has none.
constexpr int keyRole = Qt::UserRole;
constexpr int tagRole = Qt::UserRole + 1;

// What one node shows and holds.
struct Node
{
    QString text;
    QString key;
    // Stays invalid for a group in expectedNodes. A book's tag goes into its line in children
    // instead.
    QVariant tag;
    QStringList children; // "text|key|tag" of each book beneath a group
    bool operator==(const Node&) const = default;
};

// Joins a book's values into one string, such as "Emma|T5B12|12", so whole lists of books compare
// in one step. toString makes the number 12 and the text "12" look alike here; nodeValuesReadAlike
// checks the tag's real type.
QString bookLine(const QString& text, const QString& key, const QVariant& tag)
{
    return text + u'|' + key + u'|' + tag.toString();
}

// The tree as the statement's rows make it, read with the driver rather than the tree's reader.
QList<Node> expectedNodes(const TestSupport::TempCatalogue& file, const QString& statement)
{
    QList<Node> groups;
    // Gives a group's place in the list by its number. Rows naming groups 5, 2, 5 make the list
    // [5, 2], and the third row goes back beneath place 0. Looking groups up by number keeps two
    // groups of the same text apart.
    QHash<qint64, int> indexOf;
    auto connection = file.connect();
    QSqlQuery rows = connection->select(statement);
    while (rows.next()) {
        // The statement's columns are read by position: group number, group text, book number,
        // book title. A change of their order in a tree query breaks this reader.
        const qint64 group = rows.value(0).toLongLong();
        if (!indexOf.contains(group)) {
            indexOf.insert(group, int(groups.size()));
            // The text comes from the first row that names the group; the text in its later rows
            // is not looked at.
            groups.append({rows.value(1).toString(), QStringLiteral("T%1").arg(group), {}, {}});
        }
        const qint64 book = rows.value(2).toLongLong();
        groups[indexOf.value(group)].children << bookLine(
            rows.value(3).toString(), QStringLiteral("T%1B%2").arg(group).arg(book), QString::number(book));
    }
    return groups;
}

// Walks two levels only, so a node beneath a book would go unseen here; nodeValuesReadAlike checks
// that books have no children.
QList<Node> shownNodes(const QTreeWidget* tree)
{
    QList<Node> groups;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* group = tree->topLevelItem(i);
        Node node{group->text(0), group->data(0, keyRole).toString(), group->data(0, tagRole), {}};
        for (int j = 0; j < group->childCount(); ++j) {
            const QTreeWidgetItem* book = group->child(j);
            node.children << bookLine(book->text(0), book->data(0, keyRole).toString(),
                                      book->data(0, tagRole));
        }
        groups.append(node);
    }
    return groups;
}

// Every value of a node that a user of it can read, images as the pictures they show.
QMap<QString, QVariant> valuesOf(const QTreeWidgetItem& node)
{
    // QIcon has no equality, and an icon read back from a stream need not have the cacheKey of its
    // original. Rendering to QImage compares by pixels, so original and copy can still match.
    const QIcon image = node.icon(0);
    return {{QStringLiteral("text"), node.data(0, Qt::DisplayRole)},
            {QStringLiteral("edit"), node.data(0, Qt::EditRole)},
            {QStringLiteral("image"), image.pixmap(16).toImage()},
            {QStringLiteral("open image"), image.pixmap(16, QIcon::Selected).toImage()},
            {QStringLiteral("key"), node.data(0, keyRole)},
            {QStringLiteral("tag"), node.data(0, tagRole)},
            {QStringLiteral("tip"), node.data(0, Qt::ToolTipRole)},
            {QStringLiteral("second"), node.data(1, Qt::DisplayRole)},
            {QStringLiteral("columns"), node.columnCount()}};
}

// Streams the node's own values but not its children, so a group's bytes say nothing about its
// books.
QByteArray written(const QTreeWidgetItem& node)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << node;
    return bytes;
}

// Reads into an item that belongs to no tree, so everything valuesOf then finds came from the
// bytes.
QMap<QString, QVariant> valuesRead(const QByteArray& bytes)
{
    QTreeWidgetItem read;
    QDataStream in(bytes);
    in >> read;
    return valuesOf(read);
}

// The tests look at the tree straight after this call, so a change to the catalogue has to be made
// before it. Any name other than frmTopicBook gives the author window.
std::unique_ptr<BookTreeWindow> openTree(const QString& windowName)
{
    if (windowName == QStringLiteral("frmTopicBook"))
        return std::make_unique<frmTopicBook>();
    return std::make_unique<frmAuthorBook>();
}

// Takes the statement from the window's own kind, so the expected nodes follow the query as it
// stands. The tests check how its rows become nodes, not whether the query picks the right rows.
QString treeStatement(const QString& windowName)
{
    return windowName == QStringLiteral("frmTopicBook") ? frmTopicBook::kind().treeQuery
                                                        : frmAuthorBook::kind().treeQuery;
}

} // namespace

// Each test opens a window on a fresh small catalogue. Qt Test finds the slots by name and pairs a
// test with the function of the same name ending in _data, so the two must be renamed together.
class tst_booktrees final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }
    // Qt Test calls init and cleanup around each data row as well as each plain test, so books
    // added or a table dropped for one row do not reach the next.
    void init();
    void cleanup();

    void treeFollowsItsStatement_data();
    void treeFollowsItsStatement();
    void nodeValuesReadAlike_data();
    void nodeValuesReadAlike();
    void changedBookNodeKeepsItsOtherValues();
    void copiedNodesKeepTheirValues();
    void setValueKeepsTheOthers_data();
    void setValueKeepsTheOthers();
    void nodeReadFromAStreamHoldsWhatItRead();
    void failedReadShowsItsMessage_data();
    void failedReadShowsItsMessage();

private:
    // Changes to the small catalogue, each one of the cases a tree must group right.
    enum Twist
    {
        AsMade,
        TextsDifferingInCase,
        InterleavedSameText,
        EmptyAndRepeatedTitles,
        ManyBooksOneGroup,
        RowsBeyondAFewHundred,
    };
    void apply(Twist twist);
    // The table and column names are pasted into the statement, so pass literals only; the two
    // numbers are bound.
    void link(const char* table, const char* column, int book, int group);

    // Set from init to cleanup, and null outside a running test.
    std::unique_ptr<SmallCatalogue> m_catalogue;
};

void tst_booktrees::init()
{
    m_catalogue = std::make_unique<SmallCatalogue>();
    CurrentCatalogue::instance().setPath(m_catalogue->file.path());
}

void tst_booktrees::cleanup()
{
    // The path is cleared before the catalogue is let go, so that CurrentCatalogue does not go on
    // naming a file whose owner is gone.
    CurrentCatalogue::instance().setPath({});
    m_catalogue.reset();
}

void tst_booktrees::link(const char* table, const char* column, int book, int group)
{
    m_catalogue->file.exec(QStringLiteral("insert into %1 (BookID, %2) values (?, ?)")
                               .arg(QLatin1String(table), QLatin1String(column)),
                           {book, group});
}

// Changes both link tables in every twist but AsMade, so that one twist serves the topic window
// and the author window alike. It must run before the expected nodes are read and the window is
// opened.
void tst_booktrees::apply(Twist twist)
{
    TestSupport::TempCatalogue& file = m_catalogue->file;
    const auto topic = [&](int book, int group) { link("tblBookTopic", "TopicID", book, group); };
    const auto author = [&](int book, int group) { link("tblBookAuthor", "AuthorID", book, group); };
    switch (twist) {
    case AsMade:
        break;
    case TextsDifferingInCase: {
        // The two topics differ in case alone yet have their own numbers, so they must stay two
        // groups: "sea" with Emma and aardvark, "SEA" with Alpha History.
        const int lower = file.addTopic(QStringLiteral("sea"));
        const int upper = file.addTopic(QStringLiteral("SEA"));
        const int emma = m_catalogue->book.value(QStringLiteral("Emma"));
        topic(emma, lower);
        topic(m_catalogue->book.value(QStringLiteral("Alpha History")), upper);
        // A title in lower case, so that a tree sorting books by its own rule, and not by the
        // rows' order, could place it differently.
        topic(file.addBook(QStringLiteral("aardvark")), lower);
        const int jane = file.addAuthor(QStringLiteral("jane"), QStringLiteral("austen"));
        author(emma, jane);
        author(file.addBook(QStringLiteral("Zoo")), jane);
        break;
    }
    case InterleavedSameText: {
        // By title, "Bb Between" falls after "Aa First" and "Nn Between" after "Mm Middle". Where
        // rows of two groups alternate like this, a reader that only compares each row with the
        // one before would split a group into several nodes.
        for (const char* title : {"Aa First", "Mm Middle", "Zz Last"}) {
            const int book = file.addBook(QLatin1String(title));
            topic(book, m_catalogue->historyOne);
            author(book, m_catalogue->obrian);
        }
        const int otherPatrick = file.addAuthor(QStringLiteral("Patrick"), QStringLiteral("O'Brian"));
        author(file.addBook(QStringLiteral("Bb Between")), otherPatrick);
        topic(file.addBook(QStringLiteral("Nn Between")), m_catalogue->historyTwo);
        break;
    }
    case EmptyAndRepeatedTitles:
        // Titles repeat within one group, yet each book has its own number. Four separate nodes
        // must appear, told apart by key and tag alone.
        for (const char* title : {"", "Emma", "Emma", ""}) {
            const int book = file.addBook(QLatin1String(title));
            topic(book, m_catalogue->seaTopic);
            author(book, m_catalogue->austen);
        }
        break;
    case ManyBooksOneGroup:
        for (int i = 0; i < 300; ++i) {
            // Titles run down from "Volume 299" to "Volume 000" as the books are added, so title
            // order is the reverse of number order. The zero padding makes text order agree with
            // the count.
            const int book = file.addBook(QStringLiteral("Volume %1").arg(299 - i, 3, 10, QLatin1Char('0')));
            // Topics split the 300 books into 100 and 200, authors into 150 and 150.
            topic(book, i % 3 == 0 ? m_catalogue->historyOne : m_catalogue->historyTwo);
            author(book, i % 2 == 0 ? m_catalogue->obrian : m_catalogue->austen);
        }
        break;
    case RowsBeyondAFewHundred: {
        // The rows come from the reading thread in runs of some hundreds: groups and their books
        // go on across several, and the books of two pairs of groups sharing a text interleave
        // through all of them.
        const int groups = 7;
        QList<int> topics;
        QList<int> authors;
        for (int g = 0; g < groups; ++g) {
            // Seven groups share five texts: g = 5 gives "Run 0" again and g = 6 gives "Run 1"
            // again, which makes the two pairs. The authors' names repeat in the same way.
            topics << file.addTopic(QStringLiteral("Run %1").arg(g % 5));
            authors << file.addAuthor(QStringLiteral("First%1").arg(g % 5), QStringLiteral("Run"));
        }
        const auto connection = file.connect();
        // One transaction holds all 4500 inserts, three for each of 1500 books, instead of a
        // commit for each.
        connection->inTransaction([&] {
            for (int i = 0; i < 1500; ++i) {
                // Numbers 10000 to 11499 are given outright, so the two link rows can use them
                // without asking what number the new book got. Titles run the other way, from
                // "Part 1499" down to "Part 0000".
                const int book = 10000 + i;
                connection->execute(
                    QStringLiteral("insert into tblBook (BookID, BookDescription, BookPublisherId, "
                                   "BookCover, BookCondition, BookPrice, BookWhenPublished, "
                                   "BookPagesText) values (?, ?, 1, 'Soft Back', 'Good', 0, 0, 100)"),
                    {book, QStringLiteral("Part %1").arg(1499 - i, 4, 10, QLatin1Char('0'))});
                connection->execute(
                    QStringLiteral("insert into tblBookTopic (BookID, TopicID) values (?, ?)"),
                    {book, topics[i % groups]});
                // The author changes after every three books and the topic after every one: books
                // 0, 1 and 2 go to author 0 but to topics 0, 1 and 2. The two trees thus get
                // different patterns, and each group gets over 200 books.
                connection->execute(
                    QStringLiteral("insert into tblBookAuthor (BookID, AuthorID) values (?, ?)"),
                    {book, authors[(i / 3) % groups]});
            }
        });
        break;
    }
    }
}

void tst_booktrees::treeFollowsItsStatement_data()
{
    QTest::addColumn<QString>("windowName");
    // The twist travels as an int and is cast back in the test. Six twists for two windows make
    // twelve rows.
    QTest::addColumn<int>("twist");
    const QList<QPair<const char*, Twist>> twists{{"as made", AsMade},
                                                  {"texts differing in case", TextsDifferingInCase},
                                                  {"groups of one text interleaved", InterleavedSameText},
                                                  {"empty and repeated titles", EmptyAndRepeatedTitles},
                                                  {"many books in one group", ManyBooksOneGroup},
                                                  {"rows beyond a few hundred", RowsBeyondAFewHundred}};
    for (const char* windowName : {"frmTopicBook", "frmAuthorBook"}) {
        for (const auto& [name, twist] : twists)
            QTest::addRow("%s, %s", windowName, name) << QString::fromLatin1(windowName) << int(twist);
    }
}

void tst_booktrees::treeFollowsItsStatement()
{
    QFETCH(QString, windowName);
    QFETCH(int, twist);
    apply(Twist(twist));
    // Read from the changed file before the window opens, so both sides see the same rows.
    const QList<Node> expected = expectedNodes(m_catalogue->file, treeStatement(windowName));
    auto window = openTree(windowName);
    const QList<Node> shown = shownNodes(window->tree());
    // A failed QCOMPARE leaves the test, so equal sizes here keep the indexing below in range.
    QCOMPARE(shown.size(), expected.size());
    for (int i = 0; i < shown.size(); ++i) {
        QCOMPARE(shown[i].text, expected[i].text);
        QCOMPARE(shown[i].key, expected[i].key);
        // A group's tag has to be invalid, not merely empty text, which a comparison through
        // toString would let pass.
        QVERIFY(!shown[i].tag.isValid());
        QCOMPARE(shown[i].children, expected[i].children);
    }
    // Counts rows, not different books: groups of 3 and 2 books that share one book give "Total: 5
    // entries." though there are only 4 books.
    int links = 0;
    for (const Node& group : expected)
        links += int(group.children.size());
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("Panel1"))->text(),
             QStringLiteral("Total: %1 entries.").arg(links));
}

void tst_booktrees::nodeValuesReadAlike_data()
{
    QTest::addColumn<QString>("windowName");
    QTest::newRow("topics") << "frmTopicBook";
    QTest::newRow("authors") << "frmAuthorBook";
}

// The node, the model behind the tree and the node's own accessors agree on every value; all
// books share one image (with its open book while selected), all groups another.
void tst_booktrees::nodeValuesReadAlike()
{
    QFETCH(QString, windowName);
    auto window = openTree(windowName);
    QTreeWidget* tree = window->tree();
    QAbstractItemModel* model = tree->model();
    // The first group and its first book set the images the others are held against, so the
    // catalogue must give at least one group with a book.
    const QIcon groupImage = tree->topLevelItem(0)->icon(0);
    const QIcon bookImage = tree->topLevelItem(0)->child(0)->icon(0);
    QVERIFY(!groupImage.isNull());
    QVERIFY(!bookImage.isNull());
    QVERIFY(groupImage.cacheKey() != bookImage.cacheKey());
    QVERIFY(bookImage.pixmap(16, QIcon::Selected).toImage() != bookImage.pixmap(16).toImage());
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = tree->topLevelItem(i);
        QCOMPARE(group->type(), int(QTreeWidgetItem::Type));
        QCOMPARE(group->columnCount(), 1);
        // An equal cacheKey means the same shared icon, which is stricter than an equal picture.
        QCOMPARE(group->icon(0).cacheKey(), groupImage.cacheKey());
        // The model's whole copy of a group's values, as a drag would carry them.
        const QMap<int, QVariant> held = model->itemData(tree->indexFromItem(group));
        QCOMPARE(held.value(Qt::DisplayRole), group->data(0, Qt::DisplayRole));
        // The key sits in a user role, so the copy must hold more than the predefined roles.
        QCOMPARE(held.value(keyRole), group->data(0, keyRole));
        QCOMPARE(qvariant_cast<QIcon>(held.value(Qt::DecorationRole)).cacheKey(), groupImage.cacheKey());
        for (int j = 0; j < group->childCount(); ++j) {
            QTreeWidgetItem* book = group->child(j);
            const QModelIndex index = tree->indexFromItem(book);
            QCOMPARE(book->type(), int(QTreeWidgetItem::Type));
            QCOMPARE(book->columnCount(), 1);
            QCOMPARE(book->parent(), group);
            QCOMPARE(book->treeWidget(), tree);
            QCOMPARE(book->icon(0).cacheKey(), bookImage.cacheKey());
            // The types matter here because bookLine compares text only, where a tag of the wrong
            // type would pass.
            QCOMPARE(book->data(0, keyRole).typeId(), int(QMetaType::QString));
            QCOMPARE(book->data(0, tagRole).typeId(), int(QMetaType::LongLong));
            // A column or role the node does not hold must answer with an invalid value, not with
            // one of the values it does hold.
            QCOMPARE(book->data(1, keyRole), QVariant());
            QCOMPARE(book->data(0, Qt::UserRole + 2), QVariant());
            QCOMPARE(book->childCount(), 0);
            for (const int role : {int(Qt::DisplayRole), keyRole, tagRole})
                QCOMPARE(model->data(index, role), book->data(0, role));
            // Icons are taken out of their variants and compared by cacheKey, as QIcon has no
            // equality of its own.
            QCOMPARE(qvariant_cast<QIcon>(model->data(index, Qt::DecorationRole)).cacheKey(),
                     bookImage.cacheKey());
            QCOMPARE(tree->itemFromIndex(index), book);
        }
    }
}

// A value set on a book node is kept and told of once; the node's other values stay. Setting a
// value it already holds tells no one.
void tst_booktrees::changedBookNodeKeepsItsOtherValues()
{
    auto window = openTree(QStringLiteral("frmTopicBook"));
    QTreeWidget* tree = window->tree();
    QTreeWidgetItem* book = tree->topLevelItem(0)->child(0);
    const QString key = book->data(0, keyRole).toString();
    const QVariant tag = book->data(0, tagRole);
    const qint64 image = book->icon(0).cacheKey();
    // Made after the window has filled its tree, so only the changes below are counted. The count
    // runs on through the test: 0, 1, 2, 3.
    QSignalSpy changed(tree, &QTreeWidget::itemChanged);

    book->setData(0, keyRole, key);
    QCOMPARE(changed.count(), 0);

    book->setData(0, keyRole, QStringLiteral("changed"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(book->data(0, keyRole).toString(), QStringLiteral("changed"));
    QCOMPARE(book->data(0, tagRole), tag);
    QCOMPARE(book->icon(0).cacheKey(), image);

    // An empty icon is a value like any other: once set, it must stay and not give way to the
    // image books share.
    book->setIcon(0, QIcon());
    QCOMPARE(changed.count(), 2);
    QVERIFY(book->icon(0).isNull());
    QCOMPARE(book->data(0, tagRole), tag);

    // Starts afresh on a book not yet touched, in the second group, so that the first change to a
    // node is also tried through setText. Its image must still be the shared one although the
    // first book has lost its own.
    QTreeWidgetItem* other = tree->topLevelItem(1)->child(0);
    other->setText(0, QStringLiteral("Retitled"));
    QCOMPARE(changed.count(), 3);
    QCOMPARE(other->text(0), QStringLiteral("Retitled"));
    QVERIFY(other->data(0, keyRole).toString().startsWith(u'T'));
    QCOMPARE(other->icon(0).cacheKey(), image);
}

// Copies (a cloned group with its books, a book written to a stream and read back) are plain
// nodes with every value of the original.
void tst_booktrees::copiedNodesKeepTheirValues()
{
    auto window = openTree(QStringLiteral("frmAuthorBook"));
    QTreeWidgetItem* group = window->tree()->topLevelItem(0);
    // The second book, child(1), is written to the stream below.
    QVERIFY(group->childCount() >= 2);
    // A clone belongs to no tree or parent, so the pointer owns it and deletes its books with it.
    const std::unique_ptr<QTreeWidgetItem> copy(group->clone());
    QCOMPARE(copy->text(0), group->text(0));
    QCOMPARE(copy->data(0, keyRole), group->data(0, keyRole));
    QCOMPARE(copy->childCount(), group->childCount());
    for (int j = 0; j < group->childCount(); ++j) {
        for (const int role : {int(Qt::DisplayRole), keyRole, tagRole})
            QCOMPARE(copy->child(j)->data(0, role), group->child(j)->data(0, role));
        QCOMPARE(copy->child(j)->icon(0).cacheKey(), group->child(j)->icon(0).cacheKey());
    }

    QByteArray bytes;
    {
        // The block ends the writing stream before the bytes are read.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << *group->child(1);
    }
    QTreeWidgetItem read;
    QDataStream in(bytes);
    in >> read;
    for (const int role : {int(Qt::DisplayRole), keyRole, tagRole})
        QCOMPARE(read.data(0, role), group->child(1)->data(0, role));
    // Only the presence of an image is checked: the icon is rebuilt from the bytes, so its
    // cacheKey is no measure.
    QVERIFY(!read.icon(0).isNull());
}

void tst_booktrees::setValueKeepsTheOthers_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    // The names are keys of the map valuesOf returns; a name missing from the list means that
    // value must stay as it was.
    QTest::addColumn<QStringList>("changes"); // what the node shows that the value changes
    const QIcon other(QStringLiteral(":/icons/Topicb.png"));
    for (const bool group : {true, false}) {
        const char* node = group ? "group" : "book";
        // Display and edit text are one value in a tree item, so setting either role must change
        // both.
        QTest::addRow("%s text", node) << group << 0 << int(Qt::DisplayRole)
                                       << QVariant(QStringLiteral("Renamed")) << QStringList{"text", "edit"};
        QTest::addRow("%s edit", node) << group << 0 << int(Qt::EditRole)
                                       << QVariant(QStringLiteral("Edited")) << QStringList{"text", "edit"};
        QTest::addRow("%s image", node)
            << group << 0 << int(Qt::DecorationRole) << QVariant(other) << QStringList{"image", "open image"};
        QTest::addRow("%s key", node)
            << group << 0 << keyRole << QVariant(QStringLiteral("changed")) << QStringList{"key"};
        QTest::addRow("%s tag", node) << group << 0 << tagRole << QVariant(qint64(42)) << QStringList{"tag"};
        QTest::addRow("%s tip", node)
            << group << 0 << int(Qt::ToolTipRole) << QVariant(QStringLiteral("tip")) << QStringList{"tip"};
        // Setting text in column 1 takes the column count from 1 to 2, so two values change.
        QTest::addRow("%s second column", node)
            << group << 1 << int(Qt::DisplayRole) << QVariant(QStringLiteral("second"))
            << QStringList{"second", "columns"};
    }
}

// Whatever value is set on a node of either kind, it alone changes, it is told of once, and a
// clone or a written copy holds every value the node then shows; setting it again tells no one.
void tst_booktrees::setValueKeepsTheOthers()
{
    QFETCH(bool, group);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, value);
    QFETCH(QStringList, changes);
    auto window = openTree(QStringLiteral("frmAuthorBook"));
    QTreeWidget* tree = window->tree();
    QTreeWidgetItem* node = group ? tree->topLevelItem(0) : tree->topLevelItem(0)->child(0);
    // Taken before the change; only the entries named in changes are replaced below, so any other
    // value that moves fails the comparison.
    QMap<QString, QVariant> expected = valuesOf(*node);
    QSignalSpy changed(tree, &QTreeWidget::itemChanged);

    node->setData(column, role, value);
    QCOMPARE(changed.count(), 1);
    // A plain item given the same value supplies the expected result, so the tree's nodes are held
    // to how Qt's own item behaves.
    QTreeWidgetItem plain;
    plain.setData(column, role, value);
    for (const QString& shown : changes)
        expected[shown] = valuesOf(plain).value(shown);
    QCOMPARE(valuesOf(*node), expected);

    // Images are left out: QIcon has no equality, so an item cannot tell that the same image is
    // being set again.
    if (role != Qt::DecorationRole) {
        node->setData(column, role, value);
        QCOMPARE(changed.count(), 1);
    }
    const std::unique_ptr<QTreeWidgetItem> copy(node->clone());
    QCOMPARE(valuesOf(*copy), expected);
    QCOMPARE(copy->childCount(), node->childCount());
    QCOMPARE(valuesRead(written(*node)), expected);
    // Equal bytes mean the clone also stores its values as the original does, beyond the roles
    // valuesOf looks at.
    QCOMPARE(written(*copy), written(*node));
}

// A node of the tree that reads a written node holds what it read, not what it was made with.
void tst_booktrees::nodeReadFromAStreamHoldsWhatItRead()
{
    auto window = openTree(QStringLiteral("frmTopicBook"));
    QTreeWidget* tree = window->tree();
    // Has no image, tip or second column, so a node that fell back on the values it was made with
    // would show it, above all by the shared image.
    QTreeWidgetItem plain;
    plain.setText(0, QStringLiteral("Plain"));
    plain.setData(0, keyRole, QStringLiteral("T9B9"));
    plain.setData(0, tagRole, qint64(9));
    const QByteArray bytes = written(plain);
    // Both kinds of node are tried: the group gains a tag it never had, and the book gives up its
    // own. The stream is made anew for each, since reading uses it up.
    for (QTreeWidgetItem* node : {tree->topLevelItem(0), tree->topLevelItem(0)->child(0)}) {
        QDataStream in(bytes);
        in >> *node;
        QCOMPARE(valuesOf(*node), valuesOf(plain));
    }
}

void tst_booktrees::failedReadShowsItsMessage_data()
{
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("title");
    QTest::newRow("topics") << "frmTopicBook"
                            << "tblBookTopic"
                            << "Topic/Book form";
    QTest::newRow("authors") << "frmAuthorBook"
                             << "tblBookAuthor"
                             << "Author/Book form";
}

// A read that fails shows the store's message once, leaves the tree empty and Edit Book off.
void tst_booktrees::failedReadShowsItsMessage()
{
    QFETCH(QString, windowName);
    QFETCH(QString, table);
    QFETCH(QString, title);
    // The link table goes before the window opens, so the tree's statement fails on its first
    // read.
    m_catalogue->file.exec(QStringLiteral("drop table %1").arg(table));
    // Must be in place before openTree, since the message comes up while the window is being
    // opened and would otherwise wait for an answer.
    ModalAnswerer answerer(1);
    auto window = openTree(windowName);
    QCOMPARE(answerer.count(), 1);
    QVERIFY(answerer.text().contains(table, Qt::CaseInsensitive));
    QCOMPARE(answerer.titles(), QStringList{title});
    QCOMPARE(window->tree()->topLevelItemCount(), 0);
    QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("cmdEdit"))->isEnabled());
    // The total stays blank after a failure; "Total: 0 entries." would pass for a read that found
    // nothing.
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("Panel1"))->text(), QString());
}

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after it, as
// the last line does.
QTEST_MAIN(tst_booktrees)
#include "tst_booktrees.moc"
