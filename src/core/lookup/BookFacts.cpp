/*
 * Turns the loosely punctuated texts of catalogue records into plain values, and a finished set of
 * facts into printable lines. The parsing helpers keep no state besides their compiled patterns
 * and signal "not said" by 0 or an empty text, which the printing helper relies on to leave lines
 * out.
 */
#include "BookFacts.h"

#include <QRegularExpression>

namespace BookFactsText {

int yearIn(const QString& date)
{
    // The lookarounds refuse longer runs of digits: "2005-03-01" gives 2005, but "20050301" gives
    // 0.
    static const QRegularExpression fourDigits(QStringLiteral("(?<!\\d)(\\d{4})(?!\\d)"));
    const QRegularExpressionMatch match = fourDigits.match(date);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

int pagesIn(const QString& extent)
{
    // The pages are the arabic number before "p", "pages" or "S." (German catalogues), or the
    // largest arabic number when the extent names no unit; roman numbers count the front matter.
    static const QRegularExpression counted(
        QStringLiteral("(\\d+)\\s*(?:p\\b|p\\.|pages?\\b|pp\\b|S\\.|Seiten\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    // The largest match wins, so "24 p., 300 p." gives 300. A number too long for an int converts
    // to 0 and so never wins.
    int pages = 0;
    for (const QRegularExpressionMatch& match : counted.globalMatch(extent))
        pages = std::max(pages, match.captured(1).toInt());
    if (pages > 0)
        return pages;
    static const QRegularExpression number(QStringLiteral("\\d+"));
    for (const QRegularExpressionMatch& match : number.globalMatch(extent))
        pages = std::max(pages, match.captured(0).toInt());
    return pages;
}

// Works from the end until nothing more can go. "London :" loses the colon, then the space.
// "Tolkien, J. R. R.," loses the comma but keeps its stop, because the character two before that
// stop is a space and not a letter.
QString withoutTrailingPunctuation(const QString& field, FullStop fullStop)
{
    QString text = field.trimmed();
    while (!text.isEmpty()) {
        const QChar last = text.back();
        if (last == u',' || last == u';' || last == u':' || last == u'/' || last == u'=') {
            text.chop(1);
            text = text.trimmed();
            continue;
        }
        // A closing full stop separates fields; after a single letter it ends an initial.
        if (last == u'.' && fullStop == FullStop::Remove && text.size() >= 3 &&
            text.at(text.size() - 2).isLetter() && text.at(text.size() - 3).isLetter()) {
            text.chop(1);
            continue;
        }
        break;
    }
    // Comes after the loop, so that "[New York] :" has already lost its colon and ends in the
    // bracket.
    if (text.startsWith(u'[') && text.endsWith(u']'))
        text = text.mid(1, text.size() - 2).trimmed();
    return text;
}

QString linesOf(const BookFacts& facts)
{
    QString text;
    // Skips empty values, which is why unknown years and pages are passed as empty texts and not
    // as "0".
    const auto line = [&text](const char* name, const QString& value) {
        if (!value.isEmpty())
            text += QLatin1String(name) + QStringLiteral(": ") + value + u'\n';
    };
    line("title", facts.title);
    line("authors", facts.authors.join(QStringLiteral("; ")));
    line("publisher", facts.publisher);
    line("place", facts.place);
    line("year", facts.year > 0 ? QString::number(facts.year) : QString());
    line("pages", facts.pages > 0 ? QString::number(facts.pages) : QString());
    line("subjects", facts.subjects.join(QStringLiteral("; ")));
    line("edition", facts.edition);
    line("series", facts.seriesNumber > 0
                       ? facts.series + QStringLiteral("; ") + QString::number(facts.seriesNumber)
                       : facts.series);
    line("isbn", facts.isbn);
    line("cover", facts.cover.toString());
    line("source", facts.source);
    return text;
}

} // namespace BookFactsText
