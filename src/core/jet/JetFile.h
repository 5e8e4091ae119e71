#pragma once

#include <QByteArray>
#include <QString>

// What the first page of a file says about it, read without any database library: whether it
// is a Jet database at all, of which version, and whether it is protected.
namespace JetFile {

enum class Signature
{
    None, // not a Jet database (an SQLite catalogue, any other file)
    Jet3,
    Jet4,
    Ace // the newer engine's files (".accdb"), which are not read here
};

// The signature of the file at `path`; None for a missing or unreadable file.
Signature signatureOf(const QString& path);
bool isJet(const QString& path);

// The first page after its fixed scrambling is undone (bytes 0x18 onwards use a known RC4 key).
QByteArray descrambledHeader(const QByteArray& firstPage);

// Whether the header records a database password (Jet 4 masks it with the creation date).
bool hasPassword(const QByteArray& firstPage);

// RC4, the stream cipher with which the header (and encoded pages) are scrambled.
void rc4(const QByteArray& key, char* data, int length);

constexpr int headerScrambleStart = 0x18;
constexpr int passwordOffset = 0x42;
constexpr int creationDateOffset = 0x72;
constexpr int databaseKeyOffset = 0x3e;

} // namespace JetFile
