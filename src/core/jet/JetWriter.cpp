/*
 * Builds a Jet database file page by page: rows are encoded and packed into data pages as they
 * arrive, while usage maps, table definitions and the header follow once row counts and page
 * numbers are known. A caller begins a table, adds its rows, goes on to the next table and ends
 * with finish; the destructor does not do that step. One open data page belongs to the last entry
 * of m_tables, and one open long-value page is shared by the tables. Pages 0 to 2 have fixed uses
 * and the other numbers come from one counter, so pages can reach the file in any order.
 */
#include "JetWriter.h"

#include "JetFile.h"
#include "JetReader.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// Layout of a Jet 4 page and table definition, as mdbtools' notes on the format give them.
constexpr int maxRowsPerPage = 255;  // a page/row pointer keeps the row in one byte
constexpr int inlineMemoLimit = 256; // bytes of text kept inside the row itself
constexpr quint32 catalogueDefinitionPage = 2;
constexpr quint32 systemTableFlags = 0x80000002;
// Only the whole days, 46009, go into the password mask in writeHeader; the field itself keeps the
// half day too.
constexpr double creationDate = 46009.5; // days since 30 December 1899

void put8(QByteArray& bytes, int at, int value)
{
    bytes[at] = char(value & 0xff);
}
// Overwrites two bytes that must already exist, low byte first; higher bits of the value are
// dropped.
void put16(QByteArray& bytes, int at, quint32 value)
{
    qToLittleEndian<quint16>(quint16(value), bytes.data() + at);
}
void put32(QByteArray& bytes, int at, quint32 value)
{
    qToLittleEndian<quint32>(value, bytes.data() + at);
}
// The bytes are added as zeros first because put16 writes only into existing ones.
void append16(QByteArray& bytes, quint32 value)
{
    bytes.append(2, '\0');
    put16(bytes, int(bytes.size()) - 2, value);
}
void append32(QByteArray& bytes, quint32 value)
{
    bytes.append(4, '\0');
    put32(bytes, int(bytes.size()) - 4, value);
}

// One 16-bit unit per QChar with no terminator, so a character outside the basic plane takes four
// bytes.
QByteArray ucs2(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text)
        append16(bytes, c.unicode());
    return bytes;
}

// Jet 4 text: the compressed form (a marker, then one byte per character) when every
// character fits in a byte, plain UCS-2 otherwise.
QByteArray jetText(const QString& text, bool mayCompress)
{
    // Empty text gets no marker and stays zero bytes long. "Fox" compresses to five bytes, ff fe
    // 46 6f 78, instead of six; a single character above 0xff, or a zero one, keeps the whole text
    // in UCS-2.
    const bool compressible =
        mayCompress && !text.isEmpty() &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0 && c.unicode() < 0x100; });
    if (!compressible)
        return ucs2(text);
    QByteArray bytes("\xff\xfe", 2);
    for (const QChar c : text)
        bytes.append(char(c.unicode()));
    return bytes;
}

// encodeRow and tableDefinition both sort columns by this test and must agree. Boolean counts as
// fixed although it takes no bytes among the fixed values.
bool isFixed(JetWriter::Type type)
{
    using T = JetWriter::Type;
    return type != T::Text && type != T::Memo && type != T::Ole;
}

// The bytes a column takes in the fixed part of a row. Boolean falls to the default of 0, since
// its value is the null mask bit. Both the row and the column offsets in the definition are built
// from these sizes.
int fixedSize(JetWriter::Type type)
{
    using T = JetWriter::Type;
    switch (type) {
    case T::Byte:
        return 1;
    case T::Integer:
        return 2;
    case T::Long:
        return 4;
    case T::Currency:
    case T::Double:
        return 8;
    default:
        return 0;
    }
}

int jetTypeCode(JetWriter::Type type)
{
    using T = JetWriter::Type;
    switch (type) {
    case T::Boolean:
        return 0x01;
    case T::Byte:
        return 0x02;
    case T::Integer:
        return 0x03;
    case T::Long:
        return 0x04;
    case T::Currency:
        return 0x05;
    case T::Double:
        return 0x07;
    case T::Text:
        return 0x0a;
    case T::Ole:
        return 0x0b;
    case T::Memo:
        return 0x0c;
    }
    return 0x0a;
}

