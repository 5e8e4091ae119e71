#include "Csv.h"

#include <QStringDecoder>

#include <uchardet/uchardet.h>

#include <algorithm>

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

namespace {

bool startsFormula(QChar c)
{
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// True when the text is 's (any number, none included) before a character that starts a formula.
bool quotesBeforeFormula(const QString& value, qsizetype from)
{
    qsizetype i = from;
    while (i < value.size() && value.at(i) == u'\'')
        ++i;
    return i < value.size() && startsFormula(value.at(i));
}

} // namespace

QString markedForSpreadsheets(const QString& value)
{
    if (value.isEmpty() || !quotesBeforeFormula(value, 0))
        return value;
    return u'\'' + value;
}

QStringList markedForSpreadsheets(const QStringList& values)
{
    QStringList marked;
    marked.reserve(values.size());
    for (const QString& value : values)
        marked << markedForSpreadsheets(value);
    return marked;
}

QString unmarked(const QString& value, bool* wasMarked)
{
    const bool marked = value.startsWith(u'\'') && quotesBeforeFormula(value, 1);
    if (wasMarked)
        *wasMarked = marked;
    return marked ? value.mid(1) : value;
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

// The first line's most frequent separator outside quotes; a comma when none is more frequent.
QChar separatorOf(const QString& text)
{
    int commas = 0;
    int semicolons = 0;
    int tabs = 0;
    bool inQuotes = false;
    for (const QChar c : text) {
        if (c == u'"')
            inQuotes = !inQuotes;
        else if (!inQuotes && (c == u'\n' || c == u'\r'))
            break;
        else if (!inQuotes && c == u',')
            ++commas;
        else if (!inQuotes && c == u';')
            ++semicolons;
        else if (!inQuotes && c == u'\t')
            ++tabs;
    }
    if (semicolons > commas && semicolons >= tabs)
        return u';';
    if (tabs > commas && tabs > semicolons)
        return u'\t';
    return u',';
}

} // namespace

Reader::Reader(Source source, QChar separator) : m_source(std::move(source)), m_separator(separator)
{
    if (!m_separator.isNull())
        return;
    // The first line decides (a file too long for a line is refused by the reading).
    while (!m_sourceDone && m_text.indexOf(u'\n') < 0 && m_text.indexOf(u'\r') < 0 &&
           m_text.size() < maxRecordLength)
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

qsizetype Reader::plainRun(bool inQuotes) const
{
    // Never past the longest record, so that the character beyond it is refused as before.
    const qsizetype most = std::min(m_text.size() - m_pos, maxRecordLength - m_recordLength);
    const char16_t* const at = reinterpret_cast<const char16_t*>(m_text.constData()) + m_pos;
    const char16_t separator = m_separator.unicode();
    qsizetype count = 0;
    while (count < most) {
        const char16_t c = at[count];
        if (c == u'"' || c == u'\n' || c == u'\r' || (!inQuotes && c == separator))
            break;
        ++count;
    }
    return count;
}

bool Reader::next(Record& record)
{
    if (m_done)
        return false;
    Record current;
    current.line = m_line;
    current.fields.reserve(m_fieldsPerRecord);
    m_recordLength = 0;
    Field field;
    bool inQuotes = false;
    bool atFieldStart = true;
    const auto endField = [&] {
        current.fields << std::move(field);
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
                m_fieldsPerRecord = current.fields.size();
                record = std::move(current);
                return true;
            }
            return false;
        }
        if (const qsizetype run = plainRun(inQuotes); run > 0) {
            field.text += QStringView(m_text).mid(m_pos, run);
            m_pos += run;
            m_recordLength += run;
            atFieldStart = false;
            continue;
        }
        const QChar c = m_text.at(m_pos++);
        if (++m_recordLength > maxRecordLength) {
            m_done = true;
            m_error = QStringLiteral("The record that starts on line %1 is longer than %2 characters: the "
                                     "file is not a table of books.")
                          .arg(current.line)
                          .arg(maxRecordLength);
            return false;
        }
        if (inQuotes) {
            if (c == u'"') {
                if (ensure(1) && m_text.at(m_pos) == u'"') {
                    field.text += u'"';
                    ++m_pos;
                } else {
                    inQuotes = false;
                }
            } else {
                if (c == u'\n' || (c == u'\r' && !(ensure(1) && m_text.at(m_pos) == u'\n')))
                    ++m_line;
                field.text += c;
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
        } else if (c == u'\n' || c == u'\r') {
            ++m_line;
            endField();
            m_fieldsPerRecord = current.fields.size();
            record = std::move(current);
            return true;
        } else {
            // Text after a closing quote is kept, as spreadsheets do.
            field.text += c;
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

namespace {

// The length of the UTF-8 character that starts at `at`, 1 to 4; 0 when the bytes there are not
// UTF-8; -1 when they end before the character does (the next piece may finish it).
int utf8Length(QByteArrayView bytes, qsizetype at)
{
    const auto c = uchar(bytes[at]);
    if (c < 0x80)
        return 1;
    const int length = c >= 0xC2 && c <= 0xDF   ? 2
                       : c >= 0xE0 && c <= 0xEF ? 3
                       : c >= 0xF0 && c <= 0xF4 ? 4
                                                : 0;
    for (int i = 1; i < length; ++i) {
        if (at + i >= bytes.size())
            return -1;
        const auto d = uchar(bytes[at + i]);
        if ((d & 0xC0) != 0x80)
            return 0;
        // Overlong forms, surrogates and numbers past U+10FFFF are not UTF-8.
        if (i == 1 && ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) || (c == 0xF0 && d < 0x90) ||
                       (c == 0xF4 && d > 0x8F)))
            return 0;
    }
    return length;
}

// Where the bytes end at the last whole character: a character cut short at the end is left
// for the next piece.
qsizetype wholeCharactersEnd(QByteArrayView bytes)
{
    for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const qsizetype at = bytes.size() - back;
        const auto c = uchar(bytes[at]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for the first
        return utf8Length(bytes, at) == -1 ? at : bytes.size();
    }
    return bytes.size();
}

bool isControl(uchar c)
{
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A;
}

constexpr int maxWarnings = 50;

// The bytes a code page is told from: enough for any list of books to show its letters.
constexpr qsizetype codePageSample = 1 << 20;

// How well a decoding reads as text: each letter beyond ASCII counts for it (one of a script
// written with two bytes or more, Han or Kana, as two), what no text holds (C1 controls, box
// drawing, private use, bytes the code page lacks) against it.
int readability(QStringView text)
{
    int score = 0;
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            continue;
        if (c.isLetter() || c.isMark() || c.isSurrogate())
            score += c.unicode() >= 0x800 ? 2 : 1;
        else if ((c.unicode() >= 0x80 && c.unicode() < 0xA0) ||
                 (c.unicode() >= 0x2500 && c.unicode() < 0x2600) || c.category() == QChar::Other_PrivateUse ||
                 c == QChar::ReplacementCharacter)
            score -= 2;
    }
    return score;
}

// Whether most letters beyond ASCII are of another script than Latin (Cyrillic, Greek, Kana, Han).
bool mostlyOtherScripts(QStringView text)
{
    qsizetype latin = 0;
    qsizetype other = 0;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 && c.isLetter())
            ++(c.script() == QChar::Script_Latin ? latin : other);
    }
    return other > latin;
}

