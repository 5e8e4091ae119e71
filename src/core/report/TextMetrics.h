#pragma once

#include "ReportDefinition.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Fonts of a report sized in twips: the font's pixel size is its point size times 20, so the
// same font measures and paints alike on any device whose units are twips.
namespace Report {

QFont qfont(const Font& font);

class TextMetrics final
{
public:
    // The room a text needs in a box `width` wide, wrapped at words: the width of its widest
    // line (or a bound just above it) and its height (at least one line).
    struct Extent
    {
        qreal width = 0;
        int height = 0;
    };
    Extent extent(const Font& font, const QString& text, int width);
    int wrappedHeight(const Font& font, const QString& text, int width)
    {
        return extent(font, text, width).height;
    }
    // True when the text is sure to fit a box of that size on one line, told without shaping
    // it (false: it may not fit).
    bool surelyFits(const Font& font, const QString& text, int width, int height);
    int lineHeight(const Font& font);

private:
    struct Measure
    {
        QFontMetricsF metrics;
        int lineHeight = 0;              // the height of one line, in whole twips, asked of the font once
        std::array<qreal, 256> advances; // of the Latin-1 characters, for a quick upper bound
    };
    Measure& measure(const Font& font);
    static std::optional<qreal> quickWidth(const Measure& m, const QString& text);

    // A report has a few fonts: a short list, looked through, costs less than a key made.
    std::vector<std::pair<Font, std::unique_ptr<Measure>>> m_measures;
};

} // namespace Report
