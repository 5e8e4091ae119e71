/*
 * Takes a written author name apart into surname and forenames, and compares two such names
 * loosely. A text holding several people is first cut into single names, and each of them goes
 * through the same split as a name entered alone. The splitting works from small fixed word lists,
 * built at their first use, while the comparison works on text with case and accents folded away.
 * Nothing is read from or written to the catalogue.
 */
#include "AuthorName.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

bool isParticle(const QString& word)
{
    static const QStringList particles{
        QStringLiteral("de"),  QStringLiteral("del"), QStringLiteral("della"), QStringLiteral("der"),
        QStringLiteral("den"), QStringLiteral("di"),  QStringLiteral("da"),    QStringLiteral("das"),
        QStringLiteral("dos"), QStringLiteral("du"),  QStringLiteral("la"),    QStringLiteral("le"),
        QStringLiteral("van"), QStringLiteral("von"), QStringLiteral("ten"),   QStringLiteral("ter"),
        QStringLiteral("zu"),  QStringLiteral("af"),  QStringLiteral("al"),    QStringLiteral("bin"),
        QStringLiteral("ibn"), QStringLiteral("st."), QStringLiteral("y")};
    // The whole word must match, so "st." counts only with its point.
    return particles.contains(word.toLower());
}

bool isGeneration(const QString& word)
{
    static const QRegularExpression generation(QStringLiteral("^(jr\\.?|sr\\.?|ii|iii|iv|v)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    return generation.match(word).hasMatch();
}

// The parts of forenames for comparing: "J.R.R." -> J R R, "John Ronald" -> JOHN RONALD.
QStringList namesOf(const QString& forenames)
{
    QString text = forenames.toUpper();
    text.replace(u'.', u' ');
    text.replace(u'-', u' ');
    return text.split(u' ', Qt::SkipEmptyParts);
}

// Declared ahead because the surname test below needs it before its definition.
QString folded(const QString& text);

// Whether a word before the last one is the first of two surnames, as Spanish and Portuguese
// names have them ("Gabriel García Márquez", "Mario Vargas Llosa", "Benito Pérez Galdós"): a
// surname made of a father's name ("-ez") or one of the commonest that a forename never is.
bool isFirstOfTwoSurnames(const QString& word)
{
    static const QStringList common{"garcia", "vargas", "ruiz",  "torres", "flores",  "castro",  "ortega",
                                    "romero", "moreno", "munoz", "rojas",  "navarro", "delgado", "herrera",
                                    "molina", "ortiz",  "silva", "santos", "vega",    "cabrera", "reyes"};
    const QString plain = folded(word);
    // The five-letter minimum admits "Pérez" (folded to "perez") but leaves out a short forename
    // such as "Inez".
    return common.contains(plain) || (plain.size() >= 5 && plain.endsWith(QLatin1String("ez")));
}

QString folded(const QString& text)
{
    // Accents aside: "Günter" and "Gunter" are one name to a catalogue clerk.
    QString decomposed = text.normalized(QString::NormalizationForm_D);
    // Decomposing has turned "ü" into "u" and a separate mark; without that step there would be no
    // mark here to remove.
    decomposed.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return decomposed.toCaseFolded().simplified();
}

} // namespace

AuthorName AuthorName::split(const QString& name)
{
    const QString text = name.simplified();
    // The first comma decides and later ones stay in the forenames: "King, Martin Luther, Jr."
    // gives "King" and "Martin Luther, Jr.".
    if (const qsizetype comma = text.indexOf(u','); comma >= 0)
        return {text.left(comma).trimmed(), text.mid(comma + 1).trimmed()};
    QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    QString generation;
    if (words.size() > 2 && isGeneration(words.last()))
        generation = words.takeLast();
    if (words.size() <= 1)
        return {words.value(0), {}};
    qsizetype first = words.size() - 1;
    // Stopping at 1 leaves at least one word as forename: "Van Morrison" keeps "Van" as the
    // forename.
    while (first > 1 && isParticle(words.at(first - 1)))
        --first;
    // Tried only when no particle was taken. For "Mario Vargas Llosa", first goes from 2 to 1, so
    // the surname is "Vargas Llosa".
    if (first == words.size() - 1 && first > 1 && isFirstOfTwoSurnames(words.at(first - 1)))
        --first;
    AuthorName split{words.mid(first).join(u' '), words.mid(0, first).join(u' ')};
    if (!generation.isEmpty())
        split.forenames += QStringLiteral(", ") + generation;
    return split;
}

QList<AuthorName> AuthorName::splitList(const QString& names)
{
    // Signs separate names with or without blanks, but words such as "and" or "y" need a blank on
    // both sides, or "Anderson" would be cut.
    static const QRegularExpression between(
        QStringLiteral("\\s*(?:;|&|\\|)\\s*|\\s+(?:and|und|et|y|e|en)\\s+"),
        QRegularExpression::CaseInsensitiveOption);
    QList<AuthorName> split;
    for (const QString& part : names.split(between, Qt::SkipEmptyParts)) {
        const QString name = part.simplified();
        if (name.isEmpty())
            continue;
        // "First Last, First Last": every piece between the commas a name of its own.
        const QStringList pieces = name.split(u',', Qt::SkipEmptyParts);
        // One single-word piece is enough to make the text one person: "Pratchett, Terry" stays
        // whole, as does "King, Martin Luther, Jr.". A point in a piece does the same, since it
        // suggests initials after a surname.
        const bool list =
            pieces.size() > 1 && std::all_of(pieces.cbegin(), pieces.cend(), [](const QString& piece) {
                const QStringList words = piece.simplified().split(u' ', Qt::SkipEmptyParts);
                return words.size() > 1 && !piece.contains(u'.') && !isGeneration(words.last());
            });
        if (list) {
            for (const QString& piece : pieces)
                split << AuthorName::split(piece);
        } else {
            split << AuthorName::split(name);
        }
    }
    return split;
}

QString AuthorName::sortForm() const
{
    return forenames.isEmpty() ? surname : surname + QStringLiteral(", ") + forenames;
}

bool AuthorName::mayBe(const AuthorName& other) const
{
    if (folded(surname) != folded(other.surname))
        return false;
    const QStringList mine = namesOf(folded(forenames));
    const QStringList theirs = namesOf(folded(other.forenames));
    // Only as many forenames as the shorter list has are compared, so a bare surname may be anyone
    // of that surname.
    for (qsizetype i = 0; i < std::min(mine.size(), theirs.size()); ++i) {
        const QString& a = mine.at(i);
        const QString& b = theirs.at(i);
        const bool initial = a.size() == 1 || b.size() == 1;
        if (initial ? a.front() != b.front() : a != b)
            return false;
    }
    return true;
}