// A Jet::Currency passes through exactly; other values go by way of a double and are rounded to
// the nearest ten-thousandth, so 12.34 gives 123400.
qint64 tenThousandthsOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<Jet::Currency>())
        return value.value<Jet::Currency>().tenThousandths;
    return std::llround(value.toDouble() * 10000.0);
}

} // namespace

// Jet 4 keeps text as UCS-2 (compressed where it can), Jet 3 one byte per character in the
// file's code page (Windows-1252 here; what it cannot hold becomes '?').
QByteArray JetWriter::text(const QString& value, bool mayCompress) const
{
    if (!m_jet3)
        return jetText(value, mayCompress);
    QByteArray bytes;
    bytes.reserve(value.size());
    // Below 0x80 and from 0xa0 to 0xff the code page and Unicode agree, so the code unit itself is
    // the byte. The result has one byte per QChar, which keeps lengths in characters and in bytes
    // equal for Jet 3.
    for (const QChar c : value)
        bytes.append(c.unicode() < 0x80 || (c.unicode() >= 0xa0 && c.unicode() < 0x100) ? char(c.unicode())
                                                                                        : '?');
    return bytes;
}

// The sizes and offsets that depend on the version are settled here. Their initialisers read
// m_jet3, so it must stay declared before them in the class. Opening truncates at once: an
// existing file is emptied even if finish is never reached.
JetWriter::JetWriter(const QString& path, Jet::Version version)
    : m_file(path), m_jet3(version == Jet::Version::Jet3), m_pageSize(m_jet3 ? 2048 : pageSize),
      m_dataHeaderSize(m_jet3 ? 10 : 14), m_rowCountOffset(m_jet3 ? 8 : 12)
{
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        throw Failure(QStringLiteral("cannot write %1: %2").arg(path, m_file.errorString()).toStdString());
}

JetWriter::~JetWriter() = default;

// Takes the page number at once, long before the page may be written, so a pointer to it can be
// made early. Long-value pages carry the mark "LVAL" in the four bytes where other pages name the
// definition page of their table.
JetWriter::Page JetWriter::newDataPage(quint32 owner, bool longValues)
{
    Page page;
    page.number = allocatePage();
    page.bytes = QByteArray(m_pageSize, '\0');
    page.freeEnd = m_pageSize;
    put8(page.bytes, 0, 0x01);
    put8(page.bytes, 1, 0x01);
    if (longValues)
        std::memcpy(page.bytes.data() + 4, "LVAL", 4);
    else
        put32(page.bytes, 4, owner);
    return page;
}

// The gap between the row offsets, growing up from the header, and the row data, growing down from
// the end. A new page has 4096 - 14 = 4082 bytes free in Jet 4 and 2048 - 10 = 2038 in Jet 3.
int JetWriter::freeSpace(const Page& page) const
{
    return page.freeEnd - (m_dataHeaderSize + 2 * page.rows);
}

int JetWriter::placeRow(Page& page, const QByteArray& row) const
{
    // The two extra bytes are for the row's own offset entry. The page is still untouched here, so
    // a caller given -1 can write it out and try a new one.
    if (page.rows >= maxRowsPerPage || freeSpace(page) < int(row.size()) + 2)
        return -1;
    page.freeEnd -= int(row.size());
    std::memcpy(page.bytes.data() + page.freeEnd, row.constData(), size_t(row.size()));
    // The first row of 100 bytes on a Jet 4 page starts at 4096 - 100 = 3996; that number goes to
    // byte 14, and 3980 bytes remain free.
    put16(page.bytes, m_dataHeaderSize + 2 * page.rows, quint32(page.freeEnd));
    ++page.rows;
    // Row count and free space are renewed with each row, so the page can be written out at any
    // moment.
    put16(page.bytes, m_rowCountOffset, quint32(page.rows));
    put16(page.bytes, 2, quint32(freeSpace(page)));
    return page.rows - 1;
}

void JetWriter::writePage(const Page& page)
{
    // The seek may go past the present end of the file, as pages are not written in number order.
    // A short write counts as a failure too.
    if (!m_file.seek(qint64(page.number) * m_pageSize) || m_file.write(page.bytes) != m_pageSize)
        throw Failure(
            QStringLiteral("cannot write %1: %2").arg(m_file.fileName(), m_file.errorString()).toStdString());
}

