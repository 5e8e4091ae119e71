#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Comma-separated values as RFC 4180 has them: records end in CR LF; a field holding the
// separator, a quote, a line break or leading or trailing blanks is quoted, its quotes doubled.
// Files are UTF-8 with a byte-order mark, so spreadsheets read non-Latin text as it is.
namespace Csv {

// One field as written. A null QString is written as nothing and an empty one as "", so a
// reader can tell a missing value from empty text.
QString field(const QString& value, QChar separator = u',');
// One record: its fields joined by the separator, then CR LF.
QString record(const QStringList& values, QChar separator = u',');

inline constexpr char byteOrderMark[] = "\xEF\xBB\xBF";

// A field a spreadsheet would take as a formula (it begins with =, +, -, @, a tab or a CR) with
// a leading ' that makes the spreadsheet show it as text. A field that already begins with 's
// before such a character takes one more, so unmarked() gives back exactly what was marked.
QString markedForSpreadsheets(const QString& value);
QStringList markedForSpreadsheets(const QStringList& values);
// The field without that mark; `wasMarked` tells whether it had one.
QString unmarked(const QString& value, bool* wasMarked = nullptr);

struct Field
{
    QString text;
    bool quoted = false; // written between quotes ("" is empty text, nothing is no value)
};

struct Record
{
    int line = 0; // the line of the file on which the record starts, from 1
    QList<Field> fields;

    QStringList texts() const;
    bool isBlank() const; // an empty line
};

struct Table
{
    QList<Record> records;
    QChar separator = u',';
    QString error; // why the text could not be read (an unterminated quote); empty when read
};

// Reads records from text. The separator is a comma unless `separator` is null: then the first
// line decides (the one of comma, semicolon and tab it holds most often outside quotes, as
// spreadsheets in some countries write semicolons). Quotes may surround any field and may hold
// separators and line breaks; LF alone and CR alone (older Macs) end a record as CR LF does.
Table parse(const QString& text, QChar separator = u',');

// How a file's bytes are read as text.
enum class Encoding
{
    Utf8,    // a stray byte that is not UTF-8 is read as Windows-1252, with a warning
    Utf16LE, // told by its byte-order mark (or its zero bytes)
    Utf16BE,
    Windows1252, // what spreadsheets in Western Europe save as "text" or "CSV"
    Detected,    // another code page, told from the bytes (ISO-8859-2, KOI8-R, Shift_JIS, GB18030, ...)
    NotText      // a zero byte or control characters: a picture, a database, an archive
};

// Tells a file's encoding from its bytes, given a piece at a time: a byte-order mark decides,
// then zero bytes (UTF-16, or no text at all), then UTF-8 unless the bytes that are not UTF-8
// outnumber the characters that are (a few stray ones are read one by one). A file that is not
// UTF-8 is Windows-1252 unless its first megabyte reads better in another code page that
// uchardet names (a Polish, Russian, Japanese or Chinese file); Latin-1 is always read as
// Windows-1252, which it is part of.
class EncodingGuess final
{
public:
    void add(QByteArrayView bytes);
    // True once the bytes seen decide it whatever follows (a mark, a zero byte).
    bool isDecided() const { return m_decided; }
    Encoding encoding() const;
    // The code page of an encoding Detected, as Qt names it ("ISO-8859-2"); empty for the others.
    QByteArray charset() const;

private:
    void addUtf8(QByteArrayView bytes);
    Encoding withoutCodePages() const;

