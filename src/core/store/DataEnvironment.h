#pragma once

#include "Connection.h"
#include "Recordset.h"

#include <QHash>
#include <QStringList>
#include <QVector>

#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

class ConnectionPool;
class PooledConnection;
class RowStream;
struct RowSet;

// The named child row sets of one row. A child set may be shared by many rows: a publisher's
// row serves all its books, a book's report lines every topic it is classified under.
class ChildSets final
{
public:
    ChildSets() = default;
    ChildSets(std::initializer_list<std::pair<QString, RowSet>> sets);

    void add(const QString& name, std::shared_ptr<const RowSet> rows);
    // The child set of that name, null if none.
    const RowSet* find(const QString& name) const;
    bool isEmpty() const { return m_sets.empty(); }

private:
    std::vector<std::pair<QString, std::shared_ptr<const RowSet>>> m_sets;
};

// Rows of one level of a hierarchical command: the columns, the rows, and for every row
// its child row sets by name (a child row set holds only that parent's rows).
struct RowSet
{
    QStringList columns;
    std::vector<QVector<QVariant>> rows;
    std::vector<ChildSets> children; // empty, or one entry per row

    int column(const QString& name) const;
    QVariant value(int row, const QString& name) const;
    const RowSet* child(int row, const QString& name) const;
};

// The report data environment: named connections and named commands over the open
// catalogue. Connections start with their design-time strings; the program points them at
// the catalogue before a report runs. Commands run on first use.
class deTomekeep final
{
public:
    deTomekeep();
    ~deTomekeep();
    deTomekeep(const deTomekeep&) = delete;
    deTomekeep& operator=(const deTomekeep&) = delete;

    // Tomekeep, Report1Conn, LabelConn, LablesConn, in that order.
    static QStringList connectionNames();
    void setConnectionString(const QString& connection, const QString& connectionString);
    QString connectionString(const QString& connection) const;
    // Open connections are closed (compaction needs the file free).
    void closeConnections();
    bool hasOpenConnection() const;

    // Flat commands: cmdReport1, cmdReport2 (Report1Conn), cmdLabels (LablesConn),
    // cmdOneLabel (LabelConn). The recordset is opened on first use; throws DbError.
    Recordset& command(const QString& name);
    // A flat command's rows read whole into a row set, straight from its statement on its
    // connection, as a stream reads them: no recordset is opened for rows that are only
    // printed. Throws DbError.
    RowSet commandRows(const QString& name);
    // Replaces a flat command's source and opens its rows again (the single label).
    void setCommandSource(const QString& name, const QString& source);
    // The named connection, opened on first use and kept; throws DbError.
    Connection& openConnection(const QString& name);

    // Hierarchical commands, read with one query per row set and joined in memory.
    // BookDetails: books by BookID, each with AuthorDetails, TopicDetails, PublisherDetails.
    RowSet bookDetails();
    // ByTopicDescription: one row per topic description, child cmdReport3 (the topic's
    // classified books), each with child cmdReport3Sub (that book's report lines).
    RowSet byTopicDescription();

    // The same rows read on a thread and a connection of their own, handed over as they
    // come (cmdReport1, cmdReport2, ByTopicDescription). Throws DbError for an unknown command.
    std::unique_ptr<RowStream> streamCommand(const QString& name) const;
    // The books' report lines are read ahead, all of them at once (for a window that shows the
    // report whole), or book by book (for an export that holds only the topic under way).
    enum class TopicLines
    {
        ReadAhead,
        BookByBook
    };
    std::unique_ptr<RowStream> streamByTopicDescription(TopicLines lines = TopicLines::ReadAhead) const;

private:
    struct Command
    {
        QString connection;
        QString source;
        std::unique_ptr<Recordset> rows;
    };
    // Throws DbError for an unknown command.
    const Command& commandNamed(const QString& name) const;
    Command& commandNamed(const QString& name);
    RowSet readRows(const QString& connection, const QString& statement);

    QHash<QString, QString> m_connectionStrings;
    std::map<QString, std::unique_ptr<PooledConnection>> m_connections;
    std::map<QString, Command> m_commands;
};