// Writes the open data page and credits it to the last table, so it must run before another table
// is added to m_tables. Page numbers are recorded in rising order, which writeUsageMaps relies on.
void JetWriter::flushTablePage()
{
    if (!m_haveDataPage)
        return;
    writePage(m_dataPage);
    m_tables.back().dataPages.push_back(m_dataPage.number);
    m_haveDataPage = false;
}

void JetWriter::beginTable(const QString& name, const QList<Column>& columns)
{
    flushTablePage();
    Table table;
    table.name = name;
    table.columns = columns;
    table.system = name.startsWith(QLatin1String("MSys"));
    // System tables take the fixed page 2, where a reader looks for the catalogue; writeCatalogue
    // relies on this for MSysObjects.
    table.definitionPage = table.system ? catalogueDefinitionPage : allocatePage();
    m_tables.push_back(table);
}

void JetWriter::addRow(const QVariantList& values)
{
    if (m_tables.empty())
        throw Failure("a row before any table");
    Table& table = m_tables.back();
    // Encoding comes before any data page is taken, and may itself allocate and write long-value
    // pages for memos.
    const QByteArray row = encodeRow(table, values);
    // A row may have at most 4080 bytes in Jet 4 and 2036 in Jet 3, with two more for its offset.
    // Whatever passes fits on an empty page, so the second placeRow below cannot fail.
    if (int(row.size()) + 2 > m_pageSize - m_dataHeaderSize)
        throw Failure(QStringLiteral("a row of %1 is too long for a page").arg(table.name).toStdString());
    // The first page is taken only when a row comes, so a table without rows owns no data pages.
    if (!m_haveDataPage) {
        m_dataPage = newDataPage(table.definitionPage, false);
        m_haveDataPage = true;
    }
    if (placeRow(m_dataPage, row) < 0) {
        flushTablePage();
        m_dataPage = newDataPage(table.definitionPage, false);
        m_haveDataPage = true;
        placeRow(m_dataPage, row);
    }
    ++table.rows;
}

