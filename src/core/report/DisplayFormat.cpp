/*
 * Turns a field's value and its format string into printed text. apply() tries the named formats
 * first, then reads the format as a number pattern and, if the value is numeric, prints it through
 * that pattern. Whatever matches neither falls back to plainText().
 */
#include "DisplayFormat.h"

#include <QLocale>

#include <cmath>
#include <optional>

namespace Report::DisplayFormat {
namespace {

// A parsed number format: "#,##0.00" gives grouping, two decimals and at least one integer digit,
// with empty prefix and suffix.
struct NumberPattern
{
    QString prefix;
    QString suffix;
    bool grouping = false;
    int decimals = 0;
    int minimumIntegerDigits = 0;
};

bool isPatternChar(QChar c)
{
    return c == u'#' || c == u'0' || c == u',' || c == u'.';
}

// Literal text of a format: quoted runs and backslash escapes lose their quoting.
QString literal(const QString& text)
{
    QString out;
    bool quoted = false;
    // Inside quotes a backslash is an ordinary character, and one that ends the text is kept.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'\\' && !quoted && i + 1 < text.size()) {
            out += text[++i];
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<NumberPattern> numberPattern(const QString& format)
{
    // The digit part is the first unquoted run of # 0 , . characters.
    int start = -1;
    bool quoted = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'"')
            quoted = !quoted;
        else if (c == u'\\' && !quoted)
            ++i;
        else if (!quoted && (c == u'#' || c == u'0')) {
            // Only # or 0 opens the digit part, so the point in "No. 0" stays in the prefix.
            start = i;
            break;
        }
    }
    if (start < 0)
        return std::nullopt;
    int end = start;
    while (end < format.size() && isPatternChar(format[end]))
        ++end;
    const QString digits = format.mid(start, end - start);
    NumberPattern pattern;
    pattern.prefix = literal(format.left(start));
    pattern.suffix = literal(format.mid(end));
    pattern.grouping = digits.contains(u',');
    const int point = digits.indexOf(u'.');
    const QString integral = point < 0 ? digits : digits.left(point);
    pattern.minimumIntegerDigits = int(integral.count(u'0'));
    if (point >= 0) {
        const QString fraction = digits.mid(point + 1);
        // A # after the point counts like a 0: "0.0#" prints 1.5 as 1.50.
        pattern.decimals = int(fraction.count(u'0') + fraction.count(u'#'));
    }
    return pattern;
}

QString formatNumber(double value, const NumberPattern& pattern)
{
    const QLocale locale;
    // A value that rounds to zero loses its sign: -0.004 with two decimals prints as 0.00, not
    // -0.00.
    const bool negative = value < 0 && std::round(std::fabs(value) * std::pow(10.0, pattern.decimals)) != 0;
    QString plain = QString::number(std::fabs(value), 'f', pattern.decimals);
    const qsizetype point = plain.indexOf(u'.');
    QString integral = point < 0 ? plain : plain.left(point);
    const QString fraction = point < 0 ? QString() : plain.mid(point + 1);
    // Without a 0 before the point the lone zero is dropped: "#.00" prints 0.5 as .50.
    if (integral == u"0" && pattern.minimumIntegerDigits == 0)
        integral.clear();
    while (integral.size() < pattern.minimumIntegerDigits)
        integral.prepend(u'0');
    if (pattern.grouping) {
        // Working from the right keeps the positions still to come valid: 1234567 gets separators
        // at 4, then at 1, giving 1,234,567.
        for (qsizetype i = integral.size() - 3; i > 0; i -= 3)
            integral.insert(i, locale.groupSeparator());
    }
    QString text = integral;
    if (pattern.decimals > 0)
        text += locale.decimalPoint() + fraction;
    // The minus goes before the prefix: -5 with "£0.00" prints as -£5.00.
    return (negative ? QStringLiteral("-") : QString()) + pattern.prefix + text + pattern.suffix;
}

QString plainText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double) {
        // As many decimals as the value needs, at most the four money keeps.
        QString text = QString::number(value.toDouble(), 'f', 4);
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
        return text.replace(u'.', QLocale().decimalPoint());
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

// Text counts as numeric when all of it parses as a number. A bool does not, because its text is
// "true" or "false", so callers handle it separately.
bool isNumeric(const QVariant& value, double* number)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        *number = value.toDouble();
        return true;
    default:
        break;
    }
    bool ok = false;
    *number = value.toString().toDouble(&ok);
    return ok;
}

} // namespace

QString longDate(const QDate& date)
{
    return QLocale().toString(date, QLocale::LongFormat);
}

QString apply(const QVariant& value, const QString& format)
{
    const QString name = format.trimmed();
    if (name.compare(u"Yes/No", Qt::CaseInsensitive) == 0) {
        // Checked before the general null test below, which would print nothing.
        if (value.isNull())
            return QStringLiteral("No");
        double number = 0;
        if (isNumeric(value, &number))
            return number != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
        return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    }
    if (value.isNull())
        return QString();
    if (name.isEmpty())
        return plainText(value);
    if (name.compare(u"Long Date", Qt::CaseInsensitive) == 0)
        return longDate(value.toDate());
    if (name.compare(u"Short Date", Qt::CaseInsensitive) == 0)
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    double number = 0;
    // The untrimmed format is parsed, so that spaces around the digits are printed as literal
    // text.
    if (const auto pattern = numberPattern(format); pattern && isNumeric(value, &number))
        return formatNumber(number, *pattern);
    return plainText(value);
}

} // namespace Report::DisplayFormat
