/*
 * Linearises each sRGB channel, weights the three into a luminance, and compares luminances to
 * rate a colour pair or choose black or white text.
 */
#include "Contrast.h"

#include <algorithm>
#include <cmath>

namespace Contrast {

namespace {

double channel(double value)
{
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

} // namespace

double ratio(const QColor& text, const QColor& back)
{
    const double a = luminance(text) + 0.05;
    const double b = luminance(back) + 0.05;
    // The lighter goes on top, so swapping the arguments changes nothing.
    return std::max(a, b) / std::min(a, b);
}

QColor textOn(const QColor& back)
{
    // Mid grey (128,128,128) gives black about 5.3 and white about 3.9, so black; a tie also goes
    // to black.
    return ratio(Qt::black, back) >= ratio(Qt::white, back) ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace Contrast