// A row: the column count, the fixed-length values at their offsets, the variable-length
// values, their offsets (last first, after the end-of-data offset), their count, and one bit
// per column that is set when the value is not null (for flags: when true).
QByteArray JetWriter::encodeRow(const Table& table, const QVariantList& values)
{
    const int columnCount = int(table.columns.size());
    if (values.size() != columnCount)
        throw Failure(QStringLiteral("a row of %1 has %2 values for %3 columns")
                          .arg(table.name)
                          .arg(values.size())
                          .arg(columnCount)
                          .toStdString());
    // Rounded up to whole bytes: nine columns take two.
    QByteArray nullMask((columnCount + 7) / 8, '\0');
    auto markPresent = [&nullMask](int column) {
        nullMask[column / 8] = char(nullMask[column / 8] | (1 << (column % 8)));
    };

    QByteArray fixed;
    QList<QByteArray> variable;
    for (int i = 0; i < columnCount; ++i) {
        const Column& column = table.columns[i];
        const QVariant& value = values[i];
        const bool null = value.isNull();
        if (isFixed(column.type)) {
            // A null still takes its full width in zeros, because the definition gives each fixed
            // column one offset for all rows.
            QByteArray bytes(fixedSize(column.type), '\0');
            if (column.type == Type::Boolean) {
                // The bit is the value here, so null and false are stored alike.
                if (!null && value.toBool())
                    markPresent(i);
            } else if (!null) {
                markPresent(i);
                switch (column.type) {
                case Type::Byte:
                    put8(bytes, 0, value.toInt());
                    break;
                case Type::Integer:
                    put16(bytes, 0, quint32(value.toInt()));
                    break;
                case Type::Long:
                    put32(bytes, 0, quint32(value.toLongLong()));
                    // Keeps one more than the highest number seen, whatever the order: 3, 7, 5
                    // leaves 8. The table passed in is const, but it is the last one in m_tables,
                    // which is updated instead.
                    if (column.autoNumber)
                        m_tables.back().nextAutoNumber =
                            std::max(m_tables.back().nextAutoNumber, value.toLongLong() + 1);
                    break;
                case Type::Currency:
                    qToLittleEndian<qint64>(tenThousandthsOf(value), bytes.data());
                    break;
                case Type::Double:
                    qToLittleEndian<double>(value.toDouble(), bytes.data());
                    break;
                default:
                    break;
                }
            }
            fixed.append(bytes);
        } else if (null || column.type == Type::Ole) {
            // No bytes, but the column still gets an offset below. The unset mask bit is what
            // tells a null from an empty text, which is marked present.
            variable << QByteArray();
        } else {
            markPresent(i);
            // Text beyond the column's length is cut off without an error; a memo is kept whole,
            // if need be on other pages.
            variable << (column.type == Type::Memo ? memoField(value.toString())
                                                   : text(value.toString().left(column.length), true));
        }
    }

    // Jet 3 keeps the counts and offsets in one byte each, Jet 4 in two.
    const auto appendNumber = [this](QByteArray& bytes, quint32 value) {
        if (m_jet3)
            bytes.append(char(value & 0xff));
        else
            append16(bytes, value);
    };
    QByteArray row;
    appendNumber(row, quint32(columnCount));
    row.append(fixed);
    QList<quint32> offsets;
    for (const QByteArray& bytes : variable) {
        // Offsets count from the start of the row, column count included. A Jet 4 row with a Long
        // and the text "Fox" has the count at 0, the Long at 2 and the text from 6 to 11; then
        // come 11, 6 and 1 in two bytes each and one mask byte, 18 bytes in all.
        offsets << quint32(row.size());
        row.append(bytes);
    }
    // With no variable-length columns this whole trailer is left out and the mask follows the
    // fixed values directly.
    if (!variable.isEmpty()) {
        // Jet 3 rows past 255 bytes need a table of jumps that this writer does not write.
        if (m_jet3 && row.size() > 255)
            throw Failure(
                QStringLiteral("a row of %1 is too long for a Jet 3 file").arg(table.name).toStdString());
        appendNumber(row, quint32(row.size())); // end of data
        for (qsizetype i = offsets.size() - 1; i >= 0; --i)
            appendNumber(row, offsets[i]);
        appendNumber(row, quint32(variable.size()));
    }
    row.append(nullMask);
    // The check above keeps the offsets within one byte; this one counts the trailer and the mask
    // as well.
    if (m_jet3 && !variable.isEmpty() && row.size() > 256)
        throw Failure(
            QStringLiteral("a row of %1 is too long for a Jet 3 file").arg(table.name).toStdString());
    return row;
}

// The twelve bytes a memo keeps in its row: its length with a flag for where the text is
// (0x80 here, after the header; 0x40 one long-value row; 0 a chain of rows), and the page and
// row of the long value.
QByteArray JetWriter::memoField(const QString& text)
{
    const QByteArray bytes = this->text(text, text.size() <= 1024);
    QByteArray field;
    // The limit is on encoded bytes, not characters: in Jet 4, 200 Latin letters make 202 bytes
    // and stay in the row, while 200 Cyrillic ones make 400 and move out.
    if (bytes.size() <= (m_jet3 ? 32 : inlineMemoLimit)) { // Jet 3 rows stay short
        append32(field, quint32(bytes.size()) | 0x80000000u);
        append32(field, 0);
        append32(field, 0);
        field.append(bytes);
        return field;
    }
    bool singleRow = false;
    const quint32 pointer = storeLongValue(bytes, singleRow);
    // The length shares its number with the flag in the top bits: 500 bytes in a single row give
    // 0x400001f4.
    append32(field, quint32(bytes.size()) | (singleRow ? 0x40000000u : 0u));
    append32(field, pointer);
    append32(field, 0);
    return field;
}

