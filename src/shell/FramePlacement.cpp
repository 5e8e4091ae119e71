#include "FramePlacement.h"

#include <QRegion>

#include <algorithm>

namespace FramePlacement {

namespace {

// The length of a size along the tiling direction, and across it.
int along(const QSize& size, Qt::Orientation orientation)
{
    return orientation == Qt::Horizontal ? size.height() : size.width();
}

int across(const QSize& size, Qt::Orientation orientation)
{
    return orientation == Qt::Horizontal ? size.width() : size.height();
}

QSize sizeOf(int alongLength, int acrossLength, Qt::Orientation orientation)
{
    return orientation == Qt::Horizontal ? QSize(acrossLength, alongLength)
                                         : QSize(alongLength, acrossLength);
}

QPoint pointAt(int alongOffset, Qt::Orientation orientation)
{
    return orientation == Qt::Horizontal ? QPoint(0, alongOffset) : QPoint(alongOffset, 0);
}

// The least room a frame takes along the tiling direction.
int leastAlong(const Frame& frame, Qt::Orientation orientation)
{
    return along(frame.fixed ? frame.size : frame.minimum, orientation);
}

// Tiles the first `count` frames and cascades the others from the top-left.
QList<QRect> tileFirst(const QSize& area, const QList<Frame>& frames, qsizetype count,
                       Qt::Orientation orientation, int step)
{
    int least = 0;
    int resizable = 0;
    for (qsizetype i = 0; i < count; ++i) {
        least += leastAlong(frames.at(i), orientation);
        resizable += frames.at(i).fixed ? 0 : 1;
    }
    // The room left over is shared among the screens that can grow; the first ones get the odd
    // pixels.
    const int spare = std::max(0, along(area, orientation) - least);
    int extraLeft = resizable > 0 ? spare % resizable : 0;
    const int extraEach = resizable > 0 ? spare / resizable : 0;

    QList<QRect> places;
    int offset = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const Frame& frame = frames.at(i);
        QSize size = frame.size;
        if (!frame.fixed) {
            int length = leastAlong(frame, orientation) + extraEach;
            if (extraLeft > 0) {
                ++length;
                --extraLeft;
            }
            const int width = std::max(across(area, orientation), across(frame.minimum, orientation));
            size = sizeOf(length, width, orientation);
        }
        places.append(QRect(pointAt(offset, orientation), size));
        offset += along(size, orientation);
    }
    // The rest cascade towards the bottom-right corner, away from the tiled screens' title bars
    // and headings; a plain cascade (nothing tiled) starts at the top-left.
    QSize extent(0, 0);
    for (qsizetype i = count; i < frames.size(); ++i) {
        const int offset = int(i - count) * step;
        extent = extent.expandedTo(fittedSize(frames.at(i), area) + QSize(offset, offset));
    }
    const QPoint start = count == 0 ? QPoint(0, 0)
                                    : QPoint(std::max(0, area.width() - extent.width()),
                                             std::max(0, area.height() - extent.height()));
    for (qsizetype i = count; i < frames.size(); ++i) {
        const int offset = int(i - count) * step;
        places.append(QRect(start + QPoint(offset, offset), fittedSize(frames.at(i), area)));
    }
    return places;
}

} // namespace

bool startsMaximised(const QSize& available, const QSize& wanted)
{
    return available.width() < wanted.width() || available.height() < wanted.height();
}

QSize fittedSize(const Frame& frame, const QSize& area)
{
    if (frame.fixed)
        return frame.size;
    return frame.size.boundedTo(area).expandedTo(frame.minimum);
}

QPoint cascadedPosition(const QSize& area, const QSize& size, const std::optional<QPoint>& lastOpened,
                        int step)
{
    if (!lastOpened)
        return {0, 0};
    QPoint place = *lastOpened + QPoint(step, step);
    if (place.x() < 0 || place.x() + size.width() > area.width())
        place.setX(0);
    if (place.y() < 0 || place.y() + size.height() > area.height())
        place.setY(0);
    return place;
}

QRect cascadedPlace(const QSize& area, const Frame& frame, const std::optional<QPoint>& lastOpened, int step)
{
    const QSize size = fittedSize(frame, area);
    const QPoint place = cascadedPosition(area, size, lastOpened, step);
    if (frame.fixed || !lastOpened || place == *lastOpened + QPoint(step, step))
        return {place, size};
    const QPoint wanted = *lastOpened + QPoint(step, step);
    if (wanted.x() < 0 || wanted.y() < 0)
        return {place, size};
    const QSize room = area - QSize(wanted.x(), wanted.y());
    const QSize smaller = size.boundedTo(room);
    if (smaller.width() >= frame.minimum.width() && smaller.height() >= frame.minimum.height())
        return {wanted, smaller};
    return {place, size};
}

QPoint centredPosition(const QSize& area, const QSize& size, const QRect& opener)
{
    // On the part of the opener in sight: a book screen larger than the area is scrolled.
    const QRect shown = opener.intersected(QRect(QPoint(0, 0), area));
    const QRect target = shown.isEmpty() ? opener : shown;
    QPoint place =
        target.topLeft() + QPoint((target.width() - size.width()) / 2, (target.height() - size.height()) / 2);
    // Inside the area as far as it fits; a screen larger than the area starts at its corner.
    place.setX(std::max(0, std::min(place.x(), area.width() - size.width())));
    place.setY(std::max(0, std::min(place.y(), area.height() - size.height())));
    return place;
}

QRect scrollRange(const QSize& area, const QList<QRect>& frames)
{
    QRect range(QPoint(0, 0), area);
    for (const QRect& frame : frames)
        range = range.united(frame);
    return range;
}

QList<QRect> tiled(const QSize& area, const QList<Frame>& frames, Qt::Orientation orientation, int step)
{
    if (frames.isEmpty())
        return {};
    // The first ones that fit at their least (always the first, however large).
    qsizetype count = 1;
    int used = leastAlong(frames.constFirst(), orientation);
    while (count < frames.size()) {
        const int next = leastAlong(frames.at(count), orientation);
        if (used + next > along(area, orientation))
            break;
        used += next;
        ++count;
    }
    // The cascade in front must leave the corner of every tiled screen in sight; tile fewer
    // (each then gets more room) until it does. With none tiled it is a plain cascade, where
    // each screen's corner shows.
    for (; count > 0; --count) {
        const QList<QRect> places = tileFirst(area, frames, count, orientation, step);
        if (hiddenCorners(places, step).isEmpty())
            return places;
    }
    return tileFirst(area, frames, 0, orientation, step);
}

QList<int> hiddenCorners(const QList<QRect>& rects, int step)
{
    QList<QRect> corners;
    for (const QRect& rect : rects)
        corners.append(QRect(rect.topLeft(), QSize(step, step)).intersected(rect));
    QList<int> hidden;
    for (qsizetype i = 0; i < rects.size(); ++i) {
        for (qsizetype j = i + 1; j < rects.size(); ++j) {
            if (rects.at(j).intersects(corners.at(i))) {
                hidden.append(int(i));
                break;
            }
        }
    }
    return hidden;
}

QList<int> fullyCovered(const QList<QRect>& rects)
{
    QList<int> covered;
    for (qsizetype i = 0; i < rects.size(); ++i) {
        QRegion shown(rects.at(i));
        for (qsizetype j = i + 1; j < rects.size(); ++j)
            shown -= QRegion(rects.at(j));
        if (shown.isEmpty())
            covered.append(int(i));
    }
    return covered;
}

} // namespace FramePlacement
