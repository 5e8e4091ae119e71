#pragma once

#include <QString>

#include <vector>

class QFont;

namespace WidestText {

// The largest QFontMetrics(font).horizontalAdvance() of `texts` (0 for none), the same as
// measuring each of them. Only the few texts that can be the widest are measured whole: the
// others are judged from the advances of their letters and of their letter pairs.
int advance(const QFont& font, const std::vector<QString>& texts);

} // namespace WidestText