QString asWindows1252(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes)
        text += windows1252(uchar(byte));
    return text;
}

// The code page uchardet names for bytes that are not UTF-8, when Qt can read it and the text
// reads better so than as Windows-1252; empty otherwise. uchardet takes short Western text for
// a Latin code page now and then (ISO-8859-3 for German, ISO-8859-10 for Spanish), whose letters
// are mostly those of Windows-1252: such a code page must read better, not as well.
QByteArray codePageOf(const QByteArray& sample)
{
    const std::unique_ptr<uchardet, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
    if (!detector || uchardet_handle_data(detector.get(), sample.constData(), size_t(sample.size())) != 0)
        return {};
    uchardet_data_end(detector.get());
    const QByteArray name = QByteArray(uchardet_get_charset(detector.get())).toUpper();
    static const QList<QByteArray> western{"", "ASCII", "UTF-8", "WINDOWS-1252", "ISO-8859-1", "ISO-8859-15"};
    if (western.contains(name))
        return {};
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return {};
    const QString detected = decoder.decode(sample);
    if (decoder.hasError())
        return {};
    const int better = readability(detected) - readability(asWindows1252(sample));
    return better > 0 || (better == 0 && mostlyOtherScripts(detected)) ? name : QByteArray();
}

} // namespace

QChar windows1252(uchar byte)
{
    // 0x80 to 0x9F; the five bytes Windows-1252 leaves out are read as Latin-1 reads them.
    static constexpr char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return byte >= 0x80 && byte <= 0x9F ? QChar(high[byte - 0x80]) : QChar(byte);
}

