#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <QVariant>

#include <memory>
#include <vector>

struct sqlite3_value;

// The rows of a large read kept as the values they hold, one after another in big blocks: a
// row costs its bytes, not a vector of variants and a text object for each of its fields
// (a whole catalogue's books held by the book screen would otherwise take a gigabyte at a
// million books). A field is made into a QVariant when it is asked for, exactly as RowReader
// gives it: whole numbers as qlonglong, reals as double, text as QString (empty text not
// null), blobs as QByteArray, a null as a null text. Texts are kept in UTF-16, so they can be
// compared and searched in place.
class PackedRows final
{
public:
    // One field, seen where it is kept (valid while its row is).
    struct View
    {
        enum Kind
        {
            Invalid, // a QVariant() (a field a mirrored row does not have)
            Null,
            Integer,
            Real,
            Text,
            Blob
        };
        Kind kind = Invalid;
        qint64 integer = 0;
        double real = 0;
        QStringView text;
        QByteArrayView blob;
    };

    PackedRows();
    ~PackedRows();
    PackedRows(const PackedRows&) = delete;
    PackedRows& operator=(const PackedRows&) = delete;

    // A row is made of the fields added after the last finishRow(), in order.
    void addCell(sqlite3_value* cell);
    // False, adding nothing, for a value of a type a read never gives (the row is then kept
    // as variants by its owner: see abandonRow()).
    bool add(const QVariant& value);
    // Where the finished row is kept, for as long as this store lives.
    const char16_t* finishRow();
    void abandonRow() { m_row.clear(); }

    static View view(const char16_t* row, int field);
    static QVariant value(const char16_t* row, int field);

private:
    void addTag(int tag) { m_row.push_back(char16_t(tag)); }
    void addUnits(const void* data, qsizetype bytes);
    void addInteger(qint64 value);

    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    char16_t* m_free = nullptr; // in the last block
    size_t m_left = 0;
    std::vector<char16_t> m_row; // the row being added
};