    bool m_started = false;
    bool m_decided = false;
    Encoding m_decidedAs = Encoding::Utf8;
    QByteArray m_pending;
    qint64 m_utf8Characters = 0; // of two bytes or more
    qint64 m_strayBytes = 0;
    qint64 m_controls = 0;
    qint64 m_bytes = 0;
    QByteArray m_sample; // the first bytes, for telling a code page
    mutable std::optional<QByteArray> m_charset;
};

// Decodes a file's bytes a piece at a time in one encoding: a character cut by the end of one
// piece is finished by the next, and the byte-order mark is dropped. Each byte of a UTF-8 file
// that is not UTF-8 is read as Windows-1252 and noted, with its line, in warnings().
class Decoder final
{
public:
    // `charset`: the code page of an encoding Detected (EncodingGuess::charset).
    explicit Decoder(Encoding encoding, const QByteArray& charset = {});
    QString decode(QByteArrayView bytes);
    // What is left at the end of the file (a character cut short).
    QString finish();
    const QStringList& warnings() const { return m_warnings; }

private:
    QString decodeUtf8(QByteArrayView bytes, bool atEnd);
    QString decodeUtf16(QByteArrayView bytes);
    QString decodeCodePage(QByteArrayView bytes);
    void countLines(QStringView text);

    Encoding m_encoding;
    std::unique_ptr<QStringDecoder> m_utf16;
    std::unique_ptr<QStringDecoder> m_codePage; // of an encoding Detected
    bool m_utf16Begun = false;
    QByteArray m_pending; // the start of a character the next piece finishes
    bool m_started = false;
    bool m_afterCr = false;
    int m_line = 1;
    QStringList m_warnings;
};

// A character of Windows-1252 (the bytes 0x80 to 0x9F are its own, the rest those of Latin-1).
QChar windows1252(uchar byte);

// The text of a file's bytes, decoded as Decoder decodes them (encodingOf tells how).
QString decode(const QByteArray& bytes);

// A file is read at most this far: a file that never ends (/dev/zero) is refused, not read.
inline constexpr qint64 maxFileBytes = qint64(4) << 30;
// A record longer than this is no book: the reading stops there.
inline constexpr qsizetype maxRecordLength = 64 << 20;

// Reads records one at a time, as parse() reads them from a whole text, from text that comes a
// piece at a time: a file far larger than memory is read holding one record.
class Reader final
{
public:
    // The next piece of the text; empty once it has all been given.
    using Source = std::function<QString()>;
    explicit Reader(Source source, QChar separator = u',');

    // The next record; false at the end of the text, or when it cannot be read (error()).
    bool next(Record& record);
    QString error() const { return m_error; }
    QChar separator() const { return m_separator; }

private:
    // True when at least `count` characters wait from the current one on.
    bool ensure(qsizetype count);
    // How many of the characters waiting are text whatever the field's state, taken at once
    // rather than one at a time: none that ends a field, a record or a line, and no quote.
    qsizetype plainRun(bool inQuotes) const;

    Source m_source;
    QString m_text;
    qsizetype m_pos = 0;
    bool m_sourceDone = false;
    bool m_done = false;
    int m_line = 1;
    qsizetype m_recordLength = 0;
    qsizetype m_fieldsPerRecord = 0; // of the record before, to make room for the next at once
    QChar m_separator;
    QString m_error;
};

// A file's text a piece at a time, decoded as decode() decodes it whole: the file is read once
// first to tell its encoding. Empty pieces only at its end.
class FileText final
{
public:
    // False, with the reason, when the file cannot be read, is not text, or is longer than
    // `limit` bytes.
    bool open(const QString& path, QString* error, qint64 limit = maxFileBytes);
    QString next();
    Reader::Source source()
    {
        return [this] { return next(); };
    }
    Encoding encoding() const { return m_encoding; }
    QByteArray charset() const { return m_charset; }
    // "line 12: the byte 0xE9 is not UTF-8; it was read as Windows-1252 (é)", for the text read so
    // far; for a code page told from the bytes, which one it was read as.
    QStringList warnings() const;

private:
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<Decoder> m_decoder;
    Encoding m_encoding = Encoding::Utf8;
    QByteArray m_charset;
    qint64 m_limit = maxFileBytes;
    qint64 m_read = 0;
    bool m_finished = false;
};

} // namespace Csv
