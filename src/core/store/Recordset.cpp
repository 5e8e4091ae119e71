/*
 * Holds the rows of a table or select in memory, with a current position, and writes edits back
 * one row at a time. read() fetches rows into a separate ReadRows and take() swaps them in, so a
 * failed requery leaves the old rows. Rows start packed in m_packed and are turned into variants
 * when edited. An edit lives in the row, with the old values in m_original, until update() writes
 * it; moves and requeries call writePending() first. Bookmarks are numbers given to rows, not
 * positions.
 */
#include "Recordset.h"

#include "CatalogueShape.h"

#include "Connection.h"
#include "Money.h"
#include "RowReader.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// A bare name becomes a select of the whole table: tblBook gives "select * from `tblBook`".
// Anything with more than one word goes through as it stands.
QString statementOf(const QString& source)
{
    static const QRegularExpression bareName(QStringLiteral("^\\s*`?(\\w+)`?\\s*$"));
    const QRegularExpressionMatch match = bareName.match(source);
    if (match.hasMatch())
        return QStringLiteral("select * from `%1`").arg(match.captured(1));
    return source;
}

// Text as SQLite's NOCASE collation compares it: code points (the order of the bytes it
// stores), with A to Z taken as a to z.
int compareNoCase(QStringView a, QStringView b)
{
    // Only the 26 ASCII letters are folded, so "Emma" equals "emma" but "É" and "é" differ, as
    // they do in NOCASE.
    const auto fold = [](char32_t c) { return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c; };
    // Pairs of surrogates are joined first, because UTF-16 units sort differently from UTF-8
    // bytes: U+1F600 begins with the unit D83D and would come before U+FF21, while its bytes come
    // after. A lone surrogate counts as its own value.
    const auto codePoint = [](QStringView text, qsizetype& i) -> char32_t {
        const QChar unit = text[i++];
        if (unit.isHighSurrogate() && i < text.size() && text[i].isLowSurrogate())
            return QChar::surrogateToUcs4(unit, text[i++]);
        return unit.unicode();
    };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = fold(codePoint(a, i));
        const char32_t y = fold(codePoint(b, j));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (i == a.size() && j == b.size())
        return 0;
    // Where one text begins the other, the shorter comes first: "art" before "artist".
    return i == a.size() ? -1 : 1;
}

// Packed rows give only qlonglong and double; Int and Bool are here because a value passed to
// setValue() stays as the caller gave it until the row is read back.
bool isNumber(const QVariant& value)
{
    const int type = value.typeId();
    return type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double ||
           type == QMetaType::Bool;
}

// The text a value holds, without copying it.
QStringView textOf(const QVariant& value, QString& converted)
{
    // The view points into `value` here and into `converted` below, so both must outlive it.
    if (value.typeId() == QMetaType::QString)
        return *static_cast<const QString*>(value.constData());
    converted = value.toString();
    return converted;
}

// Values in SQLite's order: nulls first, then numbers, then text; compareViews() as they are
// kept in packed rows, compareValues() as variants.
int compareViews(const PackedRows::View& a, const PackedRows::View& b)
{
    using View = PackedRows::View;
    // Relies on the order of View::Kind: Invalid and Null rank 0, Integer and Real 1, the rest 2.
    // A blob would rank as text with an empty view, so compareFields() keeps blobs away from here.
    const auto rank = [](const View& v) { return v.kind <= View::Null ? 0 : v.kind <= View::Real ? 1 : 2; };
    const int ra = rank(a);
    const int rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 0)
        return 0;
    if (ra == 1) {
        const double x = a.kind == View::Integer ? double(a.integer) : a.real;
        const double y = b.kind == View::Integer ? double(b.integer) : b.real;
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    return compareNoCase(a.text, b.text);
}

int compareValues(const QVariant& a, const QVariant& b)
{
    const auto rank = [](const QVariant& v) { return v.isNull() ? 0 : isNumber(v) ? 1 : 2; };
    const int ra = rank(a);
    const int rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 0)
        return 0;
    if (ra == 1) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    QString left;
    QString right;
    return compareNoCase(textOf(a, left), textOf(b, right));
}

// The plan of a statement, one line a step, as EXPLAIN QUERY PLAN words it.
QStringList planOf(const QString& statement, const Connection& connection)
{
    RowReader plan(connection, QStringLiteral("explain query plan ") + statement);
    QStringList steps;
    // Column 3 of the plan is the step's wording; the columns before it only number the steps.
    while (plan.next())
        steps << plan.text(3);
    return steps;
}

DbError noCurrentRecord()
{
    return DbError(DbError::NoCurrentRecord,
                   QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
}

} // namespace