void EncodingGuess::add(QByteArrayView bytes)
{
    if (m_decided || bytes.isEmpty())
        return;
    m_bytes += bytes.size();
    if (!m_started) {
        m_started = true;
        const auto decide = [this](Encoding encoding) {
            m_decided = true;
            m_decidedAs = encoding;
        };
        if (bytes.startsWith(byteOrderMark))
            return decide(Encoding::Utf8);
        if (bytes.startsWith("\xFF\xFE"))
            return decide(Encoding::Utf16LE);
        if (bytes.startsWith("\xFE\xFF"))
            return decide(Encoding::Utf16BE);
        // UTF-16 without its mark: Latin letters have a zero byte on one side only.
        const QByteArrayView head = bytes.first(std::min<qsizetype>(bytes.size(), 4096));
        int zerosEven = 0;
        int zerosOdd = 0;
        for (qsizetype i = 0; i < head.size(); ++i)
            (i % 2 ? zerosOdd : zerosEven) += head[i] == 0;
        const qsizetype pairs = head.size() / 2;
        if (pairs > 0 && zerosOdd * 10 >= pairs * 4 && zerosEven == 0)
            return decide(Encoding::Utf16LE);
        if (pairs > 0 && zerosEven * 10 >= pairs * 4 && zerosOdd == 0)
            return decide(Encoding::Utf16BE);
    }
    if (bytes.contains('\0')) {
        m_decided = true;
        m_decidedAs = Encoding::NotText;
        return;
    }
    if (m_sample.size() < codePageSample)
        m_sample += bytes.first(std::min<qsizetype>(bytes.size(), codePageSample - m_sample.size()));
    addUtf8(bytes);
}

void EncodingGuess::addUtf8(QByteArrayView bytes)
{
    const QByteArray data = m_pending + bytes.toByteArray();
    m_pending.clear();
    for (qsizetype i = 0; i < data.size();) {
        const int length = utf8Length(data, i);
        if (length == -1) {
            m_pending = data.mid(i);
            break;
        }
        if (length == 0)
            ++m_strayBytes;
        else if (length > 1)
            ++m_utf8Characters;
        else
            m_controls += isControl(uchar(data[i]));
        i += std::max(length, 1);
    }
}

Encoding EncodingGuess::encoding() const
{
    const Encoding encoding = withoutCodePages();
    return encoding == Encoding::Windows1252 && !charset().isEmpty() ? Encoding::Detected : encoding;
}

QByteArray EncodingGuess::charset() const
{
    if (withoutCodePages() != Encoding::Windows1252)
        return {};
    if (!m_charset)
        m_charset = codePageOf(m_sample);
    return *m_charset;
}

Encoding EncodingGuess::withoutCodePages() const
{
    if (m_decided)
        return m_decidedAs;
    // A text file has a control character here and there at most.
    if (m_controls > 8 && m_controls * 50 > m_bytes)
        return Encoding::NotText;
    return m_strayBytes + (m_pending.isEmpty() ? 0 : 1) > m_utf8Characters ? Encoding::Windows1252
                                                                           : Encoding::Utf8;
}

QString Decoder::decode(QByteArrayView bytes)
{
    QString text;
    switch (m_encoding) {
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
        text = decodeUtf16(bytes);
        break;
    case Encoding::Windows1252:
    case Encoding::NotText:
        text = asWindows1252(bytes);
        countLines(text);
        break;
    case Encoding::Detected:
        text = decodeCodePage(bytes);
        break;
    case Encoding::Utf8:
        if (m_started) {
            text = decodeUtf8(bytes, false);
            break;
        }
        // The mark is dropped, even when the first piece holds only part of it.
        QByteArray head = m_pending + bytes.toByteArray();
        m_pending.clear();
        if (head.size() < 3 && QByteArrayView(byteOrderMark).startsWith(head)) {
            m_pending = head;
            return {};
        }
        if (head.startsWith(byteOrderMark))
            head.remove(0, 3);
        text = decodeUtf8(head, false);
        break;
    }
    m_started = true;
    return text;
}

Decoder::Decoder(Encoding encoding, const QByteArray& charset) : m_encoding(encoding)
{
    if (encoding == Encoding::Detected) {
        m_codePage = std::make_unique<QStringDecoder>(charset.constData());
        // A code page Qt cannot read after all: the bytes are read as Windows-1252.
        if (!m_codePage->isValid()) {
            m_codePage.reset();
            m_encoding = Encoding::Windows1252;
        }
    }
}

QString Decoder::finish()
{
    if (m_pending.isEmpty())
        return {};
    return m_encoding == Encoding::Utf8 ? decodeUtf8({}, true) : QString();
}

QString Decoder::decodeCodePage(QByteArrayView bytes)
{
    // Stateful, as UTF-16: a character of two bytes cut between pieces is finished by the next.
    QString text = m_codePage->decode(bytes);
    countLines(text);
    return text;
}

