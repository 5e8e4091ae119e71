#pragma once

#include "DbError.h"
#include "PackedRows.h"

#include <QBitArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Connection;
class RowReader;

// Identifies one row of a recordset for as long as the recordset is not requeried.
using Bookmark = qint64;

// A client-side static recordset: the rows of one statement, read once into memory, with
// an exact count, a position, bookmarks and moves. The rows are kept packed as read (see
// PackedRows); a row that is changed or added holds its values as variants. A row of a single-table source
// can be edited, added and deleted; the change is written to the database when the row is left (any move,
// Move(0), Requery) or when update() is called. Field names are matched without regard to case.
class Recordset final : public QObject
{
    Q_OBJECT

    struct Row
    {
        Bookmark id;
        const char16_t* packed = nullptr; // the values as read, kept by the recordset's store
        QVector<QVariant> values;         // once the row is changed or added (packed is null)
    };

public:
    enum EditMode
    {
        EditNone = 0,
        EditInProgress = 1,
        EditAdd = 2
    };
    enum ChangeReason
    {
        FirstChange,
        Update,
        AddNew,
        Delete
    };

    // The rows of a source as read, before a recordset takes them (see read()).
    class ReadRows
    {
    public:
        int count() const { return int(m_rows.size()); }

    private:
        friend class Recordset;
        QStringList m_names;
        std::vector<Row> m_rows;
        std::unique_ptr<PackedRows> m_packed;
    };

    explicit Recordset(QObject* parent = nullptr);
    ~Recordset() override;

    // Reads the rows open() would read, touching nothing but `connection`: a large source can
    // be read on a worker thread while the recordset's own thread goes on (the connection is
    // used by no other thread meanwhile). Throws DbError.
    static ReadRows read(const QString& source, const Connection& connection);

    // Opens the rows of `source` (a statement, or just a table or stored query name) on a
    // connection that must outlive the recordset. Throws DbError; the recordset is then closed.
    void open(const QString& source, Connection& connection);
    // The same with the rows `read` gives (read(source, ...) on a connection to the same file,
    // perhaps done on another thread meanwhile): emits what open() emits, also when it throws.
    void open(const QString& source, Connection& connection, const std::function<ReadRows()>& read);
    void close();
    bool isOpen() const { return m_connection != nullptr; }
    QString source() const { return m_source; }
    void requery();

    bool isBOF() const { return m_rows.empty() || m_pos < 0; }
    bool isEOF() const { return m_rows.empty() || m_pos >= rowCount(); }
    int recordCount() const { return rowCount(); }
    // 1-based; negative when there is no current row.
    int absolutePosition() const;
    void setAbsolutePosition(int position);

    Bookmark bookmark() const;
    void setBookmark(Bookmark bookmark);
    Bookmark bookmarkAt(int row) const { return m_rows[row].id; }
    int rowOfBookmark(Bookmark bookmark) const;

    // Moves write a pending edit or new row first; if writing fails they throw and stay.
    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();
    void move(int rows);

    int fieldCount() const { return int(m_names.size()); }
    QString fieldName(int index) const { return m_names.value(index); }
    int fieldIndex(const QString& name) const;
    QVariant value(const QString& field) const;
    QVariant value(int field) const;
    QVariant valueAt(int row, int field) const
    {
        return field < 0 || field >= fieldCount() ? QVariant() : fieldOf(m_rows[size_t(row)], field);
    }
    // The text a field holds, seen where it is kept (until its row changes), for long
    // searches; none when it holds no text. A null is an empty text, as value() gives it.
    std::optional<QStringView> textRef(int row, int field) const;
    // Changes a field of the current row in the edit buffer; nothing is written yet.
    void setValue(const QString& field, const QVariant& value);
    void setValue(int field, const QVariant& value);

    EditMode editMode() const { return m_editMode; }
    void addNew();
    void cancelUpdate();
    void update();
    void deleteCurrent();

    // "Field = value": the first row from the current one on that matches becomes current;
    // none leaves the recordset at its end.
    void find(const QString& criteria);