// Stores a memo outside its row and returns the pointer to it: the page number shifted up by eight
// bits, with the row in the low byte. Page 0x12, row 3 gives 0x1203. The caller needs singleRow to
// set the right flag beside the pointer.
quint32 JetWriter::storeLongValue(const QByteArray& bytes, bool& singleRow)
{
    const int longValueChunk = this->longValueChunk();
    // The chunk is 4076 bytes in Jet 4 and 2032 in Jet 3: an empty page less the row's offset
    // entry and the four-byte pointer a chained piece needs.
    if (bytes.size() <= longValueChunk) {
        singleRow = true;
        // These are the same tests placeRow makes, so the call below finds room. The page stays
        // open for later memos, of other tables too, and is written when the next value does not
        // fit or in finish.
        if (!m_haveLongValuePage || freeSpace(m_longValuePage) < int(bytes.size()) + 2 ||
            m_longValuePage.rows >= maxRowsPerPage) {
            if (m_haveLongValuePage)
                writePage(m_longValuePage);
            m_longValuePage = newDataPage(0, true);
            m_haveLongValuePage = true;
        }
        const int row = placeRow(m_longValuePage, bytes);
        return (m_longValuePage.number << 8) | quint32(row);
    }
    // A chain: each piece on a page of its own, led by the pointer to the next piece.
    singleRow = false;
    // Rounded up: 10000 bytes in Jet 4 make three pieces of 4076, 4076 and 1848.
    const qsizetype pieces = (bytes.size() + longValueChunk - 1) / longValueChunk;
    std::vector<Page> pages;
    // All pages are numbered before any is filled, because each piece begins with the number of
    // the page after it.
    for (qsizetype i = 0; i < pieces; ++i)
        pages.push_back(newDataPage(0, true));
    for (qsizetype i = 0; i < pieces; ++i) {
        QByteArray row;
        // Each piece is row 0 of its page, so the shifted page number is the whole pointer; 0 ends
        // the chain.
        append32(row, i + 1 < pieces ? (pages[size_t(i + 1)].number << 8) : 0);
        row.append(bytes.mid(i * longValueChunk, longValueChunk));
        placeRow(pages[size_t(i)], row);
        writePage(pages[size_t(i)]);
    }
    return pages.front().number << 8;
}

const JetWriter::DefinitionLayout& JetWriter::definitionLayout(Jet::Version version)
{
    // The values follow the order of the struct's fields. Those after entrySize count from the
    // start of a column's entry, not of the page: in Jet 4 the flags of the third column are at 63
    // + 2 * 25 + 15 = 128.
    static constexpr DefinitionLayout jet4{16, 20, 40, 41, 55, 59, 63, 25, 5, 7, 9, 11, 15, 21, 23};
    static constexpr DefinitionLayout jet3{12, 16, 20, 21, 35, 39, 43, 18, 1, 3, 5, 9, 13, 14, 16};
    return version == Jet::Version::Jet3 ? jet3 : jet4;
}

