/*
 * Reads the catalogue's report data, either whole into row sets held in memory or through streams
 * that read on a thread of their own. Flat commands run their stored statement as it is; the two
 * hierarchical listings join separately read sets by key, so a parent row points at child sets
 * that other parents may share. bookDetails joins once its reads have ended, while readTopics
 * groups books as they come and passes finished groups to a sink, which serves both the in-memory
 * result and the stream. Connections are made on first use from the stored strings, so a string
 * must be set before the first read that needs it.
 */
#include "DataEnvironment.h"

#include "ConnectionPool.h"
#include "CurrentCatalogue.h"
#include "ListingStatements.h"
#include "RowReader.h"
#include "RowStream.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <future>
#include <optional>
#include <unordered_map>
#include <utility>

int RowSet::column(const QString& name) const
{
    // Column names match in any letter case; if two differ only in case, the first one wins.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// An unknown column gives a null QVariant, the same as a null field. The row is not checked, so it
// must lie within rows.
QVariant RowSet::value(int row, const QString& name) const
{
    const int index = column(name);
    return index < 0 ? QVariant() : rows[row].value(index);
}

const RowSet* RowSet::child(int row, const QString& name) const
{
    // Flat row sets leave children empty, so this range check also answers null for every row of
    // theirs.
    if (row < 0 || size_t(row) >= children.size())
        return nullptr;
    return children[size_t(row)].find(name);
}

ChildSets::ChildSets(std::initializer_list<std::pair<QString, RowSet>> sets)
{
    // The elements of an initializer list are const, so each row set is copied here; add shares an
    // existing one instead.
    m_sets.reserve(sets.size());
    for (const auto& [name, rows] : sets)
        m_sets.emplace_back(name, std::make_shared<const RowSet>(rows));
}

void ChildSets::add(const QString& name, std::shared_ptr<const RowSet> rows)
{
    // Names are not checked for duplicates: a second set under the same name is kept, but find
    // goes on returning the first.
    m_sets.emplace_back(name, std::move(rows));
}

const RowSet* ChildSets::find(const QString& name) const
{
    // Unlike column names, child names must match in letter case too. The pointer stays owned by
    // the shared set, so it holds only while some owner of that set lives.
    for (const auto& [setName, rows] : m_sets) {
        if (setName == name)
            return rows.get();
    }
    return nullptr;
}

namespace {

const QString shapeDesign =
    QStringLiteral("PROVIDER=MSDataShape;DATA PROVIDER=MICROSOFT.JET.OLEDB.4.0;Mode=Share Deny None;Persist "
                   "Security Info=False;");
const QString plainDesign =
    QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Mode=Share Deny None;Persist Security Info=False;");

// The rows of one row set split by the value of a key column, each part keeping the order of
// its rows. The parts live in one block; a part handed out shares that block (no copy).
class Parts final
{
public:
    // Splits in two passes: the first numbers the keys in order of appearance and counts their
    // rows, the second moves the rows. With keys 7, 9, 7 the parts are 7 -> 0 and 9 -> 1, the
    // sizes 2 and 1, and the rows go to parts 0, 1, 0. The source rows are used up, and child sets
    // of the source are not carried over.
    Parts(RowSet&& rows, const QString& key)
        : m_none(std::make_shared<const RowSet>(RowSet{rows.columns, {}, {}}))
    {
        // The key column must be among the columns, as the index is used below without a check for
        // -1.
        const int index = rows.column(key);
        std::vector<int> partOfRow(rows.rows.size());
        std::vector<int> sizes;
        m_partOf.reserve(rows.rows.size());
        for (size_t r = 0; r < rows.rows.size(); ++r) {
            // A key seen for the first time takes the next free number, which equals the size of
            // sizes before the push below. A null key converts to 0 and so shares the part of a
            // real key 0.
            const auto [it, added] =
                m_partOf.try_emplace(rows.rows[r][index].toLongLong(), int(sizes.size()));
            if (added)
                sizes.push_back(0);
            ++sizes[size_t(it->second)];
            partOfRow[r] = it->second;
        }
        // The block gets its final length here and never grows, so pointers to its elements stay
        // valid for the parts handed out.
        m_block = std::make_shared<std::vector<RowSet>>(sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i) {
            (*m_block)[i].columns = rows.columns;
            (*m_block)[i].rows.reserve(size_t(sizes[i]));
        }
        for (size_t r = 0; r < rows.rows.size(); ++r)
            (*m_block)[size_t(partOfRow[r])].rows.push_back(std::move(rows.rows[r]));
    }

    // The part of a key value; an empty row set (with the columns) when no row has it.
    std::shared_ptr<const RowSet> of(qlonglong key) const
    {
        const auto it = m_partOf.find(key);
        if (it == m_partOf.end())
            return m_none;
        // The pointer aims at one part but owns the whole block: a part remains valid after this
        // object is gone, and a single part still held keeps all the others in memory.
        return std::shared_ptr<const RowSet>(m_block, &(*m_block)[size_t(it->second)]);
    }

private:
    // One empty set serves all keys without rows, so callers get the column names and need no null
    // check.
    std::shared_ptr<const RowSet> m_none;
    std::shared_ptr<std::vector<RowSet>> m_block;
    std::unordered_map<qlonglong, int> m_partOf;
};

DbError unknownCommand(const QString& name)
{
    return DbError(DbError::Operation, QStringLiteral("The data environment has no command %1.").arg(name));
}

} // namespace

deTomekeep::deTomekeep()
{
    m_connectionStrings.insert(QStringLiteral("Tomekeep"), shapeDesign);
    m_connectionStrings.insert(QStringLiteral("Report1Conn"), shapeDesign);
    m_connectionStrings.insert(QStringLiteral("LabelConn"), plainDesign);
    m_connectionStrings.insert(QStringLiteral("LablesConn"), plainDesign);
    // Only the text is stored; the null recordset marks a command that has not been run yet.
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
    // The recordsets go before the connections they read from. References given out by command or
    // openConnection end here; the sources and connection strings stay, so the next use opens
    // everything again.
    for (auto& [name, command] : m_commands)
        command.rows.reset();
    m_connections.clear();
}

bool deTomekeep::hasOpenConnection() const
{
    for (const auto& [name, connection] : m_connections) {
        if ((*connection)->isOpen())
            return true;
    }
    return false;
}

Connection& deTomekeep::openConnection(const QString& name)
{
    // A kept connection is reused only while it is open; one closed in the meantime is replaced,
    // using the string as it stands now. The pool is looked up here as well, which ties this call
    // to the application's thread.
    auto& slot = m_connections[name];
    if (!slot || !(*slot)->isOpen()) {
        // The old holder is destroyed before its successor is made, so the two never exist side by
        // side.
        slot.reset();
        const QString connectionString = m_connectionStrings.value(name);
        slot = std::make_unique<PooledConnection>(CurrentCatalogue::readConnectionsFor(connectionString),
                                                  connectionString);
        (*slot)->useLargeCache();
    }
    return **slot;
}

const deTomekeep::Command& deTomekeep::commandNamed(const QString& name) const
{
    const auto it = m_commands.find(name);
    if (it == m_commands.end())
        throw unknownCommand(name);
    return it->second;
}

deTomekeep::Command& deTomekeep::commandNamed(const QString& name)
{
    // Casting const away is sound because this object is not const here and the command lives in
    // its own map.
    return const_cast<Command&>(std::as_const(*this).commandNamed(name));
}

Recordset& deTomekeep::command(const QString& name)
{
    Command& command = commandNamed(name);
    if (!command.rows) {
        // The recordset is stored only after it has opened: if opening throws, rows stays null and
        // the next call tries again.
        auto rows = std::make_unique<Recordset>();
        rows->open(command.source, openConnection(command.connection));
        command.rows = std::move(rows);
    }
    return *command.rows;
}

void deTomekeep::setCommandSource(const QString& name, const QString& source)
{
    // An unknown name throws before anything has changed. The new source must be in place before
    // the last line reopens the rows, and it stays even if that fails. A Recordset reference
    // obtained earlier is no longer valid after the reset.
    Command& command = commandNamed(name);
    command.source = source;
    command.rows.reset();
    this->command(name);
}

namespace {

RowSet readAll(const Connection& connection, const QString& statement)
{
    RowReader reader(connection, statement);
    RowSet rows;
    // Taken before the first row, so an empty result still has its column names.
    rows.columns = reader.columnNames();
    const int n = reader.columnCount();
    while (reader.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = reader.sharedValue(i);
        rows.rows.push_back(std::move(row));
    }
    return rows;
}

// Reads the rows of `statement` split by `key`, on a connection of its own in another thread,
// while this thread reads on: the reads of one hierarchical command go side by side.
std::future<Parts> readPartsAside(const QString& connectionString, std::shared_ptr<ConnectionPool> pool,
                                  const QString& statement, const QString& key)
{
    // Everything is captured by value, since the caller's strings may be gone while the thread
    // runs. A DbError thrown in here comes out of the future's get(); a future dropped without
    // get() waits in its destructor for the thread to end.
    return std::async(std::launch::async, [connectionString, pool = std::move(pool), statement, key] {
        const PooledConnection connection(pool, connectionString);
        return Parts(readAll(*connection, statement), key);
    });
}

} // namespace

RowSet deTomekeep::readRows(const QString& connection, const QString& statement)
{
    return readAll(openConnection(connection), statement);
}

RowSet deTomekeep::commandRows(const QString& name)
{
    // Each call runs the statement again and leaves the command's recordset, if there is one, as
    // it was.
    const Command& command = commandNamed(name);
    return readRows(command.connection, command.source);
}

RowSet deTomekeep::bookDetails()
{
    static const QString authorDetails = QStringLiteral("AuthorDetails");
    static const QString topicDetails = QStringLiteral("TopicDetails");
    static const QString publisherDetails = QStringLiteral("PublisherDetails");
    const QString conn = QStringLiteral("Tomekeep");
    Connection& connection = openConnection(conn);
    // Fetched here and passed on, because the pool may be asked for only on the application's
    // thread, not in the reading threads.
    const std::shared_ptr<ConnectionPool> pool =
        CurrentCatalogue::readConnectionsFor(connection.connectionString());
    // Authors and topics are started first so that they overlap with the books and publishers,
    // which follow one another on this thread's connection.
    std::future<Parts> authors = readPartsAside(connection.connectionString(), pool,
                                                ListingStatements::authors, QStringLiteral("BookID"));
    std::future<Parts> topics = readPartsAside(connection.connectionString(), pool, ListingStatements::topics,
                                               QStringLiteral("BookID"));
    RowSet books = readAll(connection, ListingStatements::books);
    const Parts publisherById(readAll(connection, ListingStatements::publishers),
                              QStringLiteral("PublisherID"));
    // Waits for the thread to end and rethrows what it threw, so a failed read of either set fails
    // the whole call.
    const Parts authorsByBook = authors.get();
    const Parts topicsByBook = topics.get();

    const int bookId = books.column(QStringLiteral("BookID"));
    const int publisherId = books.column(QStringLiteral("BookPublisherId"));
    books.children.reserve(books.rows.size());
    for (const auto& row : books.rows) {
        const qlonglong id = row[bookId].toLongLong();
        // One entry is added for each book in row order, which keeps children[i] belonging to
        // rows[i]. A book with no authors gets an empty AuthorDetails set rather than none.
        ChildSets& children = books.children.emplace_back();
        children.add(authorDetails, authorsByBook.of(id));
        children.add(topicDetails, topicsByBook.of(id));
        children.add(publisherDetails, publisherById.of(row[publisherId].toLongLong()));
    }
    return books;
}

namespace {

int indexOf(const QStringList& columns, const QString& name)
{
    // Borrows the lookup rule of RowSet, so the name matches in any letter case and a missing
    // column gives -1.
    return RowSet{columns, {}, {}}.column(name);
}

// Gathers the classified books, ordered by description, into one row per description
// (equal descriptions in any letter case form one group), with the group's books as its
// child cmdReport3 and each book's report lines as that book's child cmdReport3Sub. A group
// is handed on whole, once the next has begun or the books have ended.
class TopicGroups final
{
public:
    TopicGroups(QStringList columns, RowStream::Sink& sink)
        : m_columns(std::move(columns)), m_sink(sink),
          m_description(indexOf(m_columns, QStringLiteral("TopicDescription")))
    {
        // Sent before any row, so the sink knows the columns even when there are no classified
        // books.
        m_sink.setColumns(QStringList{QStringLiteral("TopicDescription")});
    }

    // False once the sink wants no more.
    bool add(QVector<QVariant> row, std::shared_ptr<const RowSet> lines)
    {
        static const QString linesName = QStringLiteral("cmdReport3Sub");
        const QString text = row[m_description].toString();
        // Compared with the group under way only, so equal descriptions must arrive next to each
        // other. "Maps", "maps", "Music" gives two groups, the first headed "Maps" as its first
        // book spells it; a later "Maps" would open a third.
        if (!m_group || m_groupText.compare(text, Qt::CaseInsensitive) != 0) {
            if (!handOn())
                return false;
            m_heading = QVector<QVariant>{row[m_description]};
            m_group = std::make_shared<RowSet>();
            m_group->columns = m_columns;
            m_groupText = text;
        }
        // The lines and the row are appended together, so the book and its child set share one
        // index within the group.
        m_group->children.emplace_back().add(linesName, std::move(lines));
        m_group->rows.push_back(std::move(row));
        return true;
    }

    // Must follow the last book, since no later description comes to push the final group out.
    // Without a group under way it hands on nothing and returns true.
    bool finish() { return handOn(); }
    int handedOn() const { return m_handedOn; }

private:
    bool handOn()
    {
        static const QString booksName = QStringLiteral("cmdReport3");
        if (!m_group)
            return true;
        ChildSets children;
        children.add(booksName, std::move(m_group));
        // A null m_group means that no group is under way, which add and a repeated finish rely
        // on.
        m_group.reset();
        // Counted before the sink answers, so a group that the sink declines is included.
        ++m_handedOn;
        return m_sink.add(std::move(m_heading), std::move(children));
    }

    const QStringList m_columns;
    RowStream::Sink& m_sink;
    const int m_description;
    std::shared_ptr<RowSet> m_group;
    QVector<QVariant> m_heading;
    QString m_groupText;
    int m_handedOn = 0;
};

// A book's report lines read one book at a time, while the lines of all books are read aside.
class BookLines final
{
public:
    // The 0 just fills the parameter until of() puts in a real book id.
    explicit BookLines(const Connection& connection)
        : m_reader(connection, QStringLiteral("SELECT * FROM `qryReport03` WHERE BookID = ?"), {0})
    {}

    std::shared_ptr<const RowSet> of(qlonglong bookId)
    {
        // Runs the same statement again for another book. Each call builds a new set, so a book
        // listed under two topics is read twice here, whereas Parts would share one set.
        m_reader.rewind({bookId});
        auto lines = std::make_shared<RowSet>();
        lines->columns = m_reader.columnNames();
        const int n = m_reader.columnCount();
        while (m_reader.next()) {
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i)
                row[i] = m_reader.sharedValue(i);
            lines->rows.push_back(std::move(row));
        }
        return lines;
    }

private:
    RowReader m_reader;
};

// The topic listing's rows: the classified books in topic order, grouped, with their report
// lines. The lines of all books are read whole on a stream of their own, while the books are
// read on. With FirstGroupAtOnce the first group's lines are read book by book and that
// group goes out before the whole read starts (so the first pages show at once); with
// BookByBook every book's lines are read as it comes, so only the group under way is held.
enum class LinesRead
{
    AllFirst,
    FirstGroupAtOnce,
    BookByBook
};

void readTopics(const Connection& connection, const std::shared_ptr<ConnectionPool>& pool,
                RowStream::Sink& sink, LinesRead how)
{
    // Also true for BookByBook: it says only that the read of all lines does not start before the
    // books are opened.
    const bool firstGroupAtOnce = how != LinesRead::AllFirst;
    std::optional<RowStream> allLines;
    const auto readAllLines = [&] {
        // This stream has its own connection, so it can run while classified is still being read
        // on the one passed in.
        allLines.emplace(connection.connectionString(),
                         RowStream::statement(QStringLiteral("SELECT * FROM `qryReport03`")), pool);
    };
    if (!firstGroupAtOnce)
        readAllLines();
    RowReader classified(connection, QStringLiteral("SELECT * FROM `qryTopicDescForRep3`"));
    TopicGroups groups(classified.columnNames(), sink);
    const int bookId = indexOf(classified.columnNames(), QStringLiteral("BookID"));
    std::optional<Parts> linesByBook;
    std::optional<BookLines> oneBook;
    // False when the read is stopped meanwhile.
    const auto takeAllLines = [&] {
        RowSet lines;
        // Blocks until all lines are in, unless the sink asks to stop; linesByBook then stays
        // unset and the listing is given up.
        if (!allLines->takeAllInto(lines, [&sink] { return sink.isStopping(); }))
            return false;
        linesByBook.emplace(std::move(lines), QStringLiteral("BookID"));
        return true;
    };
    const auto linesOf = [&](qlonglong id) -> std::shared_ptr<const RowSet> {
        if (linesByBook)
            return linesByBook->of(id);
        if (!oneBook)
            oneBook.emplace(connection);
        return oneBook->of(id);
    };
    // The books read while the lines are being read, given their lines once these are in.
    std::vector<QVector<QVariant>> waiting;
    // Call this only once allLines has been started. The waiting books go out in the order they
    // were read, before any later book, so the groups keep their order.
    const auto addWaiting = [&] {
        if (!takeAllLines())
            return false;
        for (QVector<QVariant>& row : waiting) {
            // Read before the row is moved: the order in which arguments are evaluated is not
            // fixed, so taking the id inside the call could look into an emptied row.
            const qlonglong id = row[bookId].toLongLong();
            if (!groups.add(std::move(row), linesOf(id)))
                return false;
        }
        waiting.clear();
        return true;
    };
    const int n = classified.columnCount();
    while (classified.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = classified.sharedValue(i);
        // The stream is running but its lines are not in yet: the book is put aside, and the
        // reading of books goes on without blocking. Once the stream has finished, this book and
        // those before it are added together.
        if (allLines && !linesByBook) {
            waiting.push_back(std::move(row));
            if (allLines->isFinished() && !addWaiting())
                return;
            continue;
        }
        const qlonglong id = row[bookId].toLongLong();
        if (!groups.add(std::move(row), linesOf(id)))
            return;
        // A first group is handed on only when a book of the second arrives. With books A1, A2,
        // B1, B2, the lines of A1, A2 and B1 are read singly; adding B1 sends out group A and
        // starts the full read, and B2 is the first book to wait.
        if (!allLines && how == LinesRead::FirstGroupAtOnce && groups.handedOn() > 0) {
            oneBook.reset();
            readAllLines();
        }
    }
    // Read to its end even when no book needed it: a failing read fails the listing.
    if (!allLines && how != LinesRead::BookByBook)
        readAllLines();
    // The books may end before the lines do, so this waits for them. With a single topic no group
    // was handed on in the loop: all its books already have their lines, nothing is waiting, and
    // this only carries the late read to its end.
    if (allLines && !linesByBook && !addWaiting())
        return;
    // Hands on the last group. The early returns above skip it, so a stopped listing leaves out
    // the group under way.
    groups.finish();
}

// Gathers what a read gives into one row set.
class RowSetSink final : public RowStream::Sink
{
public:
    // Keeps a reference, so the row set must outlive the sink. It never asks to stop, so a read
    // into it ends only by completing or by throwing.
    explicit RowSetSink(RowSet& rows) : m_rows(rows) {}
    void setColumns(const QStringList& columns) override { m_rows.columns = columns; }
    bool isStopping() const override { return false; }
    bool add(QVector<QVariant> row, ChildSets children) override
    {
        m_rows.rows.push_back(std::move(row));
        m_rows.children.push_back(std::move(children));
        return true;
    }

private:
    RowSet& m_rows;
};

} // namespace

