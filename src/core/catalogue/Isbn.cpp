/*
 * Checks ISBNs, converts them between their two lengths and divides them with hyphens. Nearly
 * everything starts from compact, which strips the wrapping from typed text; problem then judges
 * length, characters, prefix and check digit, and the conversions return an empty string for
 * whatever it rejects. Hyphens come from a table of number ranges, read from a resource on first
 * use and kept for the life of the program. When the table has no answer, the number is shown as
 * it was given.
 */
#include "Isbn.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>

#include <vector>

namespace Isbn {
namespace {

QChar isbn10CheckDigit(QStringView first9)
{
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += (10 - i) * first9[i].digitValue();
    // For 030640615 the weighted sum is 130, which leaves 9 after division by 11, so the digit is
    // 2. The outer % 11 turns 11 into 0 when nothing is left over; a result of 10 is written X.
    const int check = (11 - sum % 11) % 11;
    return check == 10 ? QChar(u'X') : QChar(u'0' + check);
}

QChar isbn13CheckDigit(QStringView first12)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (i % 2 == 0 ? 1 : 3) * first12[i].digitValue();
    // For 978030640615 the sum is 93, so the digit is 7. The outer % 10 turns 10 into 0 when the
    // sum is a multiple of ten.
    return QChar(u'0' + (10 - sum % 10) % 10);
}

bool allDigits(QStringView text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Where one part of an ISBN ends: the seven digits after the part's prefix, from `first` to
// `last`, begin a part `length` digits long.
struct Rule
{
    int first = 0;
    int last = 0;
    int length = 0;
};

// A run of digits as a key of its own: "978" and "0978" differ.
qint64 keyOf(QStringView digits)
{
    qint64 number = 0;
    for (const QChar c : digits)
        number = number * 10 + c.digitValue();
    // The count of digits sits above bit 48. The longest key is cut from twelve digits, which stay
    // below 2^48, so number and count cannot overlap.
    return (qint64(digits.size()) << 48) | number;
}

struct Ranges
{
    QString date;
    QHash<qint64, std::vector<Rule>> rulesAfter; // by the digits before the part: 978, 9780
};

Ranges readRanges()
{
    Ranges ranges;
    QFile file(QStringLiteral(":/isbn/ranges.txt"));
    // Without the resource the table stays empty, and grouped then returns its input unchanged.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return ranges;
    QTextStream in(&file);
    static const QRegularExpression separators(QStringLiteral("[-:]"));
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(u'#') || line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("date "))) {
            ranges.date = line.mid(5);
            continue;
        }
        // A line holds the digits before the part, then ranges written first-last:length, so "978
        // 0000000-5999999:1" says that after 978 these seven digits begin a part one digit long. A
        // piece that does not split into three is skipped.
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        std::vector<Rule>& rules = ranges.rulesAfter[keyOf(parts.first())];
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QStringList range = parts[i].split(separators);
            if (range.size() == 3)
                rules.push_back({range[0].toInt(), range[1].toInt(), range[2].toInt()});
        }
    }
    return ranges;
}

const Ranges& ranges()
{
    // A static local is initialised once, even when several threads arrive together; afterwards
    // the table is only read.
    static const Ranges read = readRanges();
    return read;
}

// The length of the part of `first12` (an ISBN-13 without its check digit) that begins at
// `at`, 0 where the ranges give none or it would leave no digit for the publication.
int partLength(QStringView first12, qsizetype at)
{
    const auto rules = ranges().rulesAfter.constFind(keyOf(first12.left(at)));
    if (rules == ranges().rulesAfter.cend())
        return 0;
    // The rules compare seven digits; fewer are left after a long group, and the rest count as 0.
    int seven = 0;
    // In 978030640615 the digits from position 3 give 0306406. From position 8 only four are left,
    // 0615, and they count as 0615000.
    for (qsizetype i = at; i < at + 7; ++i)
        seven = seven * 10 + (i < first12.size() ? first12[i].digitValue() : 0);
    for (const Rule& rule : *rules) {
        // The first rule that fits decides, even when its answer is 0.
        if (seven >= rule.first && seven <= rule.last)
            return at + rule.length < first12.size() ? rule.length : 0;
    }
    return 0;
}

} // namespace

// The wrappings come off from the outside in, so ="ISBN: 0-306-40615-2" loses the equals sign, the
// quotes, the word and the colon in turn; the quotes would otherwise hide the word. Characters
// that are neither hyphens nor blanks are kept, for problem to report.
QString compact(const QString& typed)
{
    QString text = typed.trimmed();
    // Spreadsheet exports write an ISBN as ="0306406152" so that it stays text.
    if (text.startsWith(u'='))
        text = text.mid(1);
    text.remove(u'"');
    if (text.startsWith(QLatin1String("ISBN"), Qt::CaseInsensitive))
        text = text.mid(4);
    if (text.startsWith(u':'))
        text = text.mid(1);
    QString digits;
    for (const QChar c : text) {
        if (c == u'-' || c.isSpace())
            continue;
        digits += c == u'x' ? QChar(u'X') : c;
    }
    return digits;
}