    // For rows ordered by one field (text compared as the catalogue's name columns compare
    // it: letter case of A to Z ignored, as SQLite's NOCASE; equal values in `keyField`
    // order), where a large requery would only move one row into place.
    //
    // After a new row was written: puts the current row where a requery would, without
    // reading the rows again, and keeps it current. Emits what requery() and then a find of
    // the row emit (rowsReset, moveComplete on the first row, moveComplete on the row).
    void requeryInOrder(const QString& orderField, const QString& keyField);
    // Makes these rows the same rows as `source` in the same order, each field taken from
    // the source's field of that name, without reading anything (a lookup list of the same
    // statement's rows); rows are known by `keyField`. Emits what requery() emits; the first
    // row becomes current.
    void mirror(const Recordset& source, const QString& keyField);
    // The same for one row: adds the fields of `source`'s row at `at` (a row added there), or
    // takes out the row at `at` (a row deleted there). Nothing is written; the first row
    // becomes current.
    void insertRowFrom(const Recordset& source, int sourceRow, int at);
    void forgetRow(int at);
    // Rows of this recordset written with changes since it was read: while none, the rows
    // are exactly as read.
    int changesSinceRead() const { return m_changesSinceRead; }

signals:
    void moveComplete();
    void willChangeRecord(Recordset::ChangeReason reason, int records);
    void rowsReset();
    void rowChanged(int row);
    // Just before the rowsReset of insertRowFrom() and forgetRow(): the one row that changed.
    void rowInserted(int row);
    void rowRemoved(int row);

private:
    // A whole table read in the order of one of its indexes (see indexOrderOf()).
    struct IndexOrder
    {
        QString table;
        QString rowidsInOrder; // the statement giving the table's rowids in that order
    };
    struct BaseColumn
    {
        int recordsetIndex;
        QString type; // INTEGER, REAL or TEXT
    };

    int rowCount() const { return int(m_rows.size()); }
    // The place in rows ordered by (orderField, keyField) where `row` belongs, once they are
    // in that order (sorted first if an edit moved a row out of it).
    size_t placeInOrder(const Row& row, int orderField, int keyField);
    static std::optional<IndexOrder> indexOrderOf(const QString& statement, const Connection& connection);
    static std::optional<ReadRows> readInIndexOrder(const IndexOrder& order, const Connection& connection);
    static Row rowOf(RowReader& reader, int firstColumn, int columns, PackedRows& into);
    // A field of a row (`field` one of its fields).
    static QVariant fieldOf(const Row& row, int field);
    // The row's values as variants, to be changed.
    QVector<QVariant>& unpacked(Row& row) const;
    static int compareFields(const Row& a, int aField, const Row& b, int bField);
    // A row of `source`'s row's fields, those of this recordset's names (`from`: the source's
    // field of each, -1 for none), packed into `into` where they can be.
    Row rowFrom(const Row& sourceRow, const Recordset& source, const std::vector<int>& from,
                PackedRows& into);
    void load();
    void take(ReadRows rows);
    void setPosition(int pos);
    void requireCurrentRow() const;
    void writePending();
    void resolveBaseTable();
    QVariant converted(int field, const QVariant& value) const;
    void rereadRow(Row& row, const QVariant& key);

    QString m_source;
    Connection* m_connection = nullptr;
    QStringList m_names;
    QHash<QString, int> m_index;
    std::vector<Row> m_rows;
    std::unique_ptr<PackedRows> m_packed = std::make_unique<PackedRows>();
    int m_pos = -1;
    Bookmark m_nextId = 1;
    bool m_currentDeleted = false;

    EditMode m_editMode = EditNone;
    QVector<QVariant> m_original;
    QBitArray m_changed;
    int m_positionBeforeAdd = -1;
    int m_changesSinceRead = 0;
    int m_changesWhenOrdered = 0;

    bool m_baseResolved = false;
    QString m_baseTable;
    QString m_keyColumn;
    QHash<int, BaseColumn> m_baseColumns; // recordset field index -> column of the base table
};
