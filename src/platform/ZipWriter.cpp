/*
 * Builds a zip archive and passes it to a FileWriter from front to back, never going back to fill
 * in a field. An entry's bytes are deflated into memory first, because the local header before
 * them holds their checksum and sizes; endEntry() then puts out header and data and notes the
 * offset. finish() lists the entries again in the central directory, followed by the end record
 * that points to it. The first error sticks, and opening and committing the FileWriter is left to
 * the caller.
 */
#include "ZipWriter.h"

#include "FileWriter.h"

#include <QDateTime>
#include <QtEndian>

#include <zlib.h>

#include <limits>

namespace {

constexpr quint32 localHeaderSignature = 0x04034b50;
constexpr quint32 centralHeaderSignature = 0x02014b50;
constexpr quint32 endSignature = 0x06054b50;
constexpr quint16 versionNeeded = 20; // deflate
// Bit 11 of an entry's flags says that its name is UTF-8.
constexpr quint16 utf8Names = 1 << 11;
constexpr quint16 deflated = 8;
// Sizes and offsets are written as 32-bit fields, so larger values must be refused before they are
// cut down to fit.
constexpr quint64 zip32Limit = std::numeric_limits<quint32>::max();

// Zip stores its numbers with the low byte first, whatever the machine's own order.
void put16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

struct ZipWriter::Deflater
{
    z_stream stream{};
    bool begun = false;

