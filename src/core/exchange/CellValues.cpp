/*
 * Turns the loosely written text of a table cell into a typed value: an amount, a whole number, a
 * year, a publisher's statement, a page count, ISBNs, a yes/no flag or text without markup. The
 * number readers take the plainest form first, then strip signs and decoration, settle which
 * separators group digits, and convert only what is proved to be digits. Readers that return an
 * optional give nothing for text they cannot read, so a caller can tell that from a zero or a no.
 * Page counts go through the whole-number reader before their own pattern is tried. The functions
 * share no changing state, only constant expressions and word lists built on first use.
 */
#include "CellValues.h"

#include "catalogue/Isbn.h"

#include <QRegularExpression>

#include <cmath>

namespace CellValues {
namespace {

// Names the no-break, narrow no-break and thin spaces outright, since they are common between
// groups of digits.
bool isBlank(QChar c)
{
    return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009);
}

// The text without blanks, currency signs and three-letter currency codes, and the sign.
QString bareNumber(const QString& text, bool* negative)
{
    static const QRegularExpression codes(
        QStringLiteral("\\b(EUR|USD|GBP|CHF|JPY|CAD|AUD|SEK|NOK|DKK|PLN|CZK|NZD|DM|Fr|Fr\\.|fl|Dfl)\\b\\.?"),
        QRegularExpression::CaseInsensitiveOption);
    QString s = text.trimmed();
    s.remove(codes);
    // "12.-" and "12,-": whole francs or marks, no minus.
    if (s.endsWith(QStringLiteral(".-")) || s.endsWith(QStringLiteral(",-")))
        s.chop(2);
    // Signs and decoration are dropped here, but any other character is kept, so that a text such
    // as "12 abc" still fails the digit checks in amountOf() and is not read as 12.
    QString bare;
    *negative = false;
    for (const QChar c : s) {
        if (isBlank(c) || c.category() == QChar::Symbol_Currency)
            continue;
        // A minus counts wherever it stands, and an opening bracket counts as one: "12.50-" and
        // "(12.50)" both give "12.50" with `negative` set.
        if (c == u'-' || c == QChar(0x2212))
            *negative = true;
        else if (c == u'(' || c == u')')
            *negative = *negative || c == u'(';
        else if (c != u'+')
            bare += c;
    }
    return bare;
}

// Accepts only the ASCII digits and refuses empty text. The callers rely on both: an empty group
// between two separators fails, and what passes can go straight to the number conversion.
bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Digits grouped by `separator` in threes after a first group of one to three: "1.250.000".
bool isGrouped(QStringView text, QChar separator)
{
    const QList<QStringView> groups = text.split(separator);
    if (groups.size() < 2 || groups.first().size() > 3 || !allDigits(groups.first()))
        return false;
    // Every group after the first needs exactly three digits: "1,250,000" passes, while "1,250,00"
    // and "1,,250" do not.
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups[i].size() != 3 || !allDigits(groups[i]))
            return false;
    }
    return true;
}

// Does no checking of its own; callers test the grouping with isGrouped() or check the digits
// themselves.
QString withoutSeparator(QStringView text, QChar separator)
{
    QString digits = text.toString();
    digits.remove(separator);
    return digits;
}

// True for digits with at most one point among them, as most files write their amounts
// ("935.20", "12"); such a text needs none of the readings below.
bool isPlainAmount(QStringView text)
{
    // The second point falls through to the refusal, so "1.250.000" is left to the grouping rules.
    // The digit flag keeps a lone "." and empty text from passing.
    bool point = false;
    bool digit = false;
    for (const QChar c : text) {
        if (c == u'.' && !point)
            point = true;
        else if (c >= u'0' && c <= u'9')
            digit = true;
        else
            return false;
    }
    return digit;
}

