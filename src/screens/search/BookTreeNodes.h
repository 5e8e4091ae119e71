#pragma once

#include <QIcon>
#include <QSignalBlocker>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

// The nodes of a book tree: groups (topics or authors) and the books beneath them.
namespace BookTree {

constexpr int keyRole = Qt::UserRole;
constexpr int tagRole = Qt::UserRole + 1;

QIcon treeImage(const QString& key);
// A book shows its open image while it is selected.
QIcon bookImage();
// A node's key is "T<group>" or "T<group>B<book>".
QString groupKey(qint64 group);
QString bookKey(qint64 group, qint64 book);
bool isText(int role);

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

} // namespace BookTree