    ~Deflater()
    {
        // deflateEnd() may only follow a successful deflateInit2(), which an archive without
        // entries never reaches.
        if (begun)
            deflateEnd(&stream);
    }
};

ZipWriter::ZipWriter(FileWriter& file) : m_file(file), m_deflater(std::make_unique<Deflater>())
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate day = now.date();
    const QTime time = now.time();
    // The year since 1980 starts at bit 9 and the month at bit 5: 15 March 2024 gives (44 << 9) |
    // (3 << 5) | 15 = 22639. Earlier years count as 1980.
    m_date = quint16(((std::max(day.year(), 1980) - 1980) << 9) | (day.month() << 5) | day.day());
    // Seconds are halved to fit five bits, so 59 is stored as 29. All entries share this one time.
    m_time = quint16((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
}

ZipWriter::~ZipWriter() = default;

bool ZipWriter::fail(const QString& reason)
{
    if (m_error.isEmpty())
        m_error = reason;
    return false;
}

void ZipWriter::beginEntry(const QString& name)
{
    if (m_inEntry)
        endEntry();
    Entry entry;
    entry.name = name.toUtf8();
    entry.crc = quint32(crc32(0, nullptr, 0));
    m_entries.append(entry);
    m_compressed.clear();
    // Raw deflate (no zlib wrapper), as zip stores it.
    if (m_deflater->begun)
        deflateReset(&m_deflater->stream);
    else if (deflateInit2(&m_deflater->stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                          Z_DEFAULT_STRATEGY) == Z_OK)
        m_deflater->begun = true;
    else
        fail(QStringLiteral("the compression could not be started"));
    m_inEntry = true;
}

bool ZipWriter::deflate(QByteArrayView bytes, bool last)
{
    z_stream& stream = m_deflater->stream;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    char out[1 << 16];
    int result = Z_OK;
    // A full output block means that more may be waiting, so the loop goes on; the last call also
    // repeats until zlib reports the end of the stream. If 1000 bytes of the 65536 stay free,
    // 64536 are appended.
    do {
        stream.next_out = reinterpret_cast<Bytef*>(out);
        stream.avail_out = sizeof out;
        result = ::deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR)
            return fail(QStringLiteral("the compression failed"));
        m_compressed.append(out, qsizetype(sizeof out - stream.avail_out));
    } while (stream.avail_out == 0 || (last && result != Z_STREAM_END));
    if (quint64(m_compressed.size()) > zip32Limit)
        return fail(QStringLiteral("the archive would be larger than 4 GB"));
    return true;
}

bool ZipWriter::write(QByteArrayView bytes)
{
    if (!m_error.isEmpty() || !m_inEntry)
        return m_error.isEmpty() ? fail(QStringLiteral("no entry is open")) : false;
    // zlib takes at most 4 GB a call.
    for (qsizetype from = 0; from < bytes.size(); from += 1 << 30) {
        // Pieces are at most 1 GB: 2.5 GB go in as 1, 1 and 0.5.
        const QByteArrayView piece = bytes.sliced(from, std::min<qsizetype>(1 << 30, bytes.size() - from));
        Entry& entry = m_entries.last();
        // The checksum and the size cover the bytes before compression.
        entry.crc =
            quint32(crc32(entry.crc, reinterpret_cast<const Bytef*>(piece.data()), uInt(piece.size())));
        entry.size += quint64(piece.size());
        if (!deflate(piece, false))
            return false;
    }
    return true;
}

bool ZipWriter::put(QByteArrayView bytes)
{
    if (!m_file.write(bytes))
        return fail(m_file.errorString());
    // Entry offsets and the directory's start are read from this count, so all output must pass
    // through here.
    m_written += quint64(bytes.size());
    return true;
}

bool ZipWriter::endEntry()
{
    if (!m_inEntry)
        return m_error.isEmpty();
    m_inEntry = false;
    // The empty last call makes zlib put out what it still holds and close the stream, also for an
    // entry that got no data.
    if (!m_error.isEmpty() || !deflate({}, true))
        return false;
    Entry& entry = m_entries.last();
    entry.compressedSize = quint64(m_compressed.size());
    entry.offset = m_written;
    if (entry.size > zip32Limit || entry.offset > zip32Limit)
        return fail(QStringLiteral("the archive would be larger than 4 GB"));
    QByteArray header;
    put32(header, localHeaderSignature);
    put16(header, versionNeeded);
    put16(header, utf8Names);
    put16(header, deflated);
    put16(header, m_time);
    put16(header, m_date);
    put32(header, entry.crc);
    put32(header, quint32(entry.compressedSize));
    put32(header, quint32(entry.size));
    put16(header, quint16(entry.name.size()));
    put16(header, 0); // no extra field
    header += entry.name;
    const bool written = put(header) && put(m_compressed);
    m_compressed.clear();
    m_compressed.squeeze();
    return written;
}

bool ZipWriter::finish()
{
    // Ends an entry left open, and stops here too when an earlier step failed.
    if (!endEntry())
        return false;
    const quint64 directoryStart = m_written;
    QByteArray directory;
    for (const Entry& entry : std::as_const(m_entries)) {
        put32(directory, centralHeaderSignature);
        put16(directory, (3 << 8) | versionNeeded); // made on Unix
        put16(directory, versionNeeded);
        put16(directory, utf8Names);
        put16(directory, deflated);
        put16(directory, m_time);
        put16(directory, m_date);
        put32(directory, entry.crc);
        put32(directory, quint32(entry.compressedSize));
        put32(directory, quint32(entry.size));
        put16(directory, quint16(entry.name.size()));
        put16(directory, 0);                      // extra field
        put16(directory, 0);                      // comment
        put16(directory, 0);                      // disk
        put16(directory, 0);                      // internal attributes
        // The upper 16 bits hold the Unix file mode: octal 0100644 is 0x81A4, stored as
        // 0x81A40000.
        put32(directory, quint32(0100644) << 16); // a plain file, rw-r--r--
        put32(directory, quint32(entry.offset));
        directory += entry.name;
    }
    // Checked before the casts below, which would otherwise drop the high bits of the directory's
    // start or size.
    if (directoryStart + quint64(directory.size()) > zip32Limit)
        return fail(QStringLiteral("the archive would be larger than 4 GB"));
    QByteArray end;
    put32(end, endSignature);
    put16(end, 0); // this disk
    put16(end, 0); // the directory's disk
    // The count is written twice, for this disk and for the whole archive, which are the same in a
    // single file.
    put16(end, quint16(m_entries.size()));
    put16(end, quint16(m_entries.size()));
    put32(end, quint32(directory.size()));
    put32(end, quint32(directoryStart));
    put16(end, 0); // no comment
    return put(directory) && put(end);
}
