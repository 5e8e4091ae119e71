/*
 * Unpacks a zip archive held in memory and checks it strictly, so that a test can prove an archive
 * well formed as well as read its entries. read() finds the end record, walks the central
 * directory from there, and compares each entry with its local header, size and CRC. The first
 * mismatch stops the walk and is described in the archive's error.
 */
#include "ZipReading.h"

#include <QFile>
#include <QtEndian>

#include <zlib.h>

namespace ZipReading {
namespace {

// Does no bounds check; read() makes sure that the record's fixed part lies within the bytes
// before it calls this or at32().
quint16 at16(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

quint32 at32(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

bool inflateRaw(const QByteArray& compressed, qsizetype size, QByteArray* out)
{
    z_stream stream{};
    // Negative window bits select raw deflate data, which is how zip stores it, without the zlib
    // header and checksum.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    out->resize(size);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out->data());
    stream.avail_out = uInt(size);
    const int result = inflate(&stream, Z_FINISH);
    // The stream must end exactly at the stated size and use up all its input.
    const bool whole = result == Z_STREAM_END && stream.total_out == uLong(size) && stream.avail_in == 0;
    inflateEnd(&stream);
    return whole;
}

} // namespace

Archive read(const QByteArray& zip)
{
    Archive archive;
    // Entries read before the failure stay in the result, so callers must look at error first.
    const auto fail = [&archive](const QString& why) {
        archive.error = why;
        return archive;
    };
    // Searched from the back, as the record closes the file. Its fixed part takes 22 bytes.
    const qsizetype end = zip.lastIndexOf(QByteArrayView("PK\x05\x06", 4));
    if (end < 0 || end + 22 > zip.size())
        return fail(QStringLiteral("no end record"));
    const int count = at16(zip, end + 10);
    qsizetype central = at32(zip, end + 16);
    // The directory must end where the end record begins: one at 1000 with 200 bytes needs the
    // record at 1200.
    if (at16(zip, end + 8) != count || central + qsizetype(at32(zip, end + 12)) != end)
        return fail(QStringLiteral("the end record does not match the directory"));
    for (int i = 0; i < count; ++i) {
        if (central + 46 > end || at32(zip, central) != 0x02014b50)
            return fail(QStringLiteral("entry %1 of the directory is damaged").arg(i));
        const quint16 method = at16(zip, central + 10);
        const quint32 crc = at32(zip, central + 16);
        const quint32 compressedSize = at32(zip, central + 20);
        const quint32 size = at32(zip, central + 24);
        const int nameLength = at16(zip, central + 28);
        const int extraLength = at16(zip, central + 30);
        const int commentLength = at16(zip, central + 32);
        const qsizetype local = at32(zip, central + 42);
        const QString name = QString::fromUtf8(zip.mid(central + 46, nameLength));
        central += 46 + nameLength + extraLength + commentLength;
        if (local + 30 > zip.size() || at32(zip, local) != 0x04034b50)
            return fail(name + QStringLiteral(": no local header"));
        // With a data descriptor (flag 3) the sizes and CRC follow the data, not the local header.
        const bool sizesAfter = at16(zip, local + 6) & 0x8;
        if ((!sizesAfter && (at32(zip, local + 14) != crc || at32(zip, local + 18) != compressedSize ||
                             at32(zip, local + 22) != size)) ||
            at16(zip, local + 26) != nameLength || zip.mid(local + 30, nameLength) != name.toUtf8())
            return fail(name + QStringLiteral(": the local header differs from the directory"));
        // The extra field's length comes from the local header, as it may differ from the
        // directory's.
        const qsizetype data = local + 30 + nameLength + at16(zip, local + 28);
        const QByteArray compressed = zip.mid(data, compressedSize);
        QByteArray bytes;
        if (method == 0)
            bytes = compressed;
        else if (method != 8 || !inflateRaw(compressed, size, &bytes))
            return fail(name + QStringLiteral(": cannot be inflated"));
        // mid() shortens data that runs past the end of the file, so for stored entries this size
        // check catches a cut archive.
        if (quint32(bytes.size()) != size ||
            quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()))) != crc)
            return fail(name + QStringLiteral(": the CRC does not match"));
        archive.entries.insert(name, bytes);
    }
    return archive;
}

Archive readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Archive archive;
        archive.error = file.errorString();
        return archive;
    }
    return read(file.readAll());
}

} // namespace ZipReading
