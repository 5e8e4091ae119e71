/*
 * Trims typed text and converts it by the kind of its field, in two parallel switches: one words a
 * complaint, the other yields the value. Empty text is settled before either switch, so the
 * conversions meet only text with something in it. The rules for ISBNs and money are left to Isbn
 * and Money, while days go through dayOf in both.
 */
#include "FieldValues.h"

#include "Isbn.h"
#include "store/Money.h"

namespace FieldValues {

using Kind = BookFields::Kind;

QDate dayOf(const QString& typed)
{
    for (const QString& format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd/MM/yyyy")}) {
        if (const QDate day = QDate::fromString(typed.trimmed(), format); day.isValid())
            return day;
    }
    return {};
}

QString problem(Kind kind, const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    switch (kind) {
    case Kind::Isbn:
        return Isbn::problem(text);
    case Kind::Date:
        if (!dayOf(text).isValid())
            return QStringLiteral("%1 is not a date: please type it as 2024-03-31.").arg(text);
        break;
    case Kind::Money:
        if (!Money::parse(text))
            return QStringLiteral("%1 is not an amount of money: please type it as 12.50.").arg(text);
        break;
    case Kind::WholeNumber:
    case Kind::Year:
        // Asking stored keeps complaint and conversion in step: "12a" fails the one toLongLong
        // that serves both.
        if (!stored(kind, text))
            return QStringLiteral("%1 is not a whole number.").arg(text);
        break;
    default:
        break;
    }
    return {};
}

std::optional<QVariant> stored(Kind kind, const QString& typed)
{
    const QString text = typed.trimmed();
    // Nothing typed is still an answer: the optional holds a value here, even a null QVariant,
    // whereas std::nullopt refuses the text.
    if (text.isEmpty())
        return kind == Kind::WholeNumber || kind == Kind::Year || kind == Kind::Money ? QVariant(0)
                                                                                      : QVariant();
    switch (kind) {
    case Kind::Isbn:
        if (!Isbn::isValid(text))
            return std::nullopt;
        return Isbn::compact(text);
    case Kind::WholeNumber:
    case Kind::Year: {
        bool ok = false;
        const qlonglong number = text.toLongLong(&ok);
        return ok ? std::optional<QVariant>(number) : std::nullopt;
    }
    case Kind::Money: {
        const std::optional<double> amount = Money::parse(text);
        return amount ? std::optional<QVariant>(Money::rounded(*amount)) : std::nullopt;
    }
    case Kind::Date: {
        const QDate day = dayOf(text);
        return day.isValid() ? std::optional<QVariant>(day.toString(Qt::ISODate)) : std::nullopt;
    }
    default:
        // Other kinds keep the text as typed, outer blanks included; the trimmed copy only served
        // the test for emptiness.
        return QVariant(typed);
    }
}

} // namespace FieldValues
