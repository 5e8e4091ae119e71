// The Jet reader on mdbtools' library (libmdb). libmdb keeps its own process-wide state only
// for options read from the environment; every handle here is owned by one Reader.
//
// libmdb trusts what a file says about itself: a damaged table definition makes it read through
// a null pointer, or put one column's bytes in another's place, and a page it cannot read is
// only mentioned on standard error while the table seems to end there. So each definition is
// checked here before any row is read through it, and what libmdb writes to standard error
// while a Reader lives is caught and fails the read.
#include "JetFile.h"
#include "JetReader.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <mdbtools.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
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

// ---- what libmdb writes to standard error ------------------------------------------------

// While it lives, standard error goes into a file of its own, so that libmdb's warnings ("offset
// ... is beyond EOF", "didn't get a full page") can be told apart; Qt's own messages still
// reach the real standard error. One at a time per process (standard error is one).
class LibraryMessages final
{
public:
    LibraryMessages()
    {
        std::fflush(stderr);
        m_caught = ::memfd_create("libmdb messages", MFD_CLOEXEC);
        m_realError = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (m_caught < 0 || m_realError < 0 || ::dup2(m_caught, STDERR_FILENO) < 0) {
            restore();
            return;
        }
        s_realError = m_realError;
        m_previousHandler = qInstallMessageHandler(toRealError);
        m_handlerInstalled = true;
    }
    ~LibraryMessages() { restore(); }
    LibraryMessages(const LibraryMessages&) = delete;
    LibraryMessages& operator=(const LibraryMessages&) = delete;

    // What libmdb wrote since the last call, empty when nothing. Costs one system call when
    // nothing was written.
    QString news()
    {
        struct stat status
        {
        };
        if (m_caught < 0 || ::fstat(m_caught, &status) != 0 || status.st_size <= m_seen)
            return {};
        std::fflush(stderr);
        QByteArray text(qsizetype(status.st_size - m_seen), '\0');
        const ssize_t read = ::pread(m_caught, text.data(), size_t(text.size()), m_seen);
        m_seen = status.st_size;
        return QString::fromLocal8Bit(text.left(std::max<ssize_t>(read, 0))).trimmed();
    }

private:
    static void toRealError(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        const QByteArray line = (qFormatLogMessage(type, context, message) + u'\n').toLocal8Bit();
        if (::write(s_realError, line.constData(), size_t(line.size())) < 0)
            return; // nowhere left to say it
    }

    void restore()
    {
        if (m_realError >= 0) {
            std::fflush(stderr);
            ::dup2(m_realError, STDERR_FILENO);
            if (m_handlerInstalled)
                qInstallMessageHandler(m_previousHandler);
            m_handlerInstalled = false;
            ::close(m_realError);
            m_realError = -1;
        }
        if (m_caught >= 0)
            ::close(m_caught);
        m_caught = -1;
    }

    static inline int s_realError = STDERR_FILENO;
    int m_caught = -1;
    int m_realError = -1;
    off_t m_seen = 0;
    QtMessageHandler m_previousHandler = nullptr;
    bool m_handlerInstalled = false;
};

Error libraryError(const QString& messages)
{
    const QStringList lines = messages.split(u'\n', Qt::SkipEmptyParts);
    return Error(Error::Damaged, QStringLiteral("the Jet library could not read it: %1")
                                     .arg(lines.mid(0, 3).join(QStringLiteral("; "))));
}

// ---- table definitions -------------------------------------------------------------------

// The size a column of a fixed-length type takes in a row; 0 for a type of variable length, -1
// for no type at all. Yes/no values live in the row's null mask and take no bytes.
int fixedSizeOf(int jetType)
{
    switch (jetType) {
    case MDB_BOOL:
        return 0;
    case MDB_BYTE:
        return 1;
    case MDB_INT:
        return 2;
    case MDB_LONGINT:
    case MDB_FLOAT:
    case MDB_COMPLEX:
        return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME:
        return 8;
    case MDB_REPID:
        return 16;
    case MDB_NUMERIC:
        return 17;
    case MDB_BINARY:
    case MDB_TEXT:
    case MDB_OLE:
    case MDB_MEMO:
        return 0;
    default:
        return -1;
    }
}

bool hasFixedLength(int jetType)
{
    return fixedSizeOf(jetType) > 0 || jetType == MDB_BOOL;
}

// The number of columns a row of the table may hold, deleted ones included, as the definition
// page records it. libmdb leaves that page in its buffer after reading the definition.
unsigned rowColumnsOf(MdbHandle* mdb)
{
    return mdb_get_int16(mdb->pg_buf, mdb->fmt->tab_num_cols_offset - 4);
}

