// The Jet reader on mdbtools' library (libmdb). libmdb keeps its own process-wide state only
// for options read from the environment; every handle here is owned by one Reader.
#include "JetFile.h"
#include "JetReader.h"

#include <QFile>
#include <QFileInfo>

#include <mdbtools.h>

#include <cstdlib>
#include <limits>
#include <vector>

namespace Jet {
namespace {

// mdbtools hands every value over as text in a buffer of this size: enough for any text
// field (255 characters) and any number. Memos are read separately, whatever their length.
constexpr size_t bindSize = MDB_BIND_SIZE;
// Set for both the long and the short date format, so that a column marked as a short date gives
// the same text as the others.
constexpr const char* dateFormat = "%Y-%m-%d %H:%M:%S";

// Several engine types share a kind, so the stored width is lost here. Numeric values become
// doubles, and a type not listed is read as null.
ColumnKind kindOf(int jetType)
{
    switch (jetType) {
    case MDB_BOOL:
        return ColumnKind::Boolean;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return ColumnKind::Integer;
    case MDB_MONEY:
        return ColumnKind::Currency;
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return ColumnKind::Real;
    case MDB_DATETIME:
        return ColumnKind::DateTime;
    case MDB_TEXT:
        return ColumnKind::Text;
    case MDB_MEMO:
        return ColumnKind::Memo;
    default:
        return ColumnKind::Other;
    }
}

struct MdbCloser
{
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct TableFreer
{
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

// Owns its table definition but borrows the handle, so it must not outlive its Reader. Cursors of
// one Reader share the handle and its current page, so their reads must not be interleaved.
class LibmdbCursor final : public TableCursor
{
public:
    LibmdbCursor(MdbHandle* mdb, MdbCatalogEntry* entry) : m_mdb(mdb)
    {
        m_table.reset(mdb_read_table(entry));
        if (!m_table || !mdb_read_columns(m_table.get()))
            throw Error(Error::Damaged, QStringLiteral("the definition of table %1 cannot be read")
                                            .arg(QString::fromUtf8(entry->object_name)));
        const unsigned count = m_table->num_cols;
        // Both vectors get their final size before the loop, because mdbtools keeps the addresses
        // bound below and writes through them on each fetch. Resizing them later would leave it
        // with stale pointers.
        m_buffers.resize(count);
        m_lengths.resize(count, 0);
        for (unsigned i = 0; i < count; ++i) {
            MdbColumn* column = static_cast<MdbColumn*>(g_ptr_array_index(m_table->columns, i));
            Column described{QString::fromUtf8(column->name), kindOf(column->col_type),
                             column->is_long_auto != 0};
            m_columns << described;
            m_raw.push_back(column);
            // Memos are taken from the page directly; other kinds come as text.
            if (described.kind != ColumnKind::Memo && described.kind != ColumnKind::Other) {
                m_buffers[i].assign(bindSize, '\0');
                // mdbtools counts columns from 1 when binding, but the column array from 0.
                mdb_bind_column(m_table.get(), int(i) + 1, m_buffers[i].data(), &m_lengths[i]);
            }
        }
        mdb_rewind_table(m_table.get());
    }

    const QList<Column>& columns() const override { return m_columns; }
    qint64 recordedRowCount() const override { return m_table->num_rows; }

    bool next() override
    {
        // Fetching fills the bound buffers with the new row and overwrites those of the last one.
        if (!mdb_fetch_row(m_table.get()))
            return false;
        m_values.resize(m_columns.size());
        // All values are read now, while the row's page is still in the handle's buffer, which
        // memo needs. value() is then a plain lookup.
        for (int i = 0; i < m_columns.size(); ++i)
            m_values[i] = read(i);
        return true;
    }

    // An index out of range gives a null QVariant, so the -1 of indexOf reads as null, as does any
    // column before the first next().
    QVariant value(int column) const override { return m_values.value(column); }

private:
    QVariant read(int i) const
    {
        const Column& column = m_columns[i];
        // mdbtools leaves each value as text, ended by a zero byte.
        const char* text = m_buffers.empty() || m_buffers[i].empty() ? "" : m_buffers[i].data();
        switch (column.kind) {
        case ColumnKind::Boolean:
            // The reader asks mdbtools for numbers as flags, so true arrives as "1". A flag is
            // never null.
            return text[0] == '1';
        case ColumnKind::Integer:
            return m_lengths[i] == 0 ? QVariant() : QVariant(qlonglong(std::strtoll(text, nullptr, 10)));
        case ColumnKind::Currency: {
            // A length of zero marks a null field here and in the kinds below. An empty text field
            // therefore also reads as null.
            if (m_lengths[i] == 0)
                return {};
            const auto amount = Currency::fromDecimalText(QString::fromLatin1(text, m_lengths[i]));
            if (!amount)
                throw Error(Error::Damaged,
                            QStringLiteral("a currency value '%1' in column %2 cannot be read")
                                .arg(QString::fromLatin1(text), column.name));
            return QVariant::fromValue(*amount);
        }
        case ColumnKind::Real:
            return m_lengths[i] == 0 ? QVariant() : QVariant(std::strtod(text, nullptr));
        case ColumnKind::DateTime:
        case ColumnKind::Text:
            return m_lengths[i] == 0 ? QVariant() : QVariant(QString::fromUtf8(text, m_lengths[i]));
        case ColumnKind::Memo:
            return memo(m_raw[i]);
        case ColumnKind::Other:
            return {};
        }
        return {};
    }

    // A memo's twelve-byte header says where its text is: inline, in one long-value row, or
    // in a chain of long-value rows each starting with the pointer to the next.
    QVariant memo(MdbColumn* column) const
    {
        // A null memo has no header, so anything shorter than the header counts as null.
        if (column->cur_value_len < MDB_MEMO_OVERHEAD)
            return {};
        const unsigned char* header = m_mdb->pg_buf + column->cur_value_start;
        const quint32 lengthAndFlags = quint32(mdb_get_int32(const_cast<unsigned char*>(header), 0));
        // The two top bits are flags: 0x400001f4 is a memo of 500 bytes in a single row.
        const quint32 length = lengthAndFlags & 0x3fffffff;
        QByteArray bytes;
        // The text is whatever follows the header in the row; the recorded length is not compared
        // with it.
        if (lengthAndFlags & 0x80000000) {
            bytes = QByteArray(reinterpret_cast<const char*>(header) + MDB_MEMO_OVERHEAD,
                               column->cur_value_len - MDB_MEMO_OVERHEAD);
        } else {
            qint32 pageRow = qint32(mdb_get_int32(const_cast<unsigned char*>(header), 4));
            const bool single = lengthAndFlags & 0x40000000;
            // With neither flag set, a length of 16 MiB or more is taken as damage before any page
            // is followed.
            if ((lengthAndFlags & 0xc0000000) == 0 && (lengthAndFlags >> 24) != 0)
                throw damagedMemo(column);
            // Stops a chain that runs in a circle. Pieces that hold only a pointer add no bytes,
            // so the length check below would not catch them; the count does, after 1048576 rows.
            int guard = 0;
            while (pageRow != 0) {
                void* page = nullptr;
                int start = 0;
                size_t size = 0;
                // The pointer has the page in its upper 24 bits and the row in the low byte:
                // 0x1203 is row 3 of page 18.
                if (mdb_find_pg_row(m_mdb, pageRow, &page, &start, &size) != 0 || ++guard > 1 << 20)
                    throw damagedMemo(column);
                const char* row = static_cast<const char*>(page) + start;
                if (single) {
                    bytes.append(row, qsizetype(size));
                    break;
                }
                if (size < 4)
                    throw damagedMemo(column);
                // The first four bytes of a piece point to the next one and are not part of the
                // text. Zero ends the loop.
                pageRow = qint32(mdb_get_int32(const_cast<char*>(row), 0));
                bytes.append(row + 4, qsizetype(size - 4));
                if (quint32(bytes.size()) > length)
                    throw damagedMemo(column);
            }
        }
        // Catches a chain that ends early or a row that is too short, so a cut memo is reported
        // and not returned as if whole.
        if (quint32(bytes.size()) < length && !(lengthAndFlags & 0x80000000))
            throw damagedMemo(column);
        // A memo with a header but no text gives a text value, unlike the bare QVariant of a null
        // memo.
        if (bytes.isEmpty())
            return QString();
        // Compressed text expands to at most three UTF-8 bytes per stored byte.
        std::vector<char> utf8(size_t(bytes.size()) * 3 + 8);
        const int written =
            mdb_unicode2ascii(m_mdb, bytes.constData(), size_t(bytes.size()), utf8.data(), utf8.size());
        return QString::fromUtf8(utf8.data(), written);
    }

    // Returns the error for the caller to throw, which keeps each throw visible where the damage
    // is found.
    Error damagedMemo(MdbColumn* column) const
    {
        return Error(Error::Damaged,
                     QStringLiteral("a memo in column %1 of table %2 points to pages that cannot be read")
                         .arg(QString::fromUtf8(column->name), QString::fromUtf8(m_table->name)));
    }

    MdbHandle* m_mdb;
    std::unique_ptr<MdbTableDef, TableFreer> m_table;
    QList<Column> m_columns;
    // Same index as m_columns. The columns belong to m_table and live as long as it does.
    std::vector<MdbColumn*> m_raw;
    // Empty for memos and unsupported kinds, which are not bound; read() has to allow for that.
    std::vector<std::vector<char>> m_buffers;
    std::vector<int> m_lengths;
    QVariantList m_values;
};

class LibmdbReader final : public Reader
{
public:
    LibmdbReader(const QString& path, Version version) : m_version(version)
    {
        // If a later step of this constructor throws, m_mdb closes the handle, since it is already
        // a complete member.
        m_mdb.reset(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
        if (!m_mdb)
            throw Error(Error::Damaged, QStringLiteral("its first page cannot be read"));
        mdb_set_date_fmt(m_mdb.get(), dateFormat);
        mdb_set_shortdate_fmt(m_mdb.get(), dateFormat);
        // Must match the size of the cursors' buffers, since mdbtools writes up to this many bytes
        // into each.
        mdb_set_bind_size(m_mdb.get(), bindSize);
        mdb_set_boolean_fmt_numbers(m_mdb.get());
        if (!mdb_read_catalog(m_mdb.get(), MDB_TABLE))
            throw Error(Error::Damaged, QStringLiteral("its list of tables cannot be read"));
        for (unsigned i = 0; i < m_mdb->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m_mdb->catalog, i));
            // The entries stay owned by the handle; m_tables only points to them.
            if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry))
                m_tables.push_back(entry);
        }
    }

