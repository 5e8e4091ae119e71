#include "Csv.h"

#include <QStringDecoder>

namespace Csv {

QString field(const QString& value, QChar separator)
{
    if (value.isNull())
        return {};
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

bool Record::isBlank() const
{
    return fields.size() == 1 && !fields.first().quoted && fields.first().text.isEmpty();
}

namespace {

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

Reader::Reader(Source source, QChar separator) : m_source(std::move(source)), m_separator(separator)
{
    if (!m_separator.isNull())
        return;
    // The first line decides.
    while (!m_sourceDone && m_text.indexOf(u'\n') < 0)
        ensure(m_text.size() + 1);
    m_separator = separatorOf(m_text);
}

bool Reader::ensure(qsizetype count)
{
    while (m_text.size() - m_pos < count && !m_sourceDone) {
        const QString piece = m_source();
        if (piece.isEmpty()) {
            m_sourceDone = true;
            break;
        }
        if (m_pos == m_text.size())
            m_text = piece;
        else
            m_text = m_text.mid(m_pos) + piece;
        m_pos = 0;
    }
    return m_text.size() - m_pos >= count;
}

bool Reader::next(Record& record)
{
    if (m_done)
        return false;
    Record current;
    current.line = m_line;
    Field field;
    bool inQuotes = false;
    bool atFieldStart = true;
    const auto endField = [&] {
        current.fields << field;
        field = Field();
        atFieldStart = true;
    };
    for (;;) {
        if (!ensure(1)) {
            m_done = true;
            if (inQuotes) {
                m_error =
                    QStringLiteral("A quoted field that starts on line %1 is not closed.").arg(current.line);
                return false;
            }
            // A last record without a line break at its end.
            if (!atFieldStart || !current.fields.isEmpty() || field.quoted) {
                endField();
                record = std::move(current);
                return true;
            }
            return false;
        }
        const QChar c = m_text.at(m_pos++);
        if (inQuotes) {
            if (c == u'"') {
                if (ensure(1) && m_text.at(m_pos) == u'"') {
                    field.text += u'"';
                    ++m_pos;
                } else {
                    inQuotes = false;
                }
            } else {
                // The quoted text up to the next quote, taken at once.
                const qsizetype from = m_pos - 1;
                if (c == u'\n')
                    ++m_line;
                for (; m_pos < m_text.size() && m_text.at(m_pos) != u'"'; ++m_pos) {
                    if (m_text.at(m_pos) == u'\n')
                        ++m_line;
                }
                field.text += QStringView(m_text).sliced(from, m_pos - from);
            }
            continue;
        }
        if (c == u'"' && atFieldStart) {
            inQuotes = true;
            field.quoted = true;
            atFieldStart = false;
        } else if (c == m_separator) {
            endField();
        } else if (c == u'\r' && ensure(1) && m_text.at(m_pos) == u'\n') {
            // CR LF ends the record at the LF.
        } else if (c == u'\n') {
            ++m_line;
            endField();
            record = std::move(current);
            return true;
        } else {
            // Text after a closing quote is kept, as spreadsheets do. The plain text up to the
            // next separator or line end is taken at once.
            const qsizetype from = m_pos - 1;
            for (; m_pos < m_text.size(); ++m_pos) {
                const QChar next = m_text.at(m_pos);
                if (next == m_separator || next == u'\r' || next == u'\n')
                    break;
            }
            field.text += QStringView(m_text).sliced(from, m_pos - from);
            atFieldStart = false;
        }
    }
}

Table parse(const QString& text, QChar separator)
{
    bool given = false;
    Reader reader(
        [&]() -> QString {
            if (given)
                return {};
            given = true;
            return text;
        },
        separator);
    Table table;
    table.separator = reader.separator();
    Record record;
    while (reader.next(record))
        table.records << std::move(record);
    table.error = reader.error();
    return table;
}

QString decode(const QByteArray& bytes)
{
    QByteArray data = bytes;
    if (data.startsWith(byteOrderMark))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(data);
    if (!utf8.hasError())
        return text;
    QStringDecoder latin1(QStringDecoder::Latin1);
    return latin1(data);
}

} // namespace Csv

namespace Csv {

bool FileText::open(const QString& path, QString* error)
{
    m_file = std::make_unique<QFile>(path);
    if (!m_file->open(QIODevice::ReadOnly)) {
        if (error)
            *error = m_file->errorString();
        return false;
    }
    // Read through once to tell the encoding, as decode() tells it of the whole.
    QStringDecoder utf8(QStringDecoder::Utf8);
    while (!m_file->atEnd() && !utf8.hasError())
        utf8.decode(m_file->read(1 << 20));
    const bool isUtf8 = !utf8.hasError();
    if (!m_file->seek(0)) {
        if (error)
            *error = m_file->errorString();
        return false;
    }
    // Stateful: a character cut by the end of one piece is finished by the next.
    m_decoder = std::make_unique<QStringDecoder>(isUtf8 ? QStringDecoder::Utf8 : QStringDecoder::Latin1);
    return true;
}

QString FileText::next()
{
    for (;;) {
        QByteArray bytes = m_file->read(1 << 20);
        if (bytes.isEmpty())
            return {};
        if (!m_started && bytes.startsWith(byteOrderMark))
            bytes.remove(0, 3);
        m_started = true;
        QString text = m_decoder->decode(bytes);
        if (!text.isEmpty())
            return text;
    }
}

} // namespace Csv