// Why libmdb's map of the pages a table owns cannot be followed; empty when it can.
QString usageMapFault(const MdbTableDef& table, quint32 pageCount)
{
    const unsigned char* map = table.usage_map;
    if (!map || table.map_sz < 1)
        return QStringLiteral("its list of pages cannot be found");
    if (map[0] == 0) {
        if (table.map_sz < 5)
            return QStringLiteral("its list of pages is cut short");
        const quint32 first = mdb_get_int32(const_cast<unsigned char*>(map), 1);
        for (size_t i = 0; i < (table.map_sz - 5) * 8; ++i) {
            if ((map[5 + i / 8] & (1 << (i % 8))) && quint64(first) + i >= pageCount)
                return QStringLiteral("its list of pages names pages beyond the end of the file");
        }
        return {};
    }
    if (map[0] == 1) {
        if ((table.map_sz - 1) % 4 != 0)
            return QStringLiteral("its list of pages is cut short");
        for (size_t at = 1; at + 4 <= table.map_sz; at += 4) {
            if (mdb_get_int32(const_cast<unsigned char*>(map), int(at)) >= pageCount)
                return QStringLiteral("its list of pages names pages beyond the end of the file");
        }
        return {};
    }
    return QStringLiteral("its list of pages is of an unknown kind");
}

// Why the columns libmdb read from a definition cannot be right; empty when they can: each
// column has a known type, the fixed-length ones are flagged fixed, with their type's size, at
// places of their own inside a row, and every column has a null-mask bit and (if variable) a
// slot of its own among the row's columns.
QString columnsFault(const MdbTableDef& table, unsigned rowColumns, int pageSize)
{
    if (!table.columns || table.columns->len != table.num_cols)
        return QStringLiteral("its columns cannot be read");
    unsigned fixedColumns = 0;
    for (unsigned i = 0; i < table.num_cols; ++i)
        fixedColumns += static_cast<const MdbColumn*>(g_ptr_array_index(table.columns, i))->is_fixed ? 1 : 0;
    QSet<int> numbers;
    QSet<unsigned> variableSlots;
    std::vector<std::pair<int, int>> fixedPlaces; // start, end in the row
    for (unsigned i = 0; i < table.num_cols; ++i) {
        const auto* column = static_cast<const MdbColumn*>(g_ptr_array_index(table.columns, i));
        const QString name = QString::fromUtf8(column->name);
        const auto fault = [&name](const QString& what) {
            return QStringLiteral("the definition of column %1 is damaged (%2)").arg(name, what);
        };
        const int size = fixedSizeOf(column->col_type);
        if (size < 0)
            return fault(QStringLiteral("type %1 is no Jet type").arg(column->col_type));
        if (hasFixedLength(column->col_type) && !column->is_fixed)
            return fault(QStringLiteral("a fixed-length type not kept at a fixed place"));
        if ((column->col_type == MDB_MEMO || column->col_type == MDB_OLE) && column->is_fixed)
            return fault(QStringLiteral("a memo kept at a fixed place"));
        if (size > 0 && column->col_size != size)
            return fault(QStringLiteral("%1 bytes for a type of %2").arg(column->col_size).arg(size));
        if (column->col_num < 0 || unsigned(column->col_num) >= rowColumns ||
            numbers.contains(column->col_num))
            return fault(QStringLiteral("column number %1").arg(column->col_num));
        numbers.insert(column->col_num);
        if (column->is_fixed && column->col_type != MDB_BOOL) {
            const int start = column->fixed_offset;
            const int end = start + column->col_size;
            if (column->col_size <= 0 || start < 0 || end > pageSize)
                return fault(QStringLiteral("a place outside the row"));
            for (const auto& [otherStart, otherEnd] : fixedPlaces) {
                if (start < otherEnd && otherStart < end)
                    return fault(QStringLiteral("a place another column takes"));
            }
            fixedPlaces.emplace_back(start, end);
        } else if (!column->is_fixed) {
            // Deleted columns keep their slots: up to every row column that is not fixed.
            if (column->var_col_num >= rowColumns - std::min(fixedColumns, rowColumns) ||
                variableSlots.contains(column->var_col_num))
                return fault(QStringLiteral("variable column %1").arg(column->var_col_num));
            variableSlots.insert(column->var_col_num);
        }
    }
    return {};
}