    Version version() const override { return m_version; }

    QStringList tableNames() const override
    {
        QStringList names;
        for (const MdbCatalogEntry* entry : m_tables)
            names << QString::fromUtf8(entry->object_name);
        return names;
    }

    std::unique_ptr<TableCursor> openTable(const QString& name) override
    {
        for (MdbCatalogEntry* entry : m_tables) {
            if (QString::fromUtf8(entry->object_name).compare(name, Qt::CaseInsensitive) == 0)
                return std::make_unique<LibmdbCursor>(m_mdb.get(), entry);
        }
        // System tables were left out of m_tables, so asking for one by name ends here too.
        throw Error(Error::Missing, QStringLiteral("it has no table %1").arg(name));
    }

private:
    Version m_version;
    std::unique_ptr<MdbHandle, MdbCloser> m_mdb;
    std::vector<MdbCatalogEntry*> m_tables;
};

} // namespace

// With names that differ only in case, the first column wins.
int TableCursor::indexOf(const QString& name) const
{
    const QList<Column>& all = columns();
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// "-0.5" gives -5000 and "12.34" gives 123400. ".5" and "+5" are refused, while "5." is accepted
// as 50000.
std::optional<Currency> Currency::fromDecimalText(const QString& text)
{
    // Digits, an optional point and up to four decimals; the sign in front.
    QStringView rest(text);
    const bool negative = rest.startsWith(u'-');
    if (negative)
        rest = rest.mid(1);
    const qsizetype point = rest.indexOf(u'.');
    const QStringView whole = point < 0 ? rest : rest.left(point);
    QStringView fraction = point < 0 ? QStringView() : rest.mid(point + 1);
    // Zeros past the fourth decimal carry no value and are dropped: "1.23450000" becomes 12345. A
    // fifth decimal that is not zero makes the text invalid, so nothing is rounded.
    while (fraction.size() > 4 && fraction.endsWith(u'0'))
        fraction.chop(1);
    if (whole.isEmpty() || whole.size() > 15 || fraction.size() > 4)
        return std::nullopt;
    // Nineteen digits at most fit an unsigned magnitude; the smallest amount's magnitude is one
    // more than the largest's, so it cannot be gathered as a positive signed number.
    quint64 magnitude = 0;
    for (const QChar c : whole) {
        // isDigit also accepts digits of other scripts, whose difference from '0' would be wrong;
        // the second test leaves only 0 to 9.
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c.unicode() - '0');
    }
    // Runs four times whatever the length of the fraction, filling up with zeros, so the result is
    // always in ten-thousandths.
    for (int i = 0; i < 4; ++i) {
        const QChar c = i < fraction.size() ? fraction[i] : QChar(u'0');
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c.unicode() - '0');
    }
    // 922337203685477.5807 is the largest amount; 922337203685477.5808 is accepted only with a
    // minus sign.
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    if (magnitude > limit)
        return std::nullopt;
    // The subtraction is unsigned and wraps, so even the smallest amount is formed without signed
    // overflow.
    return Currency{negative ? qint64(0 - magnitude) : qint64(magnitude)};
}

