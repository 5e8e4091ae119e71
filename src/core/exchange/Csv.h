#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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

} // namespace Csv
