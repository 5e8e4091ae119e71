/*
 * Turns lists of strings into CSV text and CSV text back into records. On the way out record()
 * passes each value to field(), which decides on quoting. On the way in, decode() makes text from
 * a file's bytes and parse() walks it once, character by character, collecting fields into
 * records. Whether a field was quoted is kept, because that alone tells empty text from a missing
 * value after reading.
 */
#include "Csv.h"

#include <QStringDecoder>

namespace Csv {

QString field(const QString& value, QChar separator)
{
    if (value.isNull())
        return {};
    // The test for emptiness comes first, so front() and back() are not reached for an empty
    // string. A value such as a "b" goes out as "a ""b""".
    const bool needsQuotes = value.isEmpty() || value.contains(separator) || value.contains(u'"') ||
                             value.contains(u'\n') || value.contains(u'\r') || value.front().isSpace() ||
                             value.back().isSpace();
    if (!needsQuotes)
        return value;
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString record(const QStringList& values, QChar separator)
{
    QString line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += separator;
        line += field(values[i], separator);
    }
    return line + QStringLiteral("\r\n");
}

QStringList Record::texts() const
{
    QStringList all;
    all.reserve(fields.size());
    for (const Field& f : fields)
        all << f.text;
    return all;
}

// A line that holds only "" is not blank: its one field was quoted.
bool Record::isBlank() const
{
    return fields.size() == 1 && !fields.first().quoted && fields.first().text.isEmpty();
}

namespace {

// A comma wins wherever it stands in the first line: "a;b,c" is split at the comma. Quotes are not
// considered here.
QChar separatorOf(const QString& text)
{
    const qsizetype end = text.indexOf(u'\n');
    const QStringView first = QStringView(text).left(end < 0 ? text.size() : end);
    if (first.contains(u','))
        return u',';
    if (first.contains(u';'))
        return u';';
    if (first.contains(u'\t'))
        return u'\t';
    return u',';
}

} // namespace

Table parse(const QString& text, QChar separator)
{
    Table table;
    table.separator = separator.isNull() ? separatorOf(text) : separator;
    const QChar sep = table.separator;

    Record current;
    Field field;
    int line = 1;
    current.line = line;
    bool inQuotes = false;
    bool atFieldStart = true;
    const auto endField = [&] {
        current.fields << field;
        field = Field();
        atFieldStart = true;
    };
    // The caller raises `line` first, so the next record gets the number of the line after the
    // break.
    const auto endRecord = [&] {
        endField();
        table.records << current;
        current = Record();
        current.line = line;
    };

    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == u'"') {
                // Two quotes inside a quoted field stand for one; the second is skipped, so it
                // cannot close the field.
                if (i + 1 < size && text[i + 1] == u'"') {
                    field.text += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                if (c == u'\n')
                    ++line;
                field.text += c;
            }
            continue;
        }
        // A quote opens a quoted field only as its first character; in 5" x 8" the quotes are
        // plain text.
        if (c == u'"' && atFieldStart) {
            inQuotes = true;
            field.quoted = true;
            atFieldStart = false;
        } else if (c == sep) {
            endField();
        } else if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') {
            // CR LF ends the record at the LF.
        } else if (c == u'\n') {
            ++line;
            endRecord();
        } else {
            // Text after a closing quote is kept, as spreadsheets do.
            field.text += c;
            atFieldStart = false;
        }
    }
    if (inQuotes) {
        table.error =
            QStringLiteral("A quoted field that starts on line %1 is not closed.").arg(current.line);
        return table;
    }
    // A last record without a line break at its end.
    if (!atFieldStart || !current.fields.isEmpty() || field.quoted)
        endRecord();
    return table;
}

QString decode(const QByteArray& bytes)
{
    QByteArray data = bytes;
    if (data.startsWith(byteOrderMark))
        data.remove(0, 3);
    // Stateless makes a sequence cut off at the end of the data count as an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(data);
    if (!utf8.hasError())
        return text;
    // Latin-1 gives every byte a character, so this second reading cannot fail.
    QStringDecoder latin1(QStringDecoder::Latin1);
    return latin1(data);
}

} // namespace Csv
