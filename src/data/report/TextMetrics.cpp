#include "TextMetrics.h"

#include <cmath>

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

QFontMetricsF& TextMetrics::metrics(const Font& font)
{
    const QString key = QStringLiteral("%1|%2|%3%4%5")
                            .arg(font.family)
                            .arg(font.pointSize)
                            .arg(font.bold)
                            .arg(font.italic)
                            .arg(font.underline);
    auto& slot = m_metrics[key];
    if (!slot)
        slot = std::make_shared<QFontMetricsF>(qfont(font));
    return *slot;
}

int TextMetrics::lineHeight(const Font& font)
{
    return int(std::ceil(metrics(font).height()));
}

int TextMetrics::wrappedHeight(const Font& font, const QString& text, int width)
{
    QFontMetricsF& fm = metrics(font);
    const int oneLine = int(std::ceil(fm.height()));
    // Most texts fit on one line: measuring their advance is far cheaper than wrapping.
    if (text.isEmpty() || (!text.contains(u'\n') && fm.horizontalAdvance(text) <= width))
        return oneLine;
    const QRectF box = fm.boundingRect(QRectF(0, 0, width, 1e7), Qt::TextWordWrap, text);
    return std::max(oneLine, int(std::ceil(box.height())));
}

} // namespace Report