QString Decoder::decodeUtf16(QByteArrayView bytes)
{
    // Stateful: a character cut by the end of one piece is finished by the next; the mark is dropped.
    if (!m_utf16)
        m_utf16 = std::make_unique<QStringDecoder>(m_encoding == Encoding::Utf16LE ? QStringDecoder::Utf16LE
                                                                                   : QStringDecoder::Utf16BE);
    QString text = m_utf16->decode(bytes);
    if (!m_utf16Begun && !text.isEmpty()) {
        m_utf16Begun = true;
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
    }
    countLines(text);
    return text;
}

QString Decoder::decodeUtf8(QByteArrayView bytes, bool atEnd)
{
    QByteArray data = m_pending + bytes.toByteArray();
    m_pending.clear();
    const qsizetype end = atEnd ? data.size() : wholeCharactersEnd(data);
    m_pending = data.mid(end);
    data.truncate(end);
    // Nearly always the piece is UTF-8 throughout, and decoded at once.
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = strict.decode(data);
    if (!strict.hasError()) {
        countLines(text);
        return text;
    }
    text.clear();
    text.reserve(data.size());
    for (qsizetype i = 0; i < data.size();) {
        const int length = utf8Length(data, i);
        if (length > 0) {
            const QChar c = QChar(uchar(data[i]));
            if (length == 1)
                text += c;
            else
                text += QString::fromUtf8(data.sliced(i, length));
            if (c == u'\n' && !m_afterCr)
                ++m_line;
            else if (c == u'\r')
                ++m_line;
            m_afterCr = c == u'\r';
            i += length;
            continue;
        }
        const auto byte = uchar(data[i++]);
        const QChar read = windows1252(byte);
        text += read;
        m_afterCr = false;
        if (m_warnings.size() < maxWarnings)
            m_warnings << QStringLiteral(
                              "line %1: the byte 0x%2 is not UTF-8; it was read as Windows-1252 (%3)")
                              .arg(m_line)
                              .arg(byte, 2, 16, QLatin1Char('0'))
                              .arg(read);
        else if (m_warnings.size() == maxWarnings)
            m_warnings << QStringLiteral("more bytes that are not UTF-8 follow; they were read the same way");
    }
    return text;
}

void Decoder::countLines(QStringView text)
{
    // CR LF, LF and CR each end one line.
    for (const QChar c : text) {
        if (c == u'\n' && !m_afterCr)
            ++m_line;
        else if (c == u'\r')
            ++m_line;
        m_afterCr = c == u'\r';
    }
}

QString decode(const QByteArray& bytes)
{
    EncodingGuess guess;
    guess.add(bytes);
    Decoder decoder(guess.encoding(), guess.charset());
    QString text = decoder.decode(bytes);
    return text + decoder.finish();
}

} // namespace Csv

namespace Csv {

bool FileText::open(const QString& path, QString* error, qint64 limit)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    m_limit = limit;
    m_file = std::make_unique<QFile>(path);
    if (!m_file->open(QIODevice::ReadOnly))
        return fail(m_file->errorString());
    // Read through once to tell the encoding: a stray byte may come late in the file.
    EncodingGuess guess;
    qint64 read = 0;
    while (!guess.isDecided()) {
        const QByteArray bytes = m_file->read(1 << 20);
        if (bytes.isEmpty())
            break;
        read += bytes.size();
        if (read > limit)
            return fail(
                QStringLiteral("The file is larger than %1 MB: it is not a list of books that can be read.")
                    .arg(limit >> 20));
        guess.add(bytes);
    }
    m_encoding = guess.encoding();
    m_charset = guess.charset();
    if (m_encoding == Encoding::NotText)
        return fail(QStringLiteral("The file is not text (it holds bytes that no text file holds). Save a "
                                   "spreadsheet as CSV or as text first."));
    if (!m_file->seek(0))
        return fail(m_file->errorString());
    m_decoder = std::make_unique<Decoder>(m_encoding, m_charset);
    m_read = 0;
    m_finished = false;
    return true;
}

QStringList FileText::warnings() const
{
    QStringList warnings = m_decoder ? m_decoder->warnings() : QStringList();
    if (m_encoding == Encoding::Detected)
        warnings.prepend(QStringLiteral("the file is not UTF-8; it was read as %1, as its bytes tell")
                             .arg(QString::fromLatin1(m_charset)));
    return warnings;
}

QString FileText::next()
{
    while (!m_finished) {
        const QByteArray bytes =
            m_read < m_limit ? m_file->read(std::min<qint64>(1 << 20, m_limit - m_read)) : QByteArray();
        m_read += bytes.size();
        if (bytes.isEmpty()) {
            m_finished = true;
            return m_decoder->finish();
        }
        QString text = m_decoder->decode(bytes);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

} // namespace Csv
