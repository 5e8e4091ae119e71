#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where the main window puts its screens, as rules on sizes alone (no widgets), so that each
// rule can be checked as data. Rectangles are in the coordinates of the visible part of the
// document area: (0, 0) is its top-left corner, `area` its size; the area scrolls to reach
// anything that lies beyond it.
namespace FramePlacement {

// A screen's frame as the rules see it.
struct Frame
{
    QSize size;          // its size now (a new screen: the size it asks for)
    QSize minimum;       // the least it can draw its controls in
    bool fixed = false;  // a fixed border: the size cannot change
    QRect geometry = {}; // where it is now (cascading and tiling leave it out)
};

// The main window starts maximised where the screen's free part is smaller than the size it
// wants (room for the book screen and the frame around it) in either direction.
bool startsMaximised(const QSize& available, const QSize& wanted);

// A screen's size in `area`: a fixed one keeps its size; another gets the size it asks for,
// shrunk to the area but never below its minimum.
QSize fittedSize(const Frame& frame, const QSize& area);

// Where a newly shown screen goes: one step (a title bar) down and right of the screen opened
// last, or at the top-left when there is none; back to the top-left in each direction where it
// would leave the area.
QPoint cascadedPosition(const QSize& area, const QSize& size, const std::optional<QPoint>& lastOpened,
                        int step);

// A newly shown screen's place and size: cascaded from the screen opened last with its fitted
// size; a resizable screen that would not fit there is made smaller to fit (never below its
// minimum) rather than sent back over the screens at the top-left.
QRect cascadedPlace(const QSize& area, const Frame& frame, const std::optional<QPoint>& lastOpened, int step);

// A screen opened from another (a picker from the book screen): centred on the part of its
// opener in sight, moved inside the area where it fits there.
QPoint centredPosition(const QSize& area, const QSize& size, const QRect& opener);

// The rectangle the area scrolls over: the visible area with every frame in it.
QRect scrollRange(const QSize& area, const QList<QRect>& frames);

// Tiling: horizontally the screens stand one above the other at the area's full width,
// vertically side by side at its full height, in the order given. Each gets its share of the
// area but never less than its minimum (a fixed one keeps its size). Where not all fit at their
// minimum, the first ones that do are tiled and the rest are cascaded in front of them, one step
// apart, towards the bottom-right corner, so that every screen keeps its top-left corner (where
// its title bar starts) in sight; where even that fails, all are cascaded from the top-left.
// Returns one rectangle per frame, in the order given.
QList<QRect> tiled(const QSize& area, const QList<Frame>& frames, Qt::Orientation orientation, int step);

// The rectangles of `rects` that are entirely covered by those after them (drawn in front).
QList<int> fullyCovered(const QList<QRect>& rects);
// The rectangles whose top-left corner (a square of `step`) is partly covered by a later one.
QList<int> hiddenCorners(const QList<QRect>& rects, int step);

} // namespace FramePlacement
