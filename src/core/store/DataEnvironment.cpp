#include "DataEnvironment.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <unordered_map>

int RowSet::column(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant RowSet::value(int row, const QString& name) const
{
    const int index = column(name);
    return index < 0 ? QVariant() : rows[row].value(index);
}

const RowSet* RowSet::child(int row, const QString& name) const
{
    if (row < 0 || size_t(row) >= children.size())
        return nullptr;
    const auto it = children[row].constFind(name);
    return it == children[row].constEnd() ? nullptr : &it.value();
}

namespace {

const QString shapeDesign =
    QStringLiteral("PROVIDER=MSDataShape;DATA PROVIDER=MICROSOFT.JET.OLEDB.4.0;Mode=Share Deny None;Persist "
                   "Security Info=False;");
const QString plainDesign =
    QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Mode=Share Deny None;Persist Security Info=False;");

// Splits `rows` by the value of `key`, keeping the order of the rows within each part.
std::unordered_map<qlonglong, RowSet> partitionBy(const RowSet& rows, const QString& key)
{
    std::unordered_map<qlonglong, RowSet> parts;
    parts.reserve(rows.rows.size());
    const int index = rows.column(key);
    for (const auto& row : rows.rows) {
        RowSet& part = parts[row.value(index).toLongLong()];
        if (part.columns.isEmpty())
            part.columns = rows.columns;
        part.rows.push_back(row);
    }
    return parts;
}

RowSet emptyLike(const RowSet& rows)
{
    RowSet empty;
    empty.columns = rows.columns;
    return empty;
}

} // namespace

deTomekeep::deTomekeep()
{
    m_connectionStrings.insert(QStringLiteral("Tomekeep"), shapeDesign);
    m_connectionStrings.insert(QStringLiteral("Report1Conn"), shapeDesign);
    m_connectionStrings.insert(QStringLiteral("LabelConn"), plainDesign);
    m_connectionStrings.insert(QStringLiteral("LablesConn"), plainDesign);
    const auto add = [this](const char* name, const char* connection, const char* source) {
        m_commands[QLatin1String(name)] = Command{QLatin1String(connection), QLatin1String(source), nullptr};
    };
    add("cmdReport1", "Report1Conn", "select * from `qryReport01`");
    add("cmdReport2", "Report1Conn", "select * from `qryReport02`");
    add("cmdLabels", "LablesConn", "select * from `qryBookLabels`");
    add("cmdOneLabel", "LabelConn", "select * from `qryBookLabel01`");
}

deTomekeep::~deTomekeep()
{
    // Recordsets hold their connection: release them first.
    m_commands.clear();
    m_connections.clear();
}

QStringList deTomekeep::connectionNames()
{
    return {QStringLiteral("Tomekeep"), QStringLiteral("Report1Conn"), QStringLiteral("LabelConn"),
            QStringLiteral("LablesConn")};
}

void deTomekeep::setConnectionString(const QString& connection, const QString& connectionString)
{
    m_connectionStrings.insert(connection, connectionString);
    // A connection already open stays on its file until it is closed.
}

QString deTomekeep::connectionString(const QString& connection) const
{
    return m_connectionStrings.value(connection);
}

void deTomekeep::closeConnections()
{
    for (auto& [name, command] : m_commands)
        command.rows.reset();
    m_connections.clear();
}

bool deTomekeep::hasOpenConnection() const
{
    for (const auto& [name, connection] : m_connections) {
        if (connection->isOpen())
            return true;
    }
    return false;
}

Connection& deTomekeep::openConnection(const QString& name)
{
    auto& slot = m_connections[name];
    if (!slot || !slot->isOpen()) {
        slot = std::make_unique<Connection>(m_connectionStrings.value(name));
        slot->open();
    }
    return *slot;
}

Recordset& deTomekeep::command(const QString& name)
{
    const auto it = m_commands.find(name);
    if (it == m_commands.end())
        throw DbError(DbError::Operation,
                      QStringLiteral("The data environment has no command %1.").arg(name));
    Command& command = it->second;
    if (!command.rows) {
        auto rows = std::make_unique<Recordset>();
        rows->open(command.source, openConnection(command.connection));
        command.rows = std::move(rows);
    }
    return *command.rows;
}

void deTomekeep::setCommandSource(const QString& name, const QString& source)
{
    const auto it = m_commands.find(name);
    if (it == m_commands.end())
        throw DbError(DbError::Operation,
                      QStringLiteral("The data environment has no command %1.").arg(name));
    it->second.source = source;
    it->second.rows.reset();
    command(name);
}

RowSet deTomekeep::readRows(const QString& connection, const QString& statement)
{
    QSqlQuery query = openConnection(connection).select(statement);
    RowSet rows;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        rows.columns << record.fieldName(i);
    const int n = record.count();
    while (query.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = query.value(i);
        rows.rows.push_back(std::move(row));
    }
    return rows;
}

RowSet deTomekeep::bookDetails()
{
    const QString conn = QStringLiteral("Tomekeep");
    RowSet books =
        readRows(conn, QStringLiteral("SELECT BookCondition, BookDescription, BookID, BookPrice, "
                                      "BookWhenPublished, BookPublisherId FROM tblBook ORDER BY BookID"));
    const RowSet authors = readRows(
        conn,
        QStringLiteral("SELECT tblAuthor.AuthorFirstName, tblAuthor.AuthorSurname, tblBookAuthor.BookID "
                       "FROM tblBookAuthor, tblAuthor WHERE tblBookAuthor.AuthorID = tblAuthor.AuthorID"));
    const RowSet topics = readRows(
        conn,
        QStringLiteral("SELECT tblTopic.TopicDescription, tblBookTopic.BookID FROM tblTopic, tblBookTopic "
                       "WHERE tblTopic.TopicID = tblBookTopic.TopicID"));
    const RowSet publishers =
        readRows(conn, QStringLiteral("SELECT PublisherName, PublisherID FROM tblPublisher"));

    auto authorsByBook = partitionBy(authors, QStringLiteral("BookID"));
    auto topicsByBook = partitionBy(topics, QStringLiteral("BookID"));
    auto publisherById = partitionBy(publishers, QStringLiteral("PublisherID"));
    const int bookId = books.column(QStringLiteral("BookID"));
    const int publisherId = books.column(QStringLiteral("BookPublisherId"));
    // Each book's authors and topics are its own: they move into its row. A publisher's row
    // serves many books and is shared (the rows are implicitly shared, so copies are cheap).
    const auto takeOwn = [](std::unordered_map<qlonglong, RowSet>& parts, qlonglong key, const RowSet& like) {
        const auto it = parts.find(key);
        return it == parts.end() ? emptyLike(like) : std::move(it->second);
    };
    const auto shared = [](const std::unordered_map<qlonglong, RowSet>& parts, qlonglong key,
                           const RowSet& like) {
        const auto it = parts.find(key);
        return it == parts.end() ? emptyLike(like) : it->second;
    };
    books.children.reserve(books.rows.size());
    for (const auto& row : books.rows) {
        QHash<QString, RowSet> children;
        const qlonglong id = row[bookId].toLongLong();
        children.insert(QStringLiteral("AuthorDetails"), takeOwn(authorsByBook, id, authors));
        children.insert(QStringLiteral("TopicDetails"), takeOwn(topicsByBook, id, topics));
        children.insert(QStringLiteral("PublisherDetails"),
                        shared(publisherById, row[publisherId].toLongLong(), publishers));
        books.children.push_back(std::move(children));
    }
    return books;
}

RowSet deTomekeep::byTopicDescription()
{
    const QString conn = QStringLiteral("Report1Conn");
    const RowSet classified = readRows(conn, QStringLiteral("SELECT * FROM `qryTopicDescForRep3`"));
    const RowSet lines = readRows(conn, QStringLiteral("SELECT * FROM `qryReport03`"));
    auto linesByBook = partitionBy(lines, QStringLiteral("BookID"));

    RowSet groups;
    groups.columns = QStringList{QStringLiteral("TopicDescription")};
    const int description = classified.column(QStringLiteral("TopicDescription"));
    const int bookId = classified.column(QStringLiteral("BookID"));
    // Rows come ordered by description; equal descriptions (any letter case) form one group.
    for (const auto& row : classified.rows) {
        const QString text = row[description].toString();
        if (groups.rows.empty() || groups.rows.back()[0].toString().compare(text, Qt::CaseInsensitive) != 0) {
            groups.rows.push_back(QVector<QVariant>{row[description]});
            QHash<QString, RowSet> children;
            children.insert(QStringLiteral("cmdReport3"), emptyLike(classified));
            groups.children.push_back(std::move(children));
        }
        RowSet& books = groups.children.back()[QStringLiteral("cmdReport3")];
        books.rows.push_back(row);
        QHash<QString, RowSet> sub;
        const auto it = linesByBook.find(row[bookId].toLongLong());
        sub.insert(QStringLiteral("cmdReport3Sub"), it == linesByBook.end() ? emptyLike(lines) : it->second);
        books.children.push_back(std::move(sub));
    }
    return groups;
}
