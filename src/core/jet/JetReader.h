#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <stdexcept>

// Reading database files of the Jet engine (versions 3 and 4, the ".mdb" files of the classic
// desktop database): the tables a file holds, their columns and their rows. The reader is
// read-only and never changes the file.
namespace Jet {

enum class Version
{
    Jet3,
    Jet4
};

// Why a file cannot be read.
struct Error final : std::runtime_error
{
    enum Kind
    {
        NotJet,    // not a Jet 3 or 4 database at all
        Damaged,   // a Jet file whose pages cannot be read
        Encrypted, // protected by a database password or encrypted
        Missing    // the file or table does not exist
    };
    Error(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString()), kind(kind), message(message)
    {}
    Kind kind;
    QString message;
};

// An amount of the currency kind: a fixed-point number with four decimals, kept exactly.
struct Currency
{
    qint64 tenThousandths = 0;

    // "12.3400" or "-0.5000"; empty when the text is no such number.
    static std::optional<Currency> fromDecimalText(const QString& text);
    QString toDecimalText() const;
    // The nearest double to the exact decimal value.
    double toDouble() const { return double(tenThousandths) / 10000.0; }
    friend bool operator==(Currency, Currency) = default;
};

enum class ColumnKind
{
    Boolean,  // bool
    Integer,  // qlonglong: byte, integer, long integer (counters too)
    Currency, // Jet::Currency
    Real,     // double: single, double, numeric
    DateTime, // QString "yyyy-mm-dd hh:mm:ss", as the engine's calendar gives it
    Text,     // QString
    Memo,     // QString of any length
    Other     // binary, OLE objects, GUIDs: read as null
};

struct Column
{
    QString name;
    ColumnKind kind = ColumnKind::Other;
    bool autoNumber = false;
};

// The rows of one table, read front to back. Values are null QVariants for null fields.
class TableCursor
{
public:
    virtual ~TableCursor() = default;
    virtual const QList<Column>& columns() const = 0;
    // The number of rows the table definition records (may be 0 in a file not closed properly).
    virtual qint64 recordedRowCount() const = 0;
    // Moves to the next row; false after the last one. Throws Error on a damaged page, at the
    // latest instead of saying there are no more rows.
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
    // The index of a column named `name`, compared without regard to case; -1 if none.
    int indexOf(const QString& name) const;
};

class Reader
{
public:
    virtual ~Reader() = default;
    virtual Version version() const = 0;
    // The user tables of the file (system tables left out), in the file's own order.
    virtual QStringList tableNames() const = 0;
    // The table named `name`, compared without regard to case. Throws Error (Missing).
    virtual std::unique_ptr<TableCursor> openTable(const QString& name) = 0;
};

// Opens a Jet 3 or 4 file for reading. Throws Error.
std::unique_ptr<Reader> openReader(const QString& path);

} // namespace Jet

Q_DECLARE_METATYPE(Jet::Currency)
