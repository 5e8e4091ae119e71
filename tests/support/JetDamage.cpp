/*
 * Changes one chosen detail of a Jet 4 catalogue file in place, to give a reader of such files
 * something broken to cope with. damage() loads the whole file, apply() makes the change that
 * belongs to the Kind, and the bytes are written back over the old ones. Tables are found by their
 * first column names, and JetWriter's layout gives the offsets within their definition pages. When
 * something is not where it is expected, an exception is thrown before anything is written, so the
 * file stays as it was.
 */
#include "JetDamage.h"

#include "jet/JetWriter.h"

#include <QFile>
#include <QtEndian>

#include <functional>

#include <stdexcept>

namespace JetDamage {
namespace {

constexpr int pageSize = JetWriter::pageSize;
constexpr int rowCountOffset = 12; // of a Jet 4 data page; the row offsets follow
// Keeps the low 13 bits of a row's offset entry: 0x8fa0 is read as 0x0fa0.
constexpr int offsetMask = 0x1fff;
constexpr char dataPage = 0x01;
constexpr char definitionPage = 0x02;

const JetWriter::DefinitionLayout& layout()
{
    return JetWriter::definitionLayout(Jet::Version::Jet4);
}

// Marked noreturn, so a search such as definitionPageOf() can end with it and needs no return
// value for failure.
[[noreturn]] void unexpected(const QString& what)
{
    throw std::runtime_error(("not a catalogue as our writer writes it: " + what).toStdString());
}

quint16 get16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}
quint32 get32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
void put16(QByteArray& bytes, qsizetype at, quint16 value)
{
    qToLittleEndian<quint16>(value, bytes.data() + at);
}
void put32(QByteArray& bytes, qsizetype at, quint32 value)
{
    qToLittleEndian<quint32>(value, bytes.data() + at);
}

int pageCount(const QByteArray& file)
{
    return int(file.size() / pageSize);
}

// The column names a table definition page lists, in order.
QStringList columnNames(const QByteArray& file, int page)
{
    const qsizetype base = qsizetype(page) * pageSize;
    const int columns = get16(file, base + layout().maxColumns + 4);
    // The names come after the block of fixed-size column entries, in the same order as the
    // entries.
    qsizetype at = base + layout().columnsStart + qsizetype(columns) * layout().entrySize;
    QStringList names;
    for (int i = 0; i < columns; ++i) {
        // The length counts bytes of UTF-16: "BookID" has length 12, is read as 6 characters, and
        // the next name starts 14 bytes on.
        const int length = get16(file, at);
        names << QString::fromUtf16(reinterpret_cast<const char16_t*>(file.constData() + at + 2), length / 2);
        at += 2 + length;
    }
    return names;
}

// The definition page of the table whose columns begin with `firstColumns`.
int definitionPageOf(const QByteArray& file, const QStringList& firstColumns)
{
    for (int page = 3; page < pageCount(file); ++page) {
        // The first page that matches is taken. A table with fewer columns than `firstColumns`
        // cannot match, as the lists then differ in length.
        if (file[qsizetype(page) * pageSize] == definitionPage &&
            columnNames(file, page).mid(0, firstColumns.size()) == firstColumns)
            return page;
    }
    unexpected("no table with the columns " + firstColumns.join(u','));
}

// Where the definition entry of the column `name` starts in the file.
qsizetype columnEntry(const QByteArray& file, int page, const QString& name)
{
    const int index = int(columnNames(file, page).indexOf(name));
    if (index < 0)
        unexpected("no column " + name);
    // Entries and names share one order, so the position of the name is that of the entry: the
    // third column lies two entry sizes after columnsStart.
    return qsizetype(page) * pageSize + layout().columnsStart + qsizetype(index) * layout().entrySize;
}

// A data page names its owner by the number of the definition page, in the four bytes from offset
// 4. The result is in file order and is never empty, as a table without rows throws.
QList<int> dataPagesOf(const QByteArray& file, int definition)
{
    QList<int> pages;
    for (int page = 3; page < pageCount(file); ++page) {
        const qsizetype base = qsizetype(page) * pageSize;
        if (file[base] == dataPage && get32(file, base + 4) == quint32(definition))
            pages << page;
    }
    if (pages.isEmpty())
        unexpected("a table without rows");
    return pages;
}

// Clears the null-mask bit of `column` in every row of its table: the value reads as null.
void makeNullInEveryRow(QByteArray& file, const QStringList& firstColumns, const QString& column)
{
    const int definition = definitionPageOf(file, firstColumns);
    const int number = file[columnEntry(file, definition, column) + layout().entryNumber];
    for (const int page : dataPagesOf(file, definition)) {
        const qsizetype base = qsizetype(page) * pageSize;
        const int rows = get16(file, base + rowCountOffset);
        // Rows are packed from the end of the page towards its start: row 0 ends at the page's
        // end, and each later row ends where the one before it starts.
        int end = pageSize;
        for (int row = 0; row < rows; ++row) {
            const int start = get16(file, base + rowCountOffset + 2 + 2 * row) & offsetMask;
            // A row begins with its column count and ends with the null mask, one bit per column:
            // 10 columns take (10 + 7) / 8 = 2 bytes.
            const int maskSize = (get16(file, base + start) + 7) / 8;
            const qsizetype mask = base + end - maskSize;
            // Column number 9 is bit 1 of the mask's second byte. The value's bytes stay in the
            // row; the mask alone says null.
            file[mask + number / 8] = char(file[mask + number / 8] & ~(1 << (number % 8)));
            end = start;
        }
    }
}

void patchEntry(QByteArray& file, const QStringList& table, const QString& column,
                const std::function<void(QByteArray&, qsizetype)>& patch)
{
    patch(file, columnEntry(file, definitionPageOf(file, table), column));
}

// Two names are needed to tell the tables apart, since the books and the author links both begin
// with BookID.
const QStringList books{"BookID", "BookDescription"};
const QStringList authors{"AuthorID", "AuthorFirstName"};
const QStringList authorLinks{"BookID", "AuthorID"};

// Points tblBook's usage map at row `row` of the page that holds it.
void pointUsageMapAt(QByteArray& file, int row)
{
    const qsizetype at = qsizetype(definitionPageOf(file, books)) * pageSize + layout().usedMap;
    // The pointer's low byte is the row and the three bytes above it the page: 0x00000501 means
    // row 1 of page 5. Writing the first byte alone moves the row and keeps the page.
    file[at] = char(row);
}

// Rows count from 0, so this number is also the first row the page does not have.
int rowsOnUsageMapPage(const QByteArray& file)
{
    const quint32 pointer =
        get32(file, qsizetype(definitionPageOf(file, books)) * pageSize + layout().usedMap);
    return get16(file, qsizetype(pointer >> 8) * pageSize + rowCountOffset);
}

void renameBookTable(QByteArray& file)
{
    // Names in the list of tables are compressed text: a marker, then a byte per character.
    const QByteArray name("\xff\xfetblBook", 9);
    for (qsizetype at = file.indexOf(name); at >= 0; at = file.indexOf(name, at + 1)) {
        // Longer names such as tblBookAuthor begin with the same bytes and have to be passed over.
        const QByteArray after = file.mid(at + name.size(), 6);
        if (!after.startsWith("Author") && !after.startsWith("Topic")) {
            // Gives "tblBoox"; the length is unchanged, so nothing after it moves.
            file[at + name.size() - 1] = 'x';
            return;
        }
    }
    unexpected("no table tblBook in the list of tables");
}

void apply(QByteArray& file, Kind kind)
{
    switch (kind) {
    case Kind::UsageMapRowMissing:
        pointUsageMapAt(file, 0x40);
        return;
    case Kind::UsageMapElsewhere:
        // The first row past the page's last: its offset reads as the start of the page.
        pointUsageMapAt(file, rowsOnUsageMapPage(file));
        return;
    case Kind::LastPageZeroed:
        file.replace(file.size() - pageSize, pageSize, QByteArray(pageSize, '\0'));
        return;
    case Kind::BookIdNullInEveryRow:
        makeNullInEveryRow(file, books, "BookID");
        return;
    case Kind::AuthorIdNullInEveryLink:
        makeNullInEveryRow(file, authorLinks, "AuthorID");
        return;
    case Kind::TitleInCoverSlot: {
        // Found beforehand and still valid inside the patch, as no bytes are inserted. Title and
        // cover then read the same variable slot.
        const qsizetype cover = columnEntry(file, definitionPageOf(file, books), "BookCover");
        patchEntry(file, books, "BookDescription", [cover](QByteArray& bytes, qsizetype at) {
            put16(bytes, at + layout().entryVariable, get16(bytes, cover + layout().entryVariable));
        });
        return;
    }
    case Kind::FirstNameBeyondSlots: {
        // One past the last slot of tblAuthor's four variable columns.
        patchEntry(file, authors, "AuthorFirstName",
                   [](QByteArray& bytes, qsizetype at) { put16(bytes, at + layout().entryVariable, 4); });
        return;
    }
    case Kind::PriceNotFixed:
        patchEntry(file, books, "BookPrice", [](QByteArray& bytes, qsizetype at) {
            bytes[at + layout().entryFlags] = char(bytes[at + layout().entryFlags] & ~0x01);
        });
        return;
    // The definition alone changes; the rows keep the price as it was stored.
    case Kind::PriceOfFourBytes:
        patchEntry(file, books, "BookPrice",
                   [](QByteArray& bytes, qsizetype at) { put16(bytes, at + layout().entryLength, 4); });
        return;
    case Kind::PriceBeyondTheRow:
        patchEntry(file, books, "BookPrice",
                   [](QByteArray& bytes, qsizetype at) { put16(bytes, at + layout().entryFixed, 3000); });
        return;
    case Kind::TitleFixedOverKey:
        // The two changes belong together: the flag makes the title a fixed column, and offset 0
        // then places it at the start of the fixed values.
        patchEntry(file, books, "BookDescription", [](QByteArray& bytes, qsizetype at) {
            bytes[at + layout().entryFlags] = char(bytes[at + layout().entryFlags] | 0x01);
            put16(bytes, at + layout().entryFixed, 0);
        });
        return;
    case Kind::CoverOnTitleNullBit: {
        // A column's number is also its bit in the null mask, so with equal numbers the cover is
        // null exactly where the title is.
        const qsizetype title = columnEntry(file, definitionPageOf(file, books), "BookDescription");
        patchEntry(file, books, "BookCover", [title](QByteArray& bytes, qsizetype at) {
            put16(bytes, at + layout().entryNumber, get16(bytes, title + layout().entryNumber));
        });
        return;
    }
    case Kind::PagesOfUnknownType:
        patchEntry(file, books, "BookPagesText", [](QByteArray& bytes, qsizetype at) { bytes[at] = 0x33; });
        return;
    case Kind::BookTableRenamed:
        renameBookTable(file);
        return;
    case Kind::BookPageLostUncounted: {
        const int definition = definitionPageOf(file, books);
        // With the stored row count at 0, the loss of a page does not show as a count that is too
        // high for the rows found.
        put32(file, qsizetype(definition) * pageSize + layout().rows, 0);
        const QList<int> pages = dataPagesOf(file, definition);
        if (pages.size() < 3)
            unexpected("too few books for three pages");
        // The second of at least three pages, so rows remain before and after the gap. Filled with
        // 0xa5, the page no longer has the type of a data page and names no owner.
        file.replace(qsizetype(pages[1]) * pageSize, pageSize, QByteArray(pageSize, '\xa5'));
        return;
    }
    case Kind::BookCounterChanged: {
        const qsizetype at = qsizetype(definitionPageOf(file, books)) * pageSize + layout().autoNumber;
        // Added and not set, so the counter differs from before whatever its value was.
        put32(file, at, get32(file, at) + 1000);
        return;
    }
    }
}

} // namespace

void damage(const QString& path, Kind kind)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error(("cannot open " + path).toStdString());
    QByteArray bytes = file.readAll();
    apply(bytes, kind);
    // readAll() leaves the position at the end, so without the seek the bytes would be appended.
    // No Kind changes the length, so the write covers the old content fully; a short write counts
    // as failure.
    if (!file.seek(0) || file.write(bytes) != bytes.size())
        throw std::runtime_error(("cannot write " + path).toStdString());
}

} // namespace JetDamage
