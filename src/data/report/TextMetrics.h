#pragma once

#include "ReportDefinition.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <memory>

// Fonts of a report sized in twips: the font's pixel size is its point size times 20, so the
// same font measures and paints alike on any device whose units are twips.
namespace Report {

QFont qfont(const Font& font);

class TextMetrics final
{
public:
    // The height a text needs in a box `width` wide, wrapped at words (at least one line).
    int wrappedHeight(const Font& font, const QString& text, int width);
    int lineHeight(const Font& font);

private:
    QFontMetricsF& metrics(const Font& font);

    QHash<QString, std::shared_ptr<QFontMetricsF>> m_metrics;
};

} // namespace Report