// Builds the page from the table's final state: the row count, the next automatic number and both
// map pointers are copied as they stand, so rows must be complete and writeUsageMaps done. The
// array starts as the fixed header, grows by entries and names, and is padded at the end.
QByteArray JetWriter::tableDefinition(const Table& table) const
{
    const DefinitionLayout& at = definitionLayout(m_jet3 ? Jet::Version::Jet3 : Jet::Version::Jet4);

    const int columnCount = int(table.columns.size());
    QByteArray page(at.columnsStart, '\0');
    put8(page, 0, 0x02);
    put8(page, 1, 0x01);
    if (m_jet3)
        std::memcpy(page.data() + 2, "VC", 2);
    put32(page, at.rows, table.rows);
    put32(page, at.autoNumber, quint32(table.nextAutoNumber));
    if (!m_jet3)
        put8(page, 24, 0x01);
    put8(page, at.tableType, table.system ? 0x53 : 0x4e);
    int variableCount = 0;
    for (const Column& column : table.columns)
        variableCount += isFixed(column.type) ? 0 : 1;
    put16(page, at.maxColumns, quint32(columnCount));
    put16(page, at.maxColumns + 2, quint32(variableCount));
    put16(page, at.maxColumns + 4, quint32(columnCount));
    put32(page, at.usedMap, table.usedMapPointer);
    put32(page, at.freeMap, table.freeMapPointer);

    int fixedOffset = 0;
    int variableIndex = 0;
    for (int i = 0; i < columnCount; ++i) {
        const Column& column = table.columns[i];
        QByteArray entry(at.entrySize, '\0');
        put8(entry, 0, jetTypeCode(column.type));
        put16(entry, at.entryNumber, quint32(i));
        put16(entry, at.entryRowNumber, quint32(i));
        int flags = 0x02; // may be null
        if (isFixed(column.type)) {
            flags |= 0x01;
            // Counted from the first fixed value, leaving out the column count that opens the row.
            // Long, Boolean, Double get 0, 4 and 4, as the Boolean adds nothing.
            put16(entry, at.entryFixed, quint32(fixedOffset));
            fixedOffset += fixedSize(column.type);
        } else {
            // The place among the variable-length columns alone, which picks the column's offset
            // in the row's trailer.
            put16(entry, at.entryVariable, quint32(variableIndex++));
        }
        if (column.autoNumber)
            flags |= 0x04;
        put8(entry, at.entryFlags, flags);
        switch (column.type) {
        case Type::Text:
        case Type::Memo:
            if (m_jet3) {
                put16(entry, 7, 0x409); // general sort order
                put16(entry, 9, 1252);  // code page
            } else {
                put16(entry, 11, 0x409); // general sort order
                put8(entry, 16, 0x01);   // compressed text
            }
            // The length is in bytes: 255 characters are 510 in Jet 4 and 255 in Jet 3. A memo's
            // length stays zero.
            if (column.type == Type::Text)
                put16(entry, at.entryLength, quint32(column.length * (m_jet3 ? 1 : 2)));
            break;
        case Type::Currency:
            put8(entry, at.entryMisc, 4);
            put8(entry, at.entryMisc + 1, 19);
            put16(entry, at.entryLength, 8);
            break;
        case Type::Boolean:
            put16(entry, at.entryLength, 1);
            break;
        default:
            put16(entry, at.entryLength, quint32(fixedSize(column.type)));
            break;
        }
        page.append(entry);
    }
    // The names come after all the entries, in the same order, each led by its length in bytes:
    // "Name" has 8 in Jet 4 and 4 in Jet 3.
    for (const Column& column : table.columns) {
        const QByteArray name = m_jet3 ? text(column.name, false) : ucs2(column.name);
        if (m_jet3)
            page.append(char(name.size()));
        else
            append16(page, quint32(name.size()));
        page.append(name);
    }
    append16(page, 0xffff); // no per-column usage maps
    if (page.size() > m_pageSize)
        throw Failure(
            QStringLiteral("the definition of %1 does not fit in one page").arg(table.name).toStdString());
    // The length leaves out the first eight bytes. It is taken after the names and the end mark
    // are in, but before the padding, which would be counted otherwise.
    put32(page, 8, quint32(page.size() - 8));
    if (!m_jet3)
        put16(page, 2, quint32(m_pageSize - page.size() - 8));
    page.append(m_pageSize - page.size(), '\0');
    return page;
}

// Each table's two usage maps, rows of map pages: the pages it owns (a bit per page from
// the first one) and the pages with free space (none: the file is written once).
void JetWriter::writeUsageMaps()
{
    Page page = newDataPage(0, false);
    // Returns a pointer in the same page-and-row form as long values. A full page is written and
    // replaced, and only a map too big for an empty page fails.
    auto place = [this, &page](const QByteArray& map) {
        int row = placeRow(page, map);
        if (row < 0) {
            writePage(page);
            page = newDataPage(0, false);
            row = placeRow(page, map);
            if (row < 0)
                throw Failure("a usage map does not fit in a page");
        }
        return (page.number << 8) | quint32(row);
    };
    for (Table& table : m_tables) {
        const quint32 first = table.dataPages.empty() ? 0 : table.dataPages.front();
        const quint32 last = table.dataPages.empty() ? 0 : table.dataPages.back();
        // Five bytes, the last four for the first page number, then the bits up to the last page.
        // Pages 10, 12 and 19 span two bytes with bits 0, 2 and 9 set, 05 02; the gaps are pages
        // taken for other uses.
        QByteArray used(5 + int((last - first) / 8 + 1), '\0');
        put32(used, 1, first);
        for (const quint32 number : table.dataPages) {
            const quint32 bit = number - first;
            used[5 + int(bit / 8)] = char(used[5 + int(bit / 8)] | (1 << (bit % 8)));
        }
        if (table.dataPages.empty())
            used[5] = 0;
        // The shortest map: the same five leading bytes and one byte with no bit set.
        QByteArray free(6, '\0');
        put32(free, 1, first);
        table.usedMapPointer = place(used);
        table.freeMapPointer = place(free);
    }
    // The lambda writes a page only when it is full, so the last one is still in memory.
    writePage(page);
}