// "select * from T order by c" where SQLite walks an index of T for the order, giving rows of
// the same c in the index's own order (its further columns, then rowid).
std::optional<Recordset::IndexOrder> Recordset::indexOrderOf(const QString& statement,
                                                             const Connection& connection)
{
    // Takes in only a whole table ordered by one column, ascending, with nothing after it. A
    // where, a desc or a second column fails to match, and the statement is then read as it is.
    static const QRegularExpression wholeTableInOrder(
        QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+`?(\\w+)`?\\s+order\\s+by\\s+`?(\\w+)`?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression indexScan(QStringLiteral("^SCAN (?:TABLE )?(\\w+) USING INDEX (\\w+)$"));
    static const QRegularExpression coveringScan(
        QStringLiteral("^SCAN (?:TABLE )?(\\w+) USING COVERING INDEX (\\w+)$"));
    const QRegularExpressionMatch source = wholeTableInOrder.match(statement);
    if (!source.hasMatch())
        return std::nullopt;
    const QString table = source.captured(1);
    const QStringList plan = planOf(statement, connection);
    // The plan must be this one step. A second one, such as a temporary B-tree for the order,
    // means the index alone does not give the order.
    const QRegularExpressionMatch scan =
        plan.size() == 1 ? indexScan.match(plan[0]) : QRegularExpressionMatch();
    if (!scan.hasMatch() || scan.captured(1).compare(table, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // The rowids alone, from the same index walked the same way.
    IndexOrder order{table, QStringLiteral("select rowid from `%1` indexed by `%2` order by `%3`")
                                .arg(table, scan.captured(2), source.captured(2))};
    const QStringList rowidPlan = planOf(order.rowidsInOrder, connection);
    const QRegularExpressionMatch covering =
        rowidPlan.size() == 1 ? coveringScan.match(rowidPlan[0]) : QRegularExpressionMatch();
    // The rowid is part of each index entry, so this read should need the index only. It must also
    // be the same index: another could order rows of equal value differently from the statement.
    if (!covering.hasMatch() || covering.captured(2) != scan.captured(2))
        return std::nullopt;
    return order;
}

Recordset::Recordset(QObject* parent) : QObject(parent) {}

Recordset::~Recordset() = default;

void Recordset::open(const QString& source, Connection& connection)
{
    open(source, connection, [&] { return read(source, connection); });
}

// `read` supplies the rows, so they may have been fetched beforehand. The connection is borrowed,
// not owned, and must live as long as the recordset is open on it.
void Recordset::open(const QString& source, Connection& connection, const std::function<ReadRows()>& read)
{
    close();
    m_source = source;
    m_connection = &connection;
    try {
        take(read());
    } catch (...) {
        // take() was not reached or not finished, so this returns to the closed state: no
        // connection, no rows. The caller still gets the error.
        close();
        throw;
    }
    setPosition(0);
}

// An edit under way is dropped, not written.
void Recordset::close()
{
    m_connection = nullptr;
    m_rows.clear();
    // The packed rows point into the store, so the two are cleared together; views from textRef()
    // end here too.
    m_packed = std::make_unique<PackedRows>();
    m_names.clear();
    m_index.clear();
    m_pos = -1;
    m_editMode = EditNone;
    m_currentDeleted = false;
    m_baseResolved = false;
    m_baseColumns.clear();
    emit rowsReset();
}

// Works from its arguments and touches no rows held by a recordset. It tries the table and index
// apart first, then falls back to the plain statement, whose errors reach the caller.
Recordset::ReadRows Recordset::read(const QString& source, const Connection& connection)
{
    const QString statement = statementOf(source);
    if (const std::optional<IndexOrder> order = indexOrderOf(statement, connection)) {
        try {
            // No value means the rows did not line up with the index; the plain read below then
            // starts from nothing.
            if (std::optional<ReadRows> rows = readInIndexOrder(*order, connection))
                return std::move(*rows);
        } catch (const DbError&) {
            // Read as the statement gives the rows: a failure then is the statement's own.
        }
    }
    RowReader reader(connection, statement);
    ReadRows read;
    read.m_names = reader.columnNames();
    read.m_packed = std::make_unique<PackedRows>();
    // Read whole before the rows change: a read that fails leaves no shortened set behind.
    read.m_rows.reserve(1024);
    while (reader.next())
        read.m_rows.push_back(rowOf(reader, 0, reader.columnCount(), *read.m_packed));
    return read;
}

Recordset::Row Recordset::rowOf(RowReader& reader, int firstColumn, int columns, PackedRows& into)
{
    for (int i = 0; i < columns; ++i)
        into.addCell(reader.cell(firstColumn + i));
    // The id stays 0 until take() numbers the row.
    return Row{0, into.finishRow(), {}};
}

QVariant Recordset::fieldOf(const Row& row, int field)
{
    return row.packed ? PackedRows::value(row.packed, field) : row.values.value(field);
}

// Turns a row into variants for editing. It must run before row.values is written: while `packed`
// is set, fieldOf() reads the packed form and would not see the change. The packed copy keeps its
// space until the store is replaced.
QVector<QVariant>& Recordset::unpacked(Row& row) const
{
    if (row.packed) {
        row.values.resize(fieldCount());
        for (int field = 0; field < fieldCount(); ++field)
            row.values[field] = PackedRows::value(row.packed, field);
        row.packed = nullptr;
    }
    return row.values;
}

int Recordset::compareFields(const Row& a, int aField, const Row& b, int bField)
{
    // Two packed rows are compared in place, without building variants. Blobs and unpacked rows
    // take the slower way below.
    if (a.packed && b.packed) {
        const PackedRows::View x = PackedRows::view(a.packed, aField);
        const PackedRows::View y = PackedRows::view(b.packed, bField);
        if (x.kind != PackedRows::View::Blob && y.kind != PackedRows::View::Blob)
            return compareViews(x, y);
    }
    return compareValues(fieldOf(a, aField), fieldOf(b, bField));
}

// Builds a row laid out by `from`: for each field, the source's field index, or -1 for one the
// source lacks, which becomes an invalid variant. The caller sets the id.
Recordset::Row Recordset::rowFrom(const Row& sourceRow, const Recordset& source, const std::vector<int>& from,
                                  PackedRows& into)
{
    const auto valueOf = [&](int field) { return field < 0 ? QVariant() : source.fieldOf(sourceRow, field); };
    bool packable = true;
    for (size_t i = 0; i < from.size() && packable; ++i)
        packable = into.add(valueOf(from[i]));
    if (packable)
        return Row{0, into.finishRow(), {}};
    // Without this the fields already added would become the start of the next row packed into
    // this store.
    into.abandonRow();
    Row row{0, nullptr, QVector<QVariant>(qsizetype(from.size()))};
    for (size_t i = 0; i < from.size(); ++i)
        row.values[qsizetype(i)] = valueOf(from[i]);
    return row;
}

// Gives text without a copy, from any row and regardless of the current position. A packed null
// gives a null view; no value means the field holds something other than text. The view lasts only
// until the row is changed or the rows are replaced.
std::optional<QStringView> Recordset::textRef(int row, int field) const
{
    const Row& at = m_rows[size_t(row)];
    if (at.packed) {
        const PackedRows::View seen = PackedRows::view(at.packed, field);
        if (seen.kind == PackedRows::View::Null)
            return QStringView();
        if (seen.kind == PackedRows::View::Text)
            return seen.text;
        return std::nullopt;
    }
    const QVariant& value = at.values[field];
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return QStringView(*static_cast<const QString*>(value.constData()));
}

std::optional<Recordset::ReadRows> Recordset::readInIndexOrder(const IndexOrder& order,
                                                               const Connection& connection)
{
    // The table's rows in its own order, each with its rowid. Its first step starts the read
    // transaction that the index's read below shares, so both see the same rows.
    RowReader table(connection, QStringLiteral("select rowid, * from `%1`").arg(order.table));
    bool more = table.next();
    std::vector<qint64> rowids;
    {
        // In a scope of its own, so the index's read is closed before the table's goes on.
        RowReader index(connection, order.rowidsInOrder);
        while (index.next())
            rowids.push_back(index.integer(0));
    }
    // Column 0 is the rowid added to the select; it is left out of the names and of the packed
    // rows.
    const int columns = table.columnCount() - 1;
    ReadRows read;
    read.m_names = table.columnNames().mid(1);
    read.m_packed = std::make_unique<PackedRows>();
    std::vector<qint64> storedRowids;
    std::vector<Row> stored;
    storedRowids.reserve(rowids.size());
    stored.reserve(rowids.size());
    for (; more; more = table.next()) {
        storedRowids.push_back(table.integer(0));
        stored.push_back(rowOf(table, 1, columns, *read.m_packed));
    }
    // A table is read in rowid order; anything else is not what this expects.
    if (stored.size() != rowids.size() || !std::is_sorted(storedRowids.begin(), storedRowids.end()))
        return std::nullopt;
    read.m_rows.reserve(stored.size());
    // With as many rowids as rows, each found and none taken twice, the result is the same rows in
    // another order. For stored rowids 2, 5, 9 and index order 9, 2, 5, the places taken are 2, 0,
    // 1.
    std::vector<bool> taken(stored.size());
    for (const qint64 rowid : rowids) {
        const auto found = std::lower_bound(storedRowids.begin(), storedRowids.end(), rowid);
        const size_t at = size_t(found - storedRowids.begin());
        if (found == storedRowids.end() || *found != rowid || taken[at])
            return std::nullopt;
        taken[at] = true;
        // Moves only the small Row; its packed fields stay where they are in the store.
        read.m_rows.push_back(std::move(stored[at]));
    }
    return read;
}

void Recordset::load()
{
    take(read(m_source, *m_connection));
}

// The one place where a finished read replaces the rows. The position is not touched, so callers
// follow with setPosition().
void Recordset::take(ReadRows rows)
{
    m_names = std::move(rows.m_names);
    m_index.clear();
    // Keys are in lower case, as fieldIndex() looks them up. Where two columns share a name, the
    // later one is found.
    for (int i = 0; i < m_names.size(); ++i)
        m_index.insert(m_names[i].toLower(), i);
    // Bookmarks grow with the rows in their order (see rowOfBookmark()).
    for (Row& row : rows.m_rows)
        row.id = m_nextId++;
    m_rows = std::move(rows.m_rows);
    // A read may come without a store; an empty one is made, since insertRowFrom() packs into it.
    m_packed = rows.m_packed ? std::move(rows.m_packed) : std::make_unique<PackedRows>();
    m_changesSinceRead = 0;
    m_changesWhenOrdered = 0;
    m_editMode = EditNone;
    m_currentDeleted = false;
    // The source's table is looked up again at the next write; the fields' indexes may differ
    // after a new read.
    m_baseResolved = false;
    emit rowsReset();
}

void Recordset::requery()
{
    if (!m_connection)
        throw DbError(DbError::Operation, QStringLiteral("The recordset is not open."));
    // Written before the rows are replaced, or the edit would be lost. If the write throws, the
    // rows and the edit stay as they are.
    writePending();
    load();
    setPosition(0);
}

// Counts from 1, while m_pos counts from 0; -1 stands for either end.
int Recordset::absolutePosition() const
{
    if (isBOF() || isEOF())
        return -1;
    return m_pos + 1;
}

void Recordset::setAbsolutePosition(int position)
{
    writePending();
    // Out-of-range positions stop at the ends: with 3 rows, 0 gives -1 (before the first), 1 gives
    // 0, and 9 gives 3 (after the last).
    setPosition(std::clamp(position - 1, -1, rowCount()));
}

Bookmark Recordset::bookmark() const
{
    requireCurrentRow();
    return m_rows[m_pos].id;
}

int Recordset::rowOfBookmark(Bookmark bookmark) const
{
    // Bookmarks grow with the rows as they are read, so the rows are mostly sorted by them;
    // a row placed in order after it was added is not, and is found by looking at each.
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), bookmark,
                                     [](const Row& row, Bookmark b) { return row.id < b; });
    if (it != m_rows.end() && it->id == bookmark)
        return int(it - m_rows.begin());
    // Slow path, also taken for a bookmark that matches nothing. take() goes on counting and does
    // not start over, so a bookmark from before a requery finds no row and gives -1.
    const auto any =
        std::find_if(m_rows.begin(), m_rows.end(), [bookmark](const Row& row) { return row.id == bookmark; });
    return any == m_rows.end() ? -1 : int(any - m_rows.begin());
}

void Recordset::setBookmark(Bookmark bookmark)
{
    // Looked up first, so a bad bookmark throws before a pending edit is written. The index stays
    // right after writePending(), which does not move rows.
    const int row = rowOfBookmark(bookmark);
    if (row < 0)
        throw DbError(DbError::Operation, QStringLiteral("The bookmark is not valid."));
    writePending();
    setPosition(row);
}

// Sets the position without a range check; callers clamp it. It also ends the deleted state and
// emits moveComplete even when the position is the same.
void Recordset::setPosition(int pos)
{
    m_pos = pos;
    m_currentDeleted = false;
    emit moveComplete();
}

void Recordset::moveFirst()
{
    writePending();
    setPosition(0);
}

void Recordset::moveLast()
{
    writePending();
    // With no rows this is -1, the place before the first.
    setPosition(rowCount() - 1);
}

void Recordset::moveNext()
{
    // After a delete the following row (or the end) already sits at the current index.
    if (m_currentDeleted) {
        // With rows A, B, C and B deleted at 1, C is now at 1: going to the same index is the step
        // forward, and adding 1 would skip C.
        setPosition(m_pos);
        return;
    }
    if (isEOF())
        throw noCurrentRecord();
    writePending();
    setPosition(m_pos + 1);
}

// Needs no special case after a delete: the row before the deleted one is still at m_pos - 1.
void Recordset::movePrevious()
{
    if (isBOF())
        throw noCurrentRecord();
    writePending();
    setPosition(m_pos - 1);
}

// Stops at the ends where moveNext() and movePrevious() throw. move(0) only writes a pending edit
// and emits no moveComplete of its own.
void Recordset::move(int rows)
{
    if (rows == 0) {
        writePending();
        return;
    }
    writePending();
    setPosition(std::clamp(m_pos + rows, -1, rowCount()));
}

// Ignores case, and tries the whole name before the part after the last dot: "tblBook.BookID"
// finds BookID unless a column bears the full name. -1 when there is none.
int Recordset::fieldIndex(const QString& name) const
{
    QString key = name.toLower();
    const qsizetype dot = key.lastIndexOf(u'.');
    auto it = m_index.constFind(key);
    if (it == m_index.constEnd() && dot >= 0)
        it = m_index.constFind(key.mid(dot + 1));
    return it == m_index.constEnd() ? -1 : it.value();
}

// Keeps two errors apart: no row at the position, and a row just deleted, whose index may already
// hold the next one.
void Recordset::requireCurrentRow() const
{
    if (isBOF() || isEOF())
        throw noCurrentRecord();
    if (m_currentDeleted)
        throw DbError(DbError::RecordDeleted, QStringLiteral("Record is deleted."));
}

QVariant Recordset::value(const QString& field) const
{
    const int index = fieldIndex(field);
    if (index < 0)
        throw DbError(DbError::Operation,
                      QStringLiteral("Item cannot be found in the collection corresponding to the requested "
                                     "name or ordinal: %1")
                          .arg(field));
    return value(index);
}

QVariant Recordset::value(int field) const
{
    requireCurrentRow();
    // An index out of range gives an invalid variant; only the overload that takes a name throws
    // for an unknown field.
    return field < 0 || field >= fieldCount() ? QVariant() : fieldOf(m_rows[m_pos], field);
}

void Recordset::setValue(const QString& field, const QVariant& value)
{
    const int index = fieldIndex(field);
    if (index < 0)
        throw DbError(DbError::Operation, QStringLiteral("There is no field named %1.").arg(field));
    setValue(index, value);
}

void Recordset::setValue(int field, const QVariant& value)
{
    requireCurrentRow();
    if (m_editMode == EditNone) {
        // Sent before anything changes, so a listener still sees the old values. A row being added
        // skips this block, as addNew() has made its own announcement.
        emit willChangeRecord(FirstChange, 1);
        // The whole row is kept, for cancelUpdate() to restore and for update() and
        // deleteCurrent() to find the key by.
        m_original = unpacked(m_rows[m_pos]);
        m_changed = QBitArray(fieldCount());
        m_editMode = EditInProgress;
    }
    // The value is stored as given, and converted() checks it only at update(). `field` must be a
    // valid index here. The bit is set even when the value equals the old one.
    unpacked(m_rows[m_pos])[field] = value;
    m_changed.setBit(field);
    emit rowChanged(m_pos);
}

// The new row goes to the end, unpacked and with every field unset, and becomes current. Nothing
// reaches the table until update(); an earlier pending edit is written first, and its failure
// stops the add.
void Recordset::addNew()
{
    if (!m_connection)
        throw DbError(DbError::Operation, QStringLiteral("The recordset is not open."));
    writePending();
    emit willChangeRecord(AddNew, 1);
    m_positionBeforeAdd = m_pos;
    m_rows.push_back(Row{m_nextId++, nullptr, QVector<QVariant>(fieldCount())});
    m_original.clear();
    m_changed = QBitArray(fieldCount());
    m_pos = rowCount() - 1;
    m_currentDeleted = false;
    m_editMode = EditAdd;
    emit rowsReset();
    emit moveComplete();
}

void Recordset::cancelUpdate()
{
    if (m_editMode == EditAdd) {
        // The added row is still the last: the moves and requeries write a pending add before they
        // go on.
        m_rows.pop_back();
        m_editMode = EditNone;
        emit rowsReset();
        setPosition(std::clamp(m_positionBeforeAdd, -1, rowCount()));
        return;
    }
    if (m_editMode == EditInProgress) {
        // setValue() has already unpacked this row, so putting back the variants is enough.
        m_rows[m_pos].values = m_original;
        m_editMode = EditNone;
        emit rowChanged(m_pos);
    }
}

// Finds what update() and deleteCurrent() need: the table, its key column and the declared type of
// each field. It runs once per read, when first needed. A source with no table found leaves
// m_baseTable empty, and the callers then refuse to write.
void Recordset::resolveBaseTable()
{
    if (m_baseResolved)
        return;
    m_baseResolved = true;
    m_baseTable.clear();
    m_keyColumn.clear();
    m_baseColumns.clear();
    // Takes the first table after "from"; in a join only that table's columns can be written.
    static const QRegularExpression fromTable(QStringLiteral("\\bfrom\\s+`?(\\w+)`?"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = fromTable.match(statementOf(m_source));
    if (!match.hasMatch())
        return;
    const QString table = match.captured(1);
    QSqlQuery info = m_connection->select(QStringLiteral("PRAGMA table_info(`%1`)").arg(table));
    while (info.next()) {
        const QString column = info.value(1).toString();
        const int index = fieldIndex(column);
        // Column 5 is the column's place in the primary key, counted from 1, and 0 for a column
        // outside it. The key is noted even when it is not among the fields read.
        if (info.value(5).toInt() == 1)
            m_keyColumn = column;
        if (index >= 0)
            m_baseColumns.insert(index, BaseColumn{index, info.value(2).toString().toUpper()});
    }
    m_connection->throwIfCutShort(info);
    // A missing table gives no rows from table_info rather than an error, so an empty result is
    // how its absence shows.
    if (!m_baseColumns.isEmpty()) {
        m_baseTable = table;
        return;
    }
    // One of the catalogue's own tables, checked when the file was opened, gone from it: the
    // file was emptied or cut short under the program.
    const QList<CatalogueShape::Table>& known = CatalogueShape::tables();
    if (std::any_of(known.begin(), known.end(), [&table](const CatalogueShape::Table& shape) {
            return shape.name.compare(table, Qt::CaseInsensitive) == 0;
        })) {
        // Lets the next attempt look again instead of taking the failed one as the answer.
        m_baseResolved = false;
        throw DbError(DbError::Damaged, Connection::damagedText(m_connection->databasePath()));
    }
}

// Turns a value into what the column's declared type stores, or throws TypeMismatch. Types other
// than INTEGER, REAL and TEXT pass unchanged.
QVariant Recordset::converted(int field, const QVariant& value) const
{
    const QString type = m_baseColumns.value(field).type;
    if (value.isNull())
        return value;
    const bool isText = value.typeId() == QMetaType::QString;
    const QString text = isText ? value.toString().trimmed() : QString();
    // Text of blanks only is stored as null, in columns of every type.
    if (isText && text.isEmpty())
        return QVariant();
    // Only builds the error, and the callers throw it. The wording depends on whether the column
    // is an INTEGER.
    auto refuse = [&]() {
        return DbError(DbError::TypeMismatch,
                       QStringLiteral("The value '%1' cannot be stored in the field %2: %3.")
                           .arg(value.toString(), m_names[field],
                                type == QLatin1String("INTEGER")
                                    ? QStringLiteral("a whole number is expected")
                                    : QStringLiteral("an amount is expected")));
    };
    if (type == QLatin1String("INTEGER")) {
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? 1 : 0;
        if (isText) {
            bool ok = false;
            // The whole trimmed text must be a number: " 12 " gives 12, while "12a" and "3.0" are
            // refused.
            const qlonglong number = text.toLongLong(&ok);
            if (!ok)
                throw refuse();
            return number;
        }
        bool ok = false;
        const double number = value.toDouble(&ok);
        // A real is taken when it has no fraction: 3.0 is stored as 3, 3.5 is refused.
        if (!ok || number != std::floor(number))
            throw refuse();
        return qlonglong(number);
    }
    if (type == QLatin1String("REAL")) {
        // Typed amounts are read by Money::parse(), so the regional symbol and grouping are
        // understood; other values are converted directly. Both are then rounded by
        // Money::rounded().
        const std::optional<double> amount = isText ? Money::parse(text) : std::optional<double>();
        if (isText && !amount)
            throw refuse();
        bool ok = true;
        const double number = isText ? *amount : value.toDouble(&ok);
        if (!ok)
            throw refuse();
        return Money::rounded(number);
    }
    // The text keeps its leading and trailing blanks; the trimming above served only the tests.
    if (type == QLatin1String("TEXT"))
        return value.toString();
    return value;
}

// Brings the row to what the table now holds, including defaults and converted values. If the key
// finds no row, the values in memory stay.
void Recordset::rereadRow(Row& row, const QVariant& key)
{
    QSqlQuery query = m_connection->select(
        QStringLiteral("select * from `%1` where `%2` = ?").arg(m_baseTable, m_keyColumn), {key});
    if (!query.next())
        return;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        const int index = fieldIndex(record.fieldName(i));
        if (index >= 0)
            unpacked(row)[index] = query.value(i);
    }
}

// Writes the row under edit. Edit mode ends only after the statement has succeeded, so when a
// value is refused or the store throws, the edit remains and can be corrected or cancelled.
void Recordset::update()
{
    if (m_editMode == EditNone)
        return;
    resolveBaseTable();
    if (m_baseTable.isEmpty() || m_keyColumn.isEmpty())
        throw DbError(DbError::NotUpdatable, QStringLiteral("The rows of this source cannot be changed."));
    emit willChangeRecord(Update, 1);
    Row& row = m_rows[m_pos];
    QStringList columns;
    QVariantList values;
    for (int i = 0; i < fieldCount(); ++i) {
        // Only fields that were set and belong to the table are written, so columns joined from
        // another table are passed over.
        if (!m_changed.testBit(i) || !m_baseColumns.contains(i))
            continue;
        columns << m_names[i];
        values << converted(i, row.values[i]);
    }
    if (m_editMode == EditAdd) {
        QStringList marks(columns.size(), QStringLiteral("?"));
        // With no field set there is no column list to write, and SQLite takes "default values"
        // for such a row.
        const QString sql = columns.isEmpty()
                                ? QStringLiteral("insert into `%1` default values").arg(m_baseTable)
                                : QStringLiteral("insert into `%1` (`%2`) values (%3)")
                                      .arg(m_baseTable, columns.join(QStringLiteral("`, `")),
                                           marks.join(QStringLiteral(", ")));
        m_connection->execute(sql, values);
        // Asked on the same connection straight after the insert, before another insert can change
        // it; the result is used as the new row's key.
        QSqlQuery last = m_connection->select(QStringLiteral("select last_insert_rowid()"));
        last.next();
        rereadRow(row, last.value(0));
    } else {
        if (!columns.isEmpty()) {
            const int key = fieldIndex(m_keyColumn);
            // The key from before the edit: the key field itself may be among those changed, and
            // the table still holds the old one. Changing BookPrice of book 7 runs "set
            // `BookPrice` = ? where `BookID` = ?" with the price and then 7.
            const QVariant keyValue = m_original.value(key);
            QStringList sets;
            for (const QString& column : columns)
                sets << QStringLiteral("`%1` = ?").arg(column);
            values << keyValue;
            m_connection->execute(QStringLiteral("update `%1` set %2 where `%3` = ?")
                                      .arg(m_baseTable, sets.join(QStringLiteral(", ")), m_keyColumn),
                                  values);
            rereadRow(row, keyValue);
            // Tells placeInOrder() that an edit may have left a row out of its order. It counts
            // edits of existing rows only.
            ++m_changesSinceRead;
        }
    }
    m_editMode = EditNone;
    m_original.clear();
    emit rowChanged(m_pos);
}

// Called before the position or the rows change. An error from update() passes through and stops
// the caller, so the position stays on the row that could not be written.
void Recordset::writePending()
{
    if (m_editMode != EditNone)
        update();
}

void Recordset::deleteCurrent()
{
    requireCurrentRow();
    // A row being added is not in the table yet, so giving up the add is the whole delete.
    if (m_editMode == EditAdd) {
        cancelUpdate();
        return;
    }
    resolveBaseTable();
    if (m_baseTable.isEmpty() || m_keyColumn.isEmpty())
        throw DbError(DbError::NotUpdatable, QStringLiteral("The rows of this source cannot be deleted."));
    emit willChangeRecord(Delete, 1);
    const int key = fieldIndex(m_keyColumn);
    // During an edit the key in the row may have been changed, so the old one is used. Other
    // pending changes go with the row, unwritten.
    const QVariant keyValue =
        m_editMode == EditInProgress ? m_original.value(key) : fieldOf(m_rows[m_pos], key);
    m_connection->execute(QStringLiteral("delete from `%1` where `%2` = ?").arg(m_baseTable, m_keyColumn),
                          {keyValue});
    m_editMode = EditNone;
    // Reached only when the table's row is gone. m_pos now points at the following row, and
    // m_currentDeleted keeps value() from reading it as the current one.
    m_rows.erase(m_rows.begin() + m_pos);
    m_currentDeleted = true;
    emit rowsReset();
}

size_t Recordset::placeInOrder(const Row& row, int orderField, int keyField)
{
    // The key decides between rows with the same order value, so each row has one definite place.
    const auto less = [orderField, keyField](const Row& a, const Row& b) {
        const int order = compareFields(a, orderField, b, orderField);
        return order != 0 ? order < 0 : compareFields(a, keyField, b, keyField) < 0;
    };
    // The rows come in that order; a title edited in place stays where it was until the rows
    // are read again, so after an edit they are put in order first.
    if (m_changesWhenOrdered != m_changesSinceRead) {
        if (!std::is_sorted(m_rows.begin(), m_rows.end(), less))
            std::stable_sort(m_rows.begin(), m_rows.end(), less);
        m_changesWhenOrdered = m_changesSinceRead;
    }
    // A binary search, right only on sorted rows. Among rows ("Emma", 3) and ("Emma", 9), a row
    // ("Emma", 5) gets place 1.
    return size_t(std::upper_bound(m_rows.begin(), m_rows.end(), row, less) - m_rows.begin());
}

// Puts the current row where a fresh read in that order would show it, without reading again. It
// changes only memory, after any pending edit is written.
void Recordset::requeryInOrder(const QString& orderField, const QString& keyField)
{
    if (!m_connection)
        throw DbError(DbError::Operation, QStringLiteral("The recordset is not open."));
    writePending();
    requireCurrentRow();
    const int order = fieldIndex(orderField);
    const int key = fieldIndex(keyField);
    if (order < 0 || key < 0)
        throw DbError(DbError::Operation, QStringLiteral("There is no field named %1.").arg(orderField));
    // Taken out before the place is sought: the row is often at the end, out of order, and the
    // search needs the others sorted. Its bookmark goes with it.
    Row row = std::move(m_rows[size_t(m_pos)]);
    m_rows.erase(m_rows.begin() + m_pos);
    const size_t place = placeInOrder(row, order, key);
    m_rows.insert(m_rows.begin() + qsizetype(place), std::move(row));
    m_editMode = EditNone;
    m_currentDeleted = false;
    emit rowsReset();
    // Listeners get moveComplete twice, first for the first row and then for the placed one.
    setPosition(0);
    setPosition(int(place));
}

// Takes over the rows of `source`, matched by key, keeping this recordset's own columns and the
// bookmarks of rows present in both. The table is not read or written, and an edit under way here
// is dropped.
void Recordset::mirror(const Recordset& source, const QString& keyField)
{
    if (!m_connection)
        throw DbError(DbError::Operation, QStringLiteral("The recordset is not open."));
    std::vector<int> from(static_cast<size_t>(fieldCount()));
    for (int i = 0; i < fieldCount(); ++i)
        from[size_t(i)] = source.fieldIndex(m_names[i]);
    // A column the source lacks gets -1, which rowFrom() fills with an invalid variant.
    const int key = fieldIndex(keyField);
    const int sourceKey = source.fieldIndex(keyField);
    if (key < 0 || sourceKey < 0)
        throw DbError(DbError::Operation, QStringLiteral("There is no field named %1.").arg(keyField));
    // False past either end, so the look-ahead by one below needs no tests of its own.
    const auto sameKey = [&](size_t own, size_t theirs) {
        return own < m_rows.size() && theirs < source.m_rows.size() &&
               compareFields(m_rows[own], key, source.m_rows[theirs], sourceKey) == 0;
    };
    // Most rows are still here in the same order: they keep their bookmarks; a row added or
    // taken out in between is added or skipped. Every row is packed afresh into a new store.
    auto packed = std::make_unique<PackedRows>();
    std::vector<Row> rows;
    rows.reserve(source.m_rows.size());
    size_t own = 0;
    for (size_t theirs = 0; theirs < source.m_rows.size(); ++theirs) {
        // A row of ours that the source no longer has is skipped: with own keys 1, 2, 3 and source
        // 1, 3, the second source row meets 2, sees 3 next, and 3 keeps its bookmark.
        if (!sameKey(own, theirs) && sameKey(own + 1, theirs))
            ++own;
        Bookmark id = 0;
        if (sameKey(own, theirs)) {
            id = m_rows[own++].id;
        } else {
            id = m_nextId++;
            // Own 1, 2, 3 against 1, 7, 3: 7 replaces 2, so 2 is passed and 3 matches next. Own 1,
            // 2 against 1, 9, 2: 9 was put in between, so 2 waits for its turn.
            if (own < m_rows.size() && !sameKey(own, theirs + 1))
                ++own; // a row moved by an edit: this place is taken by another
        }
        rows.push_back(rowFrom(source.m_rows[theirs], source, from, *packed));
        rows.back().id = id;
    }
    // The old store goes only after the rows that pointed into it have been replaced.
    m_rows = std::move(rows);
    m_packed = std::move(packed);
    m_editMode = EditNone;
    m_currentDeleted = false;
    emit rowsReset();
    setPosition(0);
}

// Copies one row of `source` into memory without touching the table. `sourceRow` must exist there,
// while `at` is clamped, so a large value appends. The new bookmark is the highest yet, wherever
// the row goes, which is why rowOfBookmark() has its slow path.
void Recordset::insertRowFrom(const Recordset& source, int sourceRow, int at)
{
    std::vector<int> from(static_cast<size_t>(fieldCount()));
    for (int i = 0; i < fieldCount(); ++i)
        from[size_t(i)] = source.fieldIndex(m_names[i]);
    Row row = rowFrom(source.m_rows[size_t(sourceRow)], source, from, *m_packed);
    row.id = m_nextId++;
    const int place = std::clamp(at, 0, rowCount());
    m_rows.insert(m_rows.begin() + place, std::move(row));
    m_editMode = EditNone;
    m_currentDeleted = false;
    emit rowInserted(place);
    emit rowsReset();
    setPosition(0);
}

// Drops a row from memory only, for one already gone from the table; `at` must be a valid index.
// Its packed fields stay in the store until that is replaced.
void Recordset::forgetRow(int at)
{
    m_rows.erase(m_rows.begin() + at);
    m_editMode = EditNone;
    m_currentDeleted = false;
    emit rowRemoved(at);
    emit rowsReset();
    setPosition(0);
}

void Recordset::find(const QString& criteria)
{
    // Split at the first "=", so the value may contain others.
    const qsizetype eq = criteria.indexOf(u'=');
    if (eq < 0)
        throw DbError(DbError::Operation,
                      QStringLiteral("Find needs a criterion of the form field = value."));
    const int field = fieldIndex(criteria.left(eq).trimmed());
    if (field < 0)
        throw DbError(DbError::Operation,
                      QStringLiteral("There is no field named %1.").arg(criteria.left(eq)));
    QString wanted = criteria.mid(eq + 1).trimmed();
    const bool quoted = wanted.size() >= 2 && (wanted.startsWith(u'\'') || wanted.startsWith(u'#'));
    // Takes off the outer marks and halves doubled quotes: 'O''Brien' becomes O'Brien.
    if (quoted)
        wanted = wanted.mid(1, wanted.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    bool numeric = false;
    // Only an unquoted value can be a number: 12 matches a stored 12.0, while '12' is compared as
    // text.
    const double number = quoted ? 0.0 : wanted.toDouble(&numeric);
    writePending();
    // The search includes the current row, so finding the next match means moving on first. Before
    // the first row it begins at 0.
    const int start = std::max(0, m_currentDeleted ? m_pos : m_pos);
    for (int row = start; row < rowCount(); ++row) {
        const QVariant v = fieldOf(m_rows[row], field);
        // A null never equals a number, so looking for 0 passes over empty fields. Text must match
        // in full, ignoring case.
        const bool match = numeric ? (!v.isNull() && v.toDouble() == number)
                                   : v.toString().compare(wanted, Qt::CaseInsensitive) == 0;
        if (match) {
            setPosition(row);
            return;
        }
    }
    // No match is no error: the position goes past the last row, where the caller can test for it.
    setPosition(rowCount());
}
