#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>

class FileWriter;

// A zip archive written into a FileWriter, entry by entry, each compressed (deflate) as its
// bytes come; an entry's compressed bytes are held until it ends, then written with its header,
// so the archive needs no seeking and no data descriptors (every unzip reads it). An archive
// larger than 4 GB, which needs the zip64 extension, is refused.
//
//     FileWriter file(path);
//     ZipWriter zip(file);
//     zip.beginEntry("tellico.xml"); zip.write(bytes) ...; zip.endEntry();
//     if (!zip.finish() || !file.commit()) ... zip.errorString() / file.errorString()
class ZipWriter final
{
public:
    explicit ZipWriter(FileWriter& file);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // A new entry (the one before is ended). The name is stored as UTF-8.
    void beginEntry(const QString& name);
    // The entry's next bytes. Returns false once anything failed.
    bool write(QByteArrayView bytes);
    bool endEntry();
    // Ends the entry still open and writes the archive's directory. The caller commits the file.
    bool finish();

    QString errorString() const { return m_error; }

private:
    struct Entry
    {
        QByteArray name;
        quint32 crc = 0;
        quint64 compressedSize = 0;
        quint64 size = 0;
        quint64 offset = 0;
    };
    struct Deflater;

    bool fail(const QString& reason);
    bool deflate(QByteArrayView bytes, bool last);
    bool put(QByteArrayView bytes);

    FileWriter& m_file;
    std::unique_ptr<Deflater> m_deflater;
    QList<Entry> m_entries;
    bool m_inEntry = false;
    QByteArray m_compressed; // the open entry's, until it ends
    quint64 m_written = 0;   // bytes of the archive so far
    quint16 m_time = 0;      // when it was written, as zip keeps times (MS-DOS)
    quint16 m_date = 0;
    QString m_error;
};