// Reads the definition of the table `entry` names and checks it before any row is read.
// Throws Error (Damaged).
MdbTableDef* readCheckedTable(MdbCatalogEntry* entry, quint32 pageCount)
{
    MdbHandle* mdb = entry->mdb;
    const QString name = QString::fromUtf8(entry->object_name);
    const auto damaged = [&name](const QString& why) {
        return Error(Error::Damaged, QStringLiteral("table %1 is damaged: %2").arg(name, why));
    };
    MdbTableDef* table = mdb_read_table(entry);
    if (!table)
        throw Error(Error::Damaged, QStringLiteral("the definition of table %1 cannot be read").arg(name));
    const unsigned rowColumns = rowColumnsOf(mdb);
    QString fault = usageMapFault(*table, pageCount);
    if (fault.isEmpty() && !mdb_read_columns(table))
        fault = QStringLiteral("its columns cannot be read");
    if (fault.isEmpty())
        fault = columnsFault(*table, rowColumns, int(mdb->fmt->pg_size));
    if (!fault.isEmpty()) {
        mdb_free_tabledef(table);
        throw damaged(fault);
    }
    return table;
}

struct MdbCloser
{
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct TableFreer
{
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

class LibmdbCursor final : public TableCursor
{
public:
    LibmdbCursor(MdbHandle* mdb, MdbCatalogEntry* entry, quint32 pageCount, LibraryMessages& messages)
        : m_mdb(mdb), m_messages(messages)
    {
        m_table.reset(readCheckedTable(entry, pageCount));
        throwOnLibraryMessages();
        const unsigned count = m_table->num_cols;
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
                mdb_bind_column(m_table.get(), int(i) + 1, m_buffers[i].data(), &m_lengths[i]);
            }
        }
        mdb_rewind_table(m_table.get());
    }

    const QList<Column>& columns() const override { return m_columns; }
    qint64 recordedRowCount() const override { return m_table->num_rows; }

    bool next() override
    {
        const bool found = mdb_fetch_row(m_table.get());
        // Looked at now and then and at the end, before the rows read are of any use: a look
        // at every row would cost a tenth of the reading.
        if (!found || ++m_fetched % 256 == 0)
            throwOnLibraryMessages();
        if (!found)
            return false;
        m_values.resize(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            m_values[i] = read(i);
        return true;
    }

    // An index out of range gives a null QVariant, so the -1 of indexOf reads as null, as does any
    // column before the first next().
    QVariant value(int column) const override { return m_values.value(column); }

private:
    void throwOnLibraryMessages()
    {
        const QString news = m_messages.news();
        if (!news.isEmpty())
            throw libraryError(news);
    }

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
    LibraryMessages& m_messages;
    std::unique_ptr<MdbTableDef, TableFreer> m_table;
    QList<Column> m_columns;
    std::vector<MdbColumn*> m_raw;
    std::vector<std::vector<char>> m_buffers;
    std::vector<int> m_lengths;
    QVariantList m_values;
    qint64 m_fetched = 0;
};

class LibmdbReader final : public Reader
{
public:
    LibmdbReader(const QString& path, Version version) : m_version(version)
    {
        m_mdb.reset(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
        if (!m_mdb)
            throw Error(Error::Damaged, QStringLiteral("its first page cannot be read"));
        m_pageCount = quint32(std::min<qint64>(QFileInfo(path).size() / m_mdb->fmt->pg_size,
                                               std::numeric_limits<quint32>::max()));
        mdb_set_date_fmt(m_mdb.get(), dateFormat);
        mdb_set_shortdate_fmt(m_mdb.get(), dateFormat);
        mdb_set_bind_size(m_mdb.get(), bindSize);
        mdb_set_boolean_fmt_numbers(m_mdb.get());
        checkCatalogue();
        if (!mdb_read_catalog(m_mdb.get(), MDB_TABLE))
            throw Error(Error::Damaged, QStringLiteral("its list of tables cannot be read"));
        if (const QString news = m_messages.news(); !news.isEmpty())
            throw libraryError(news);
        for (unsigned i = 0; i < m_mdb->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m_mdb->catalog, i));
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
                return std::make_unique<LibmdbCursor>(m_mdb.get(), entry, m_pageCount, m_messages);
        }
        throw Error(Error::Missing, QStringLiteral("it has no table %1").arg(name));
    }

private:
    // libmdb reads its list of tables from the table MSysObjects, whose definition is on page 2,
    // without checking it: it is checked here first, as every other table is.
    void checkCatalogue()
    {
        MdbCatalogEntry catalogue{};
        catalogue.mdb = m_mdb.get();
        catalogue.object_type = MDB_TABLE;
        catalogue.table_pg = 2;
        std::snprintf(catalogue.object_name, sizeof catalogue.object_name, "%s", "MSysObjects");
        mdb_free_tabledef(readCheckedTable(&catalogue, m_pageCount));
    }

    // Declared first: it catches what libmdb says from the open onwards, and ends last.
    LibraryMessages m_messages;
    Version m_version;
    quint32 m_pageCount = 0;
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