std::optional<double> valueOf(const QString& integer, const QString& fraction)
{
    bool ok = false;
    const double value = ((integer.isEmpty() ? QStringLiteral("0") : integer) + u'.' +
                          (fraction.isEmpty() ? QStringLiteral("0") : fraction))
                             .toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

// Reads an amount in either notation. `decimal` matters only for a single comma followed by three
// digits: "1,250" is 1250 under Decimal::Point and 1.25 otherwise. All other cases are settled by
// the text itself.
std::optional<double> amountOf(const QString& text, Decimal decimal)
{
    // A lone point is the decimal sign in either convention.
    if (isPlainAmount(text)) {
        const qsizetype point = text.indexOf(u'.');
        return point < 0 ? valueOf(text, {}) : valueOf(text.left(point), text.mid(point + 1));
    }
    bool negative = false;
    const QString s = bareNumber(text, &negative);
    if (s.isEmpty())
        return std::nullopt;
    // The last position of each sign is what counts: in "1.250,50" the comma comes later, so it is
    // the decimal sign and the points must group thousands, giving 1250.5.
    const qsizetype point = s.lastIndexOf(u'.');
    const qsizetype comma = s.lastIndexOf(u',');
    QString integer;
    QString fraction;
    if (point >= 0 && comma >= 0) {
        // Both: the last one is the decimal separator, the other groups thousands.
        const QChar decimalSign = point > comma ? u'.' : u',';
        const QChar grouping = point > comma ? u',' : u'.';
        const qsizetype at = std::max(point, comma);
        const QStringView whole = QStringView(s).left(at);
        // The whole part may also be ungrouped digits; anything else, such as "1,25" in "1,25.50",
        // refuses the entire text.
        if (!isGrouped(whole, grouping) && !allDigits(whole))
            return std::nullopt;
        integer = withoutSeparator(whole, grouping);
        fraction = s.mid(at + 1);
        Q_UNUSED(decimalSign);
    } else if (point >= 0 || comma >= 0) {
        const QChar sign = point >= 0 ? u'.' : u',';
        // A sign that occurs more than once cannot be decimal, so "1.250.000" must be properly
        // grouped and gives 1250000, while "1.2.3" gives nothing.
        const bool once = s.count(sign) == 1;
        const qsizetype at = std::max(point, comma);
        // A lone comma before three digits groups thousands where the decimal sign is a point
        // ("1,250"); a lone point is always decimal, as plain numbers and our own files write it.
        const bool grouping = !once || (sign == u',' && decimal == Decimal::Point && isGrouped(s, u','));
        if (grouping) {
            if (!isGrouped(s, sign))
                return std::nullopt;
            integer = withoutSeparator(s, sign);
        } else {
            integer = s.left(at);
            fraction = s.mid(at + 1);
        }
    } else {
        integer = s;
    }
    // Text such as "-,5" has nothing before its decimal sign; without the zero the digit check
    // below would refuse it.
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    if (!allDigits(integer) || (!fraction.isEmpty() && !allDigits(fraction)))
        return std::nullopt;
    const std::optional<double> value = valueOf(integer, fraction);
    if (!value)
        return std::nullopt;
    return negative ? -*value : *value;
}

// Reads a whole number with an optional leading sign and grouped thousands. Unlike in amountOf(),
// a sign at the end is refused, and so is a true fraction such as "4.5".
std::optional<qlonglong> wholeNumberOf(const QString& text)
{
    // Digits alone, as most cells hold them, are read as they are.
    if (allDigits(text)) {
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        return ok ? std::optional<qlonglong>(value) : std::nullopt;
    }
    bool negative = false;
    QString s = text.trimmed();
    const bool signedText = s.startsWith(u'-') || s.startsWith(u'+');
    if (signedText) {
        negative = s.startsWith(u'-');
        s = s.mid(1);
    }
    s.remove(QChar(0x00A0)).remove(QChar(0x202F));
    // "4.0": a whole number written as a decimal one (Calibre's series index).
    static const QRegularExpression wholeDecimal(QStringLiteral("^([0-9]+)[.,]0{1,2}$"));
    // At most two zeros count as decimals. "4.000" does not match, goes on to the grouping test
    // and is read as 4000.
    if (const QRegularExpressionMatch match = wholeDecimal.match(s); match.hasMatch())
        s = match.captured(1);
    if (s.contains(u' ') && isGrouped(s, u' '))
        s.remove(u' ');
    // Each sign present must group the whole text by itself, so a mixture such as "1.250,000" is
    // refused. "1'250" gives 1250.
    for (const QChar sign : {u',', u'.', u'\''}) {
        if (s.contains(sign)) {
            if (!isGrouped(s, sign))
                return std::nullopt;
            s.remove(sign);
        }
    }
    if (!allDigits(s))
        return std::nullopt;
    bool ok = false;
    const qlonglong value = s.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return negative ? -value : value;
}

// A text that is an integer as it stands is returned without any check of its range, so "12" gives
// 12. The patterns after that want a year of four digits.
std::optional<int> yearOf(const QString& text)
{
    const QString s = text.trimmed();
    bool ok = false;
    if (const int plain = s.toInt(&ok); ok)
        return plain;
    // A year with the marks catalogues put around it, or within a date.
    static const QList<QRegularExpression> forms{
        QRegularExpression(
            QStringLiteral("^[\\[\\(]?(?:c\\.?|ca\\.?|circa|©)?\\s*([0-9]{4})\\??[\\]\\)]?\\??$"),
            QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(
            "^([0-9]{4})[-/][0-9]{1,2}(?:[-/][0-9]{1,2}(?:[T ][0-9:.]+(?:Z|[+-][0-9:]+)?)?)?$")),
        QRegularExpression(QStringLiteral("^[0-9]{1,2}[./-][0-9]{1,2}[./-]([0-9]{4})$"))};
    // The forms cover a marked year ("[c. 1954?]"), a date that starts with the year
    // ("1954-03-12") and one that ends with it ("12.03.1954"). "1954/55" fits the second form and
    // gives 1954.
    for (const QRegularExpression& form : forms) {
        if (const QRegularExpressionMatch match = form.match(s); match.hasMatch())
            return match.captured(1).toInt();
    }
    return std::nullopt;
}

// Finds the year first, because its position decides which part names the publisher, then splits
// off the place. "London: Faber, 1954." gives the place London, the publisher Faber and the year
// 1954. Without a recognised year the year field is left as constructed.
Publication publicationOf(const QString& text)
{
    Publication publication;
    QString who = text.trimmed();
    // "Publisher (1954), Edition: ..., Hardcover, 423 pages": what follows the year is the
    // book's form, not its publisher.
    static const QRegularExpression yearInBrackets(
        QStringLiteral("^(.*?)\\s*\\((?:c\\.?|ca\\.?|©)?\\s*([0-9]{4})[^)]*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    // "Place: Publisher, 1954." with the year last.
    static const QRegularExpression yearLast(
        QStringLiteral("^(.*?)[,\\s]+\\[?(?:c\\.?|ca\\.?|©)?\\s*([0-9]{4})\\]?\\.?$"),
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch match = yearInBrackets.match(who); match.hasMatch()) {
        who = match.captured(1);
        publication.year = match.captured(2).toInt();
    } else if (const QRegularExpressionMatch last = yearLast.match(who); last.hasMatch()) {
        who = last.captured(1);
        publication.year = last.captured(2).toInt();
    } else {
        // No year: the publisher is the first part, the rest the book's form ("Penguin, Paperback").
        who = who.section(u',', 0, 0);
    }
    // The first colon ends the place. One at the very start has no place before it and stays in
    // the publisher's name.
    if (const qsizetype colon = who.indexOf(u':'); colon > 0) {
        publication.place = who.left(colon).trimmed();
        who = who.mid(colon + 1);
    }
    publication.publisher = who.trimmed();
    while (publication.publisher.endsWith(u','))
        publication.publisher.chop(1);
    return publication;
}

// Returns the main count together with the separate sequence before it, as written: "xii, 423 p."
// gives 423 and "xii". The second part is empty when there is none.
std::optional<Pages> pagesOf(const QString& text)
{
    const QString s = text.trimmed();
    // Comes first so that grouped thousands are not taken for two sequences: "12,423" is 12423
    // pages, whereas "12, 423", with its blank, fails here and is read below as 423 after a
    // sequence of 12.
    if (const std::optional<qlonglong> plain = wholeNumberOf(s); plain && *plain >= 0 && *plain <= INT_MAX)
        return Pages{int(*plain), {}};
    static const QRegularExpression counted(
        QStringLiteral("^(?:\\[?([ivxlcdm]+|[0-9]+)\\]?\\s*[;,+]\\s*)?\\[?([0-9]+)\\]?\\s*"
                       "(?:p|pp|pages?|pgs?|s|seiten|pagine|páginas?|blz|bladzijden)?\\.?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = counted.match(s);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int pages = match.captured(2).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return Pages{pages, match.captured(1)};
}

// Returns the compact forms in the order they occur, each once; parts for which Isbn::compact()
// gives nothing are dropped.
QStringList isbnsOf(const QString& text)
{
    QStringList found;
    // A list is split on commas, semicolons and blanks between numbers; each part unwrapped.
    static const QRegularExpression parts(QStringLiteral("[,;|]+|\\s{1,}(?=[0-9\\[=\"i])"));
    for (QString part : text.split(parts, Qt::SkipEmptyParts)) {
        part = part.trimmed();
        // Brackets go before the prefix is tested, so that "[isbn:" at the start of a part is
        // recognised too.
        part.remove(QRegularExpression(QStringLiteral("^[\\[\\(]+|[\\]\\)]+$")));
        if (part.startsWith(QStringLiteral("isbn:"), Qt::CaseInsensitive))
            part = part.mid(5);
        const QString compact = Isbn::compact(part);
        if (!compact.isEmpty() && !found.contains(compact))
            found << compact;
    }
    return found;
}

// An empty cell means no, while a word in neither list gives nothing, so the caller can tell an
// unknown word from a no. Case folding lets "JA" match "ja".
std::optional<bool> flagOf(const QString& text)
{
    static const QStringList yes{"yes", "y",  "true", "1",    "x",    "ja",        "j",    "oui", "o", "sí",
                                 "si",  "sì", "wahr", "vrai", "vero", "verdadero", "waar", "✓",   "✔"};
    static const QStringList no{"no",  "n",      "false", "0",     "nein",   "non",
                                "nee", "falsch", "faux",  "falso", "onwaar", "-"};
    const QString f = text.trimmed().toCaseFolded();
    if (f.isEmpty() || no.contains(f))
        return false;
    if (yes.contains(f))
        return true;
    return std::nullopt;
}

// Text without a tag is returned untouched, entities and line breaks included. Otherwise the steps
// depend on their order: source line breaks become blanks, as HTML treats them, then closing
// blocks and <br> make the real line breaks, and only then are the remaining tags removed.
QString plainTextOf(const QString& text)
{
    static const QRegularExpression tag(QStringLiteral("</?[a-zA-Z][a-zA-Z0-9]*(\\s[^<>]*)?/?>"));
    if (!text.contains(tag))
        return text;
    QString s = text;
    s.replace(QRegularExpression(QStringLiteral("\\s*[\\r\\n]+\\s*")), QStringLiteral(" "));
    s.replace(
        QRegularExpression(QStringLiteral("<\\s*br\\s*/?\\s*>"), QRegularExpression::CaseInsensitiveOption),
        QStringLiteral("\n"));
    s.replace(QRegularExpression(QStringLiteral("<\\s*/\\s*(p|div|li|h[1-6]|blockquote)\\s*>"),
                                 QRegularExpression::CaseInsensitiveOption),
              QStringLiteral("\n"));
    // Tags are removed before entities are decoded, so "&lt;b&gt;" ends up as the visible text
    // "<b>" and is not stripped as markup.
    s.remove(tag);
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]+|#x[0-9a-fA-F]+|[a-zA-Z]+);"));
    static const QHash<QString, QString> named{
        {"amp", "&"},   {"lt", "<"},    {"gt", ">"},    {"quot", "\""},  {"apos", "'"},
        {"nbsp", " "},  {"mdash", "—"}, {"ndash", "–"}, {"hellip", "…"}, {"rsquo", "’"},
        {"lsquo", "‘"}, {"rdquo", "”"}, {"ldquo", "“"}};
    QString plain;
    qsizetype last = 0;
    // One pass over the text, copying what lies between the matches; decoded output is not scanned
    // again, so "&amp;lt;" becomes "&lt;". A name that is not in the table stays as it was
    // written.
    for (auto match = entity.globalMatch(s); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        plain += QStringView(s).mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        if (name.startsWith(QStringLiteral("#x")))
            plain += QChar(char16_t(name.mid(2).toUInt(nullptr, 16)));
        else if (name.startsWith(u'#'))
            plain += QChar(char16_t(name.mid(1).toUInt()));
        else
            plain += named.value(name.toLower(), m.captured(0));
        last = m.capturedEnd();
    }
    plain += QStringView(s).mid(last);
    // Lines trimmed, no more than one empty line in a row.
    QStringList lines;
    for (const QString& line : plain.split(u'\n')) {
        const QString trimmed = line.trimmed();
        // An empty line is kept only after a line with text, which also drops those at the start;
        // the loop below removes the one that may remain at the end.
        if (!trimmed.isEmpty() || (!lines.isEmpty() && !lines.last().isEmpty()))
            lines << trimmed;
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(u'\n');
}

} // namespace CellValues
