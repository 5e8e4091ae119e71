#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <functional>
#include <memory>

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
// line decides (a semicolon or a tab when the line has those and no comma, as spreadsheets in
// some countries write). Quotes may surround any field and may hold separators and line
// breaks; LF alone ends a record as well as CR LF.
Table parse(const QString& text, QChar separator = u',');

// The text of a file's bytes: UTF-8 (a byte-order mark is dropped), or Latin-1 when the bytes
// are not UTF-8 (older spreadsheet exports).
QString decode(const QByteArray& bytes);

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

    Source m_source;
    QString m_text;
    qsizetype m_pos = 0;
    bool m_sourceDone = false;
    bool m_done = false;
    int m_line = 1;
    QChar m_separator;
    QString m_error;
};

// A file's text a piece at a time, decoded as decode() decodes it whole: the file is read once
// first to tell UTF-8 from Latin-1. Empty pieces only at its end.
class FileText final
{
public:
    // False, with the reason, when the file cannot be read.
    bool open(const QString& path, QString* error);
    QString next();
    Reader::Source source()
    {
        return [this] { return next(); };
    }

private:
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<QStringDecoder> m_decoder;
    bool m_started = false;
};

} // namespace Csv
