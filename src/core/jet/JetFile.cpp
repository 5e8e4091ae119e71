/*
 * Recognises a Jet file from its first 21 bytes and tells from its first page whether a password
 * is set. The signature lies before the scrambled part and is read directly, while the password
 * check first descrambles a copy of the page.
 */
#include "JetFile.h"

#include <QFile>

#include <array>
#include <cstring>

namespace JetFile {
namespace {

const QByteArray headerKey("\xC7\xDA\x39\x6B", 4);

int scrambledLength(char version)
{
    return version == 0 ? 126 : 128;
}

} // namespace

Signature signatureOf(const QString& path)
{
    QFile file(path);
    // Unbuffered: a buffered read of the 21 bytes would first set up a 16 KiB buffer, and
    // every open of a catalogue asks.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Signature::None;
    const QByteArray head = file.read(0x15);
    // The 21 bytes are 4 fixed ones, 16 of engine name with its closing zero, and the version at
    // 0x14. A shorter file has no signature.
    if (head.size() < 0x15 || !head.startsWith(QByteArray("\x00\x01\x00\x00", 4)))
        return Signature::None;
    const QByteArray engine = head.mid(4, 16);
    if (engine == QByteArray("Standard ACE DB\0", 16))
        return Signature::Ace;
    if (engine != QByteArray("Standard Jet DB\0", 16))
        return Signature::None;
    switch (head[0x14]) {
    case 0:
        return Signature::Jet3;
    case 1:
        return Signature::Jet4;
    default:
        return Signature::Ace;
    }
}

bool isJet(const QString& path)
{
    const Signature signature = signatureOf(path);
    return signature == Signature::Jet3 || signature == Signature::Jet4;
}

void rc4(const QByteArray& key, char* data, int length)
{
    // RC4 XORs the data with a key stream, so the same call scrambles and descrambles. The key
    // must not be empty, as its size is a divisor below.
    std::array<unsigned char, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xff;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        data[n] = static_cast<char>(static_cast<unsigned char>(data[n]) ^ s[(s[i] + s[j]) & 0xff]);
    }
}

QByteArray descrambledHeader(const QByteArray& firstPage)
{
    QByteArray page = firstPage;
    if (page.size() < 0x100)
        return page;
    // The version byte at 0x14 precedes the scrambled range, so it can be read beforehand to
    // choose the length. A page under 0x100 bytes was returned unchanged above.
    rc4(headerKey, page.data() + headerScrambleStart, scrambledLength(page[0x14]));
    return page;
}

bool hasPassword(const QByteArray& firstPage)
{
    const QByteArray page = descrambledHeader(firstPage);
    if (page.size() < 0x100)
        return false;
    const bool jet3 = page[0x14] == 0;
    // Jet 3 keeps 20 bytes of password in the clear; Jet 4 keeps 40, each XORed with the
    // whole days of the creation date.
    std::array<unsigned char, 4> mask{};
    if (!jet3) {
        double created = 0;
        std::memcpy(&created, page.constData() + creationDateOffset, sizeof created);
        // The range test keeps the cast to qint32 defined; a NaN fails it too and gives 0.
        const qint32 days = (created > -2e9 && created < 2e9) ? qint32(created) : 0;
        // The mask is the day count, lowest byte first: 36526 is 0x8EAE and gives AE 8E 00 00,
        // repeated over the 40 bytes.
        for (int i = 0; i < 4; ++i)
            mask[i] = static_cast<unsigned char>((quint32(days) >> (8 * i)) & 0xff);
    }
    const int length = jet3 ? 20 : 40;
    for (int i = 0; i < length; ++i) {
        // An unset password is all zeros once unmasked, so one nonzero byte is enough to prove a
        // password.
        if ((static_cast<unsigned char>(page[passwordOffset + i]) ^ mask[i % 4]) != 0)
            return true;
    }
    return false;
}

} // namespace JetFile