QString Currency::toDecimalText() const
{
    // Adds one before the sign change and again after it, because the smallest qint64 has no
    // positive counterpart. For -5000 that is 4999 + 1.
    const quint64 magnitude =
        tenThousandths < 0 ? quint64(-(tenThousandths + 1)) + 1 : quint64(tenThousandths);
    // The remainder is padded to four digits: 100050 gives 10 and 50, written "10.0050". The sign
    // is separate, so that -5000 becomes "-0.5000".
    return QStringLiteral("%1%2.%3")
        .arg(tenThousandths < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 10000)
        .arg(magnitude % 10000, 4, 10, QChar(u'0'));
}

// The checks run from general to specific before mdbtools sees the file, so that each failure gets
// its own kind of Error.
std::unique_ptr<Reader> openReader(const QString& path)
{
    if (!QFileInfo::exists(path))
        throw Error(Error::Missing, QStringLiteral("the file does not exist"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(Error::Missing, QStringLiteral("the file cannot be opened: %1").arg(file.errorString()));
    const QByteArray firstPage = file.read(4096);
    switch (JetFile::signatureOf(path)) {
    case JetFile::Signature::None:
        throw Error(Error::NotJet, QStringLiteral("it is not a Jet database file"));
    case JetFile::Signature::Ace:
        throw Error(Error::NotJet,
                    QStringLiteral("it is a database of Access 2007 or later (.accdb), which cannot "
                                   "be read here; save it in the Access 2000 format (.mdb) first"));
    case JetFile::Signature::Jet3:
    case JetFile::Signature::Jet4:
        break;
    }
    // Comes after the signature check, so a short file of another sort is reported as not Jet and
    // not as damaged. 2048 bytes is the Jet 3 page size, the smaller of the two.
    if (firstPage.size() < 2048)
        throw Error(Error::Damaged, QStringLiteral("the file is shorter than one page"));
    if (JetFile::hasPassword(firstPage))
        throw Error(Error::Encrypted,
                    QStringLiteral("it is protected by a database password; remove the password "
                                   "in the program that made it and try again"));
    const Version version =
        JetFile::signatureOf(path) == JetFile::Signature::Jet3 ? Version::Jet3 : Version::Jet4;
    return std::make_unique<LibmdbReader>(path, version);
}

} // namespace Jet