// MSysObjects: the row of each table names its definition page; the reader finds the
// catalogue itself through its definition on page 2.
void JetWriter::writeCatalogue()
{
    // beginTable and addRow work on the end of m_tables, so the other tables are set aside while
    // the catalogue is written like any table. finish must have flushed the open data page before,
    // as no table is left here to credit it to.
    std::vector<Table> user = std::move(m_tables);
    m_tables.clear();
    beginTable(QStringLiteral("MSysObjects"), {{QStringLiteral("Id"), Type::Long},
                                               {QStringLiteral("ParentId"), Type::Long},
                                               {QStringLiteral("Name"), Type::Text, false, 128},
                                               {QStringLiteral("Type"), Type::Integer},
                                               {QStringLiteral("Flags"), Type::Long},
                                               {QStringLiteral("LvProp"), Type::Ole}});
    addRow({catalogueDefinitionPage, 0, QStringLiteral("MSysObjects"), 1, systemTableFlags, QVariant()});
    for (const Table& table : user)
        addRow({table.definitionPage, 0, table.name, 1, table.system ? systemTableFlags : 0u, QVariant()});
    // Must come while the catalogue is still the last table, or its page would be credited to
    // another one.
    flushTablePage();
    Table catalogue = std::move(m_tables.back());
    m_tables = std::move(user);
    // Back in the list, the catalogue gets its usage maps and definition page along with the rest.
    m_tables.push_back(std::move(catalogue));
}

void JetWriter::writeHeader()
{
    QByteArray page(m_pageSize, '\0');
    // The text has zero bytes inside it, so it is copied by count and not as a C string.
    std::memcpy(page.data(), "\x00\x01\x00\x00Standard Jet DB\x00", 20);
    put32(page, 0x14, m_jet3 ? 0 : 1);
    put16(page, 0x3c, 1252);
    put16(page, m_jet3 ? 0x3a : 0x6e, 0x409);
    if (m_jet3) {
        // Jet 3 keeps up to 20 bytes of password in the clear.
        const QByteArray password = text(m_password.left(20), false);
        std::memcpy(page.data() + JetFile::passwordOffset, password.constData(), size_t(password.size()));
    } else {
        qToLittleEndian<double>(creationDate, page.data() + JetFile::creationDateOffset);
        // The password field holds the password XORed with the whole days of the creation date.
        const quint32 days = quint32(qint32(creationDate));
        const QByteArray password = ucs2(m_password.left(20)).leftJustified(40, '\0');
        // The day count is used as four bytes, low one first, over and over: 46009 is 0xb3b9,
        // giving b9 b3 00 00. The zero padding is masked as well.
        for (int i = 0; i < 40; ++i)
            page[JetFile::passwordOffset + i] = char(password[i] ^ char((days >> (8 * (i % 4))) & 0xff));
    }
    // Scrambles the bytes in place, so fields in that range must be set before this call.
    JetFile::rc4(QByteArray("\xC7\xDA\x39\x6B", 4), page.data() + JetFile::headerScrambleStart,
                 m_jet3 ? 126 : 128);
    writePage(Page{0, page});
    Page globalMap = newDataPage(0, false);
    // newDataPage has just taken a number from the counter; giving it back leaves no unused page
    // behind.
    --m_nextPage; // page 1 is reserved, not allocated
    globalMap.number = 1;
    writePage(globalMap);
}

// The order matters: the catalogue adds data pages that the usage maps must cover, and the
// definitions hold pointers to those maps. A second call after success does nothing.
void JetWriter::finish()
{
    if (m_finished)
        return;
    flushTablePage();
    if (m_haveLongValuePage) {
        writePage(m_longValuePage);
        m_haveLongValuePage = false;
    }
    writeCatalogue();
    writeUsageMaps();
    for (const Table& table : m_tables)
        writePage(Page{table.definitionPage, tableDefinition(table)});
    writeHeader();
    // Buffered bytes may fail only when they reach the disk, so the flush is checked before the
    // file is closed.
    if (!m_file.flush())
        throw Failure(
            QStringLiteral("cannot write %1: %2").arg(m_file.fileName(), m_file.errorString()).toStdString());
    m_file.close();
    m_finished = true;
}
