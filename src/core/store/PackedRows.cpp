#include "PackedRows.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace {

// A field is a tag unit and what follows it: a small whole number in one unit, a larger one
// or a real in four, a text as its length (two units) and its UTF-16 units, a blob as its
// length in bytes (two units) and its bytes, padded to whole units.
enum Tag : char16_t
{
    InvalidTag,
    NullTag,
    SmallIntegerTag,
    IntegerTag,
    RealTag,
    TextTag,
    BlobTag
};

constexpr size_t blockUnits = size_t(1) << 15;

quint32 lengthAt(const char16_t* at)
{
    quint32 length = 0;
    std::memcpy(&length, at, sizeof length);
    return length;
}

template <typename T> T numberAt(const char16_t* at)
{
    T number{};
    std::memcpy(&number, at, sizeof number);
    return number;
}

// The units a field takes after its tag.
size_t unitsAfterTag(const char16_t* tag)
{
    switch (*tag) {
    case SmallIntegerTag:
        return 1;
    case IntegerTag:
    case RealTag:
        return 4;
    case TextTag:
        return 2 + lengthAt(tag + 1);
    case BlobTag:
        return 2 + (lengthAt(tag + 1) + 1) / 2;
    default:
        return 0;
    }
}

} // namespace

PackedRows::PackedRows() = default;
PackedRows::~PackedRows() = default;

void PackedRows::addUnits(const void* data, qsizetype bytes)
{
    const size_t at = m_row.size();
    m_row.resize(at + (size_t(bytes) + 1) / 2);
    if (bytes > 0)
        std::memcpy(m_row.data() + at, data, size_t(bytes));
}

void PackedRows::addInteger(qint64 value)
{
    if (value >= 0 && value <= 0xffff) {
        addTag(SmallIntegerTag);
        m_row.push_back(char16_t(value));
        return;
    }
    addTag(IntegerTag);
    addUnits(&value, sizeof value);
}

void PackedRows::addCell(sqlite3_value* cell)
{
    switch (sqlite3_value_type(cell)) {
    case SQLITE_INTEGER:
        addInteger(sqlite3_value_int64(cell));
        return;
    case SQLITE_FLOAT: {
        const double real = sqlite3_value_double(cell);
        addTag(RealTag);
        addUnits(&real, sizeof real);
        return;
    }
    case SQLITE_NULL:
        addTag(NullTag);
        return;
    case SQLITE_BLOB: {
        const quint32 bytes = quint32(sqlite3_value_bytes(cell));
        addTag(BlobTag);
        addUnits(&bytes, sizeof bytes);
        addUnits(sqlite3_value_blob(cell), bytes);
        return;
    }
    default:
        break;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(sqlite3_value_text(cell));
    const int size = sqlite3_value_bytes(cell);
    addTag(TextTag);
    const size_t lengthAt = m_row.size();
    m_row.resize(lengthAt + 2);
    // Most texts are plain ASCII: widened in place. Any other is decoded as RowReader does.
    quint32 length = 0;
    bool ascii = true;
    for (int i = 0; i < size && ascii; ++i)
        ascii = bytes[i] < 0x80;
    if (ascii) {
        length = quint32(size);
        m_row.insert(m_row.end(), bytes, bytes + size);
    } else {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes), size);
        length = quint32(text.size());
        m_row.insert(m_row.end(), text.utf16(), text.utf16() + text.size());
    }
    std::memcpy(m_row.data() + lengthAt, &length, sizeof length);
}

bool PackedRows::add(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        addTag(InvalidTag);
        return true;
    case QMetaType::LongLong:
        addInteger(value.toLongLong());
        return true;
    case QMetaType::Double: {
        const double real = value.toDouble();
        addTag(RealTag);
        addUnits(&real, sizeof real);
        return true;
    }
    case QMetaType::QString: {
        const QString* text = static_cast<const QString*>(value.constData());
        if (text->isNull()) {
            addTag(NullTag);
            return true;
        }
        const quint32 length = quint32(text->size());
        addTag(TextTag);
        addUnits(&length, sizeof length);
        m_row.insert(m_row.end(), text->utf16(), text->utf16() + length);
        return true;
    }
    case QMetaType::QByteArray: {
        const QByteArray* blob = static_cast<const QByteArray*>(value.constData());
        const quint32 bytes = quint32(blob->size());
        addTag(BlobTag);
        addUnits(&bytes, sizeof bytes);
        addUnits(blob->constData(), bytes);
        return true;
    }
    default:
        return false;
    }
}

const char16_t* PackedRows::finishRow()
{
    const size_t units = m_row.size();
    char16_t* row = nullptr;
    if (units > blockUnits) {
        // A row larger than a block has one of its own; the current block stays in use.
        m_blocks.push_back(std::make_unique<char16_t[]>(units));
        row = m_blocks.back().get();
    } else {
        if (units > m_left) {
            m_blocks.push_back(std::make_unique<char16_t[]>(blockUnits));
            m_free = m_blocks.back().get();
            m_left = blockUnits;
        }
        row = m_free;
        m_free += units;
        m_left -= units;
    }
    std::copy(m_row.begin(), m_row.end(), row);
    m_row.clear();
    return row;
}

PackedRows::View PackedRows::view(const char16_t* row, int field)
{
    const char16_t* at = row;
    for (int i = 0; i < field; ++i)
        at += 1 + unitsAfterTag(at);
    View view;
    switch (*at) {
    case NullTag:
        view.kind = View::Null;
        break;
    case SmallIntegerTag:
        view.kind = View::Integer;
        view.integer = at[1];
        break;
    case IntegerTag:
        view.kind = View::Integer;
        view.integer = numberAt<qint64>(at + 1);
        break;
    case RealTag:
        view.kind = View::Real;
        view.real = numberAt<double>(at + 1);
        break;
    case TextTag:
        view.kind = View::Text;
        view.text = QStringView(at + 3, qsizetype(lengthAt(at + 1)));
        break;
    case BlobTag:
        view.kind = View::Blob;
        view.blob = QByteArrayView(reinterpret_cast<const char*>(at + 3), qsizetype(lengthAt(at + 1)));
        break;
    default:
        break;
    }
    return view;
}

QVariant PackedRows::value(const char16_t* row, int field)
{
    const View seen = view(row, field);
    switch (seen.kind) {
    case View::Null:
        return QVariant(QMetaType::fromType<QString>());
    case View::Integer:
        return qlonglong(seen.integer);
    case View::Real:
        return seen.real;
    case View::Text:
        // Empty text is empty, not null: the view still points into its row.
        return QString(reinterpret_cast<const QChar*>(seen.text.utf16()), seen.text.size());
    case View::Blob:
        // A blob of no bytes is a null array, as SQLite gives no bytes for it.
        return seen.blob.isEmpty() ? QByteArray() : QByteArray(seen.blob.data(), seen.blob.size());
    default:
        return QVariant();
    }
}
