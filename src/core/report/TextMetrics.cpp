#include "TextMetrics.h"

#include <cmath>
#include <optional>

namespace Report {

QFont qfont(const Font& font)
{
    QFont f(font.family);
    f.setPixelSize(std::max(1, int(std::lround(font.pointSize * 20.0))));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    // Hinting would fit glyphs to device pixels, so screen and paper would differ.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

TextMetrics::Measure& TextMetrics::measure(const Font& font)
{
    for (auto& [known, measure] : m_measures) {
        if (known == font)
            return *measure;
    }
    auto measure = std::make_unique<Measure>(Measure{QFontMetricsF(qfont(font)), 0, {}});
    measure->lineHeight = int(std::ceil(measure->metrics.height()));
    for (int c = 0; c < 256; ++c)
        measure->advances[size_t(c)] = measure->metrics.horizontalAdvance(QChar(c));
    m_measures.emplace_back(font, std::move(measure));
    return *m_measures.back().second;
}

int TextMetrics::lineHeight(const Font& font)
{
    return measure(font).lineHeight;
}

std::optional<qreal> TextMetrics::quickWidth(const Measure& m, const QString& text)
{
    // The sum of the characters' own advances is a bound that kerning only lowers: well
    // inside a width it settles that the text fits on one line without shaping it.
    qreal bound = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 256 || u == u'\n')
            return std::nullopt;
        bound += m.advances[u];
    }
    return bound * 1.02 + 1;
}

bool TextMetrics::surelyFits(const Font& font, const QString& text, int width, int height)
{
    const Measure& m = measure(font);
    if (m.lineHeight > height)
        return false;
    const std::optional<qreal> bound = quickWidth(m, text);
    return bound && *bound <= width;
}

TextMetrics::Extent TextMetrics::extent(const Font& font, const QString& text, int width)
{
    Measure& m = measure(font);
    const int oneLine = m.lineHeight;
    if (text.isEmpty())
        return {0, oneLine};
    // Most texts fit on one line.
    const std::optional<qreal> bound = quickWidth(m, text);
    if (bound && *bound <= width)
        return {*bound, oneLine};
    if (!text.contains(u'\n')) {
        const qreal advance = m.metrics.horizontalAdvance(text);
        if (advance <= width)
            return {advance, oneLine};
    }
    const QRectF box = m.metrics.boundingRect(QRectF(0, 0, width, 1e7), Qt::TextWordWrap, text);
    return {box.width(), std::max(oneLine, int(std::ceil(box.height())))};
}

} // namespace Report
