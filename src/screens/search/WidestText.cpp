#include "WidestText.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <unordered_map>

namespace {

// Letters a text is judged from without measuring it: the Latin letters, digits and
// punctuation, which a font lays out one after another, kerned by pairs. Other scripts (joined
// or reordered letters, marks), controls (tabs, line breaks) and invisible letters such as
// the soft hyphen are measured whole.
bool isPlainLetter(char16_t letter)
{
    return letter >= 0x20 && letter < 0x250 && !(letter >= 0x7f && letter < 0xa0) && letter != 0xad;
}

bool isPlain(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar letter) { return isPlainLetter(letter.unicode()); });
}

// A text's advance from its letters' advances and the kerning of each pair of letters: close
// to the measured one, but not always equal (a ligature of three letters, rounding).
class LetterAdvances final
{
public:
    explicit LetterAdvances(const QFont& font) : m_metrics(font) {}

    qreal of(const QString& text)
    {
        qreal sum = 0;
        char16_t before = 0;
        for (const QChar letter : text) {
            const char16_t now = letter.unicode();
            sum += single(now);
            if (before != 0)
                sum += kerning(before, now);
            before = now;
        }
        return sum;
    }

private:
    qreal single(char16_t letter)
    {
        const auto [it, added] = m_single.try_emplace(letter, 0.0);
        if (added)
            it->second = m_metrics.horizontalAdvance(QChar(letter));
        return it->second;
    }

    qreal kerning(char16_t first, char16_t second)
    {
        const auto [it, added] = m_pairs.try_emplace((char32_t(first) << 16) | second, 0.0);
        if (added) {
            const QChar pair[] = {QChar(first), QChar(second)};
            it->second = m_metrics.horizontalAdvance(QString(pair, 2)) - single(first) - single(second);
        }
        return it->second;
    }

    const QFontMetricsF m_metrics;
    std::unordered_map<char16_t, qreal> m_single;
    std::unordered_map<char32_t, qreal> m_pairs;
};

// How far a judged advance may be from the measured one, generously: a few pixels, more for
// longer texts.
qreal leeway(const QString& text)
{
    return 3.0 + 0.25 * text.size();
}

} // namespace

namespace WidestText {

int advance(const QFont& font, const std::vector<QString>& texts)
{
    const QFontMetrics metrics(font);
    LetterAdvances letters(font);
    int widest = 0;
    // Texts judged from their letters, by the most their measured advance can be.
    std::vector<std::pair<qreal, const QString*>> judged;
    judged.reserve(texts.size());
    for (const QString& text : texts) {
        if (isPlain(text))
            judged.emplace_back(letters.of(text) + leeway(text), &text);
        else
            widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    std::sort(judged.begin(), judged.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [most, text] : judged) {
        // The rest cannot reach the widest measured so far.
        if (most < widest)
            break;
        widest = std::max(widest, metrics.horizontalAdvance(*text));
    }
    return widest;
}

} // namespace WidestText
