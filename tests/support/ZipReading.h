#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Reads a zip archive the way an unzip program does, for the tests of what the program writes:
// the end record, the central directory, each entry's local header and its bytes (stored or
// deflated), each checked against its CRC-32 and sizes (those of the directory where the entry
// gives them after its data, as LibreOffice writes them).
namespace ZipReading {

struct Archive
{
    QMap<QString, QByteArray> entries; // by name
    QString error;                     // empty when the whole archive was read
};

Archive read(const QByteArray& zip);
Archive readFile(const QString& path);

} // namespace ZipReading
