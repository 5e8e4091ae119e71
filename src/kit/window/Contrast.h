#pragma once

#include <QColor>

// How readable text of one colour is on another, as the accessibility guidelines measure it:
// the ratio of the two colours' relative luminances (each plus 0.05), from 1 (none) to 21
// (black on white). Body text wants at least 4.5.
namespace Contrast {

inline constexpr double readable = 4.5;

double ratio(const QColor& text, const QColor& back);

// Black or white, whichever reads better on `back`: a field drawn in a colour of its own
// keeps its text readable whatever the colour scheme's own text colour is.
QColor textOn(const QColor& back);

} // namespace Contrast