QString problem(const QString& typed)
{
    const QString digits = compact(typed);
    if (digits.isEmpty())
        return {};
    const QString shown = typed.trimmed();
    if (digits.size() == 10) {
        // Characters are tested before the check digit is reckoned, since digitValue gives -1 for
        // anything that is no digit and would spoil the sum.
        if (!allDigits(QStringView(digits).left(9)) || !(digits[9].isDigit() || digits[9] == u'X'))
            return QStringLiteral("The ISBN %1 holds characters other than digits (an ISBN-10 may end in X).")
                .arg(shown);
        const QChar check = isbn10CheckDigit(QStringView(digits).left(9));
        if (check != digits[9])
            return QStringLiteral("The ISBN %1 has a wrong check digit: it would end in %2. Please check the "
                                  "number typed.")
                .arg(shown, check);
        return {};
    }
    if (digits.size() == 13) {
        if (!allDigits(digits))
            return QStringLiteral("The ISBN %1 holds characters other than digits.").arg(shown);
        if (!digits.startsWith(QLatin1String("978")) && !digits.startsWith(QLatin1String("979")))
            return QStringLiteral("The number %1 is not an ISBN: an ISBN-13 begins with 978 or 979.")
                .arg(shown);
        const QChar check = isbn13CheckDigit(QStringView(digits).left(12));
        if (check != digits[12])
            return QStringLiteral("The ISBN %1 has a wrong check digit: it would end in %2. Please check the "
                                  "number typed.")
                .arg(shown, check);
        return {};
    }
    // A final X is set aside here, so that "12345X" is reported for its length and not for its
    // characters.
    if (!allDigits(digits.endsWith(u'X') ? QStringView(digits).chopped(1) : QStringView(digits)))
        return QStringLiteral("The ISBN %1 holds characters other than digits.").arg(shown);
    return QStringLiteral("The ISBN %1 has %2 digits: an ISBN has 10 digits (ISBN-10) or 13 (ISBN-13).")
        .arg(shown)
        .arg(digits.size());
}

bool isValid(const QString& typed)
{
    // Empty text needs its own test, because problem has no complaint about it.
    return !compact(typed).isEmpty() && problem(typed).isEmpty();
}

QString toIsbn13(const QString& typed)
{
    if (!isValid(typed))
        return {};
    const QString digits = compact(typed);
    if (digits.size() == 13)
        return digits;
    // The old check digit is dropped and a new one reckoned, as the two lengths weigh their digits
    // differently: 0306406152 becomes 9780306406157.
    const QString first12 = QStringLiteral("978") + digits.left(9);
    return first12 + isbn13CheckDigit(first12);
}

QString toIsbn10(const QString& typed)
{
    if (!isValid(typed))
        return {};
    const QString digits = compact(typed);
    if (digits.size() == 10)
        return digits;
    // Only numbers under 978 have a ten-digit form; one under 979 gives an empty string.
    if (!digits.startsWith(QLatin1String("978")))
        return {};
    const QString first9 = digits.mid(3, 9);
    return first9 + isbn10CheckDigit(first9);
}

// A valid number gives its ISBN-13 first, then its ISBN-10 if it has one, whichever was typed.
// Other text gives just its compacted self, so the list is never empty.
QStringList storedForms(const QString& typed)
{
    if (!isValid(typed))
        return {compact(typed)};
    QStringList forms{toIsbn13(typed)};
    if (const QString ten = toIsbn10(typed); !ten.isEmpty())
        forms << ten;
    return forms;
}

QString grouped(const QString& isbn)
{
    const QString digits = compact(isbn);
    if (digits.isEmpty() || !problem(digits).isEmpty())
        return isbn;
    // An ISBN-10 is divided as its ISBN-13 is, without the 978 and with a check digit of its own.
    const bool ten = digits.size() == 10;
    const QString first12 = ten ? QStringLiteral("978") + digits.left(9) : digits.left(12);
    const int group = partLength(first12, 3);
    // The registrant is looked up by all the digits before it, group included, so the group's
    // length must be known first.
    const int registrant = group > 0 ? partLength(first12, 3 + group) : 0;
    if (registrant == 0)
        return isbn;
    const QStringView parts(first12);
    // For 0306406152, a group of 1 digit and a registrant of 3 give 0-306-40615-2; the ISBN-13
    // reads 978-0-306-40615-7. The last digit comes from `digits`, as `first12` carries no check
    // digit.
    const QStringList shown{parts.mid(3, group).toString(), parts.mid(3 + group, registrant).toString(),
                            parts.mid(3 + group + registrant).toString(), digits.right(1)};
    return ten ? shown.join(u'-') : first12.left(3) + u'-' + shown.join(u'-');
}

QString rangesDate()
{
    return ranges().date;
}

} // namespace Isbn