RowSet deTomekeep::byTopicDescription()
{
    RowSet groups;
    RowSetSink sink(groups);
    const Connection& connection = openConnection(QStringLiteral("Report1Conn"));
    // The result is returned whole, so sending the first group early would gain nothing; the lines
    // are read from the start, alongside the books.
    readTopics(connection, CurrentCatalogue::readConnectionsFor(connection.connectionString()), sink,
               LinesRead::AllFirst);
    return groups;
}

std::unique_ptr<RowStream> deTomekeep::streamByTopicDescription(TopicLines lines) const
{
    // The string and the pool are fixed at this call; a connection string set later does not
    // affect the stream. The connections kept in m_connections are not touched.
    const QString connectionString = m_connectionStrings.value(QStringLiteral("Report1Conn"));
    std::shared_ptr<ConnectionPool> pool = CurrentCatalogue::readConnectionsFor(connectionString);
    const LinesRead how =
        lines == TopicLines::BookByBook ? LinesRead::BookByBook : LinesRead::FirstGroupAtOnce;
    return std::make_unique<RowStream>(
        connectionString,
        [pool, how](const Connection& connection, RowStream::Sink& sink) {
            // The pool is passed on because readTopics opens a second stream for the lines, from
            // the thread of the first.
            readTopics(connection, pool, sink, how);
        },
        pool);
}

std::unique_ptr<RowStream> deTomekeep::streamCommand(const QString& name) const
{
    // An unknown name throws here, on the caller's thread, before a stream exists. The source is
    // taken as it stands now, and the command's recordset is neither used nor opened.
    const Command& command = commandNamed(name);
    const QString connectionString = m_connectionStrings.value(command.connection);
    return std::make_unique<RowStream>(connectionString, RowStream::statement(command.source),
                                       CurrentCatalogue::readConnectionsFor(connectionString));
}
