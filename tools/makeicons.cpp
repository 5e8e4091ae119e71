// Draws the toolbar and tree images and the application icon as PNG files.
//
// Every picture is drawn once, in a 32 x 32 unit space, and rendered at 32 and 64 pixels
// (Key.png and Key@2x.png, which Qt picks on high-density screens). The PNGs are
// committed; run this only when a picture changes:
//     tomekeep-makeicons resources/icons
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

const QColor ink(0x1d, 0x25, 0x30);
const QColor paper(0xfb, 0xfa, 0xf5);

// The width is in drawing units, so 1.4 becomes 1.4 pixels in a 32-pixel icon and 2.8 in a
// 64-pixel one. Half of it falls outside the shape, which is why shapes keep clear of the edge of
// the 32-unit square.
QPen outline(qreal width = 1.4)
{
    return QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Runs from a lighter tone at `from` to a darker one at `to`. Both points are in the picture's
// coordinates, not relative to the shape, so they must span the shape being filled; beyond them
// the end colours simply continue.
QBrush shaded(const QColor& colour, QPointF from, QPointF to)
{
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0, colour.lighter(125));
    gradient.setColorAt(1, colour.darker(115));
    return gradient;
}

// A closed book seen from the front: cover, darker spine band, page block at the fore-edge.
void closedBook(QPainter& p, const QRectF& r, const QColor& cover)
{
    // The paper is moved in by 2 at the top left and the cover by 2 at the bottom right, so paper
    // shows only along the right and bottom. For drawBook's rectangle the paper spans (7, 5) to
    // (27, 30) and the cover (5, 3) to (25, 28).
    p.setPen(outline());
    p.setBrush(paper);
    p.drawRoundedRect(r.adjusted(2, 2, 0, 0), 1.5, 1.5);
    p.setBrush(shaded(cover, r.topLeft(), r.bottomRight()));
    p.drawRoundedRect(r.adjusted(0, 0, -2, -2), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(cover.darker(140));
    // The band stays 0.8 inside the cover, just past the 0.7 that the outline takes up, so the
    // outline stays visible. With a top of 3 and a height of 27 it runs from 3.8 to 27.2, and the
    // cover ends at 28.
    p.drawRect(QRectF(r.left() + 0.8, r.top() + 0.8, 3.2, r.height() - 3.6));
    p.setPen(QPen(QColor(0xf2, 0xc9, 0x4c), 1.2));
    // The gold lines start 3 to the right of the spine band, which ends at left + 4, and the upper
    // one stops 3 short of the cover's right edge.
    const qreal x0 = r.left() + 7, x1 = r.right() - 5;
    p.drawLine(QPointF(x0, r.top() + 6), QPointF(x1, r.top() + 6));
    p.drawLine(QPointF(x0, r.top() + 9), QPointF(x1 - 3, r.top() + 9));
}

void drawBook(QPainter& p)
{
    closedBook(p, QRectF(5, 3, 22, 27), QColor(0x2f, 0x6f, 0xc0));
}

void openPages(QPainter& p, const QColor& cover)
{
    // Cover behind the pages.
    p.setPen(outline());
    p.setBrush(shaded(cover, {0, 8}, {0, 28}));
    QPainterPath coverPath;
    coverPath.moveTo(1.5, 9);
    coverPath.lineTo(16, 12);
    coverPath.lineTo(30.5, 9);
    coverPath.lineTo(30.5, 27);
    coverPath.lineTo(16, 29.5);
    coverPath.lineTo(1.5, 27);
    coverPath.closeSubpath();
    p.drawPath(coverPath);
    // Two pages curving up from the gutter.
    p.setBrush(paper);
    QPainterPath left;
    left.moveTo(16, 27.5);
    left.cubicTo(11, 24.5, 7, 24.5, 3.5, 25.5);
    left.lineTo(3.5, 7);
    left.cubicTo(7, 6, 11, 6, 16, 9);
    left.closeSubpath();
    p.drawPath(left);
    // Mirror image of the left page about x = 16: each pair of x values adds up to 32, such as 3.5
    // and 28.5. A change to one page needs the same change in the other.
    QPainterPath right;
    right.moveTo(16, 27.5);
    right.cubicTo(21, 24.5, 25, 24.5, 28.5, 25.5);
    right.lineTo(28.5, 7);
    right.cubicTo(25, 6, 21, 6, 16, 9);
    right.closeSubpath();
    p.drawPath(right);
    // Lines of text.
    p.setPen(QPen(QColor(0x8a, 0x93, 0xa0), 1.0, Qt::SolidLine, Qt::RoundCap));
    // The lines start at y 11.5, 15, 18.5 and 22, and each drops 1.5 towards the gutter to follow
    // the slope of the pages.
    for (int i = 0; i < 4; ++i) {
        const qreal y = 11.5 + i * 3.5;
        p.drawLine(QPointF(6, y), QPointF(13.5, y + 1.5));
        p.drawLine(QPointF(18.5, y + 1.5), QPointF(26, y));
    }
}

void drawOpenBook(QPainter& p)
{
    openPages(p, QColor(0x2f, 0x6f, 0xc0));
}

// Painted from back to front: the body covers the last 2 units of the paper behind it, and the
// printed sheet then covers the lower middle of the body.
void drawPrint(QPainter& p)
{
    p.setPen(outline());
    // Paper going in at the back.
    p.setBrush(paper);
    p.drawRect(QRectF(9, 3, 14, 10));
    // Body.
    p.setBrush(shaded(QColor(0x9a, 0xa3, 0xad), {0, 11}, {0, 24}));
    p.drawRoundedRect(QRectF(3, 11, 26, 13), 2.5, 2.5);
    // Printed sheet coming out at the front.
    p.setBrush(paper);
    p.drawRect(QRectF(8, 19, 16, 10.5));
    p.setPen(QPen(QColor(0x8a, 0x93, 0xa0), 1.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 23), QPointF(21, 23));
    p.drawLine(QPointF(11, 26), QPointF(18, 26));
    // Ready light.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3c, 0xc0, 0x4a));
    p.drawEllipse(QPointF(24.5, 15), 1.5, 1.5);
}

// `cx` is the middle of the figure, which reaches 11 units to each side: 5 to 27 by default. The
// head ends at y 17 and the shoulders begin at 18, so their outlines touch.
void person(QPainter& p, const QColor& clothes, qreal cx = 16)
{
    p.setPen(outline());
    p.setBrush(shaded(clothes, {0, 17}, {0, 30}));
    QPainterPath body;
    body.moveTo(cx - 11, 30);
    body.cubicTo(cx - 11, 21, cx - 7, 18, cx, 18);
    body.cubicTo(cx + 7, 18, cx + 11, 21, cx + 11, 30);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(QColor(0xf1, 0xc2, 0x9a));
    p.drawEllipse(QPointF(cx, 10.5), 6, 6.5);
}

void drawCollector(QPainter& p)
{
    // Moved left of the middle to make room for the book, which overlaps the body and so has to be
    // drawn after it.
    person(p, QColor(0x4f, 0x8a, 0x3c), 13);
    // The collector's own book held in front.
    closedBook(p, QRectF(17, 15, 13, 15), QColor(0xc0, 0x39, 0x2b));
}

void drawPublisher(QPainter& p)
{
    // A publishing house: pediment, columns, steps.
    p.setPen(outline());
    p.setBrush(shaded(QColor(0xc9, 0x8b, 0x3a), {0, 2}, {0, 10}));
    QPainterPath roof;
    roof.moveTo(2, 11);
    roof.lineTo(16, 3);
    roof.lineTo(30, 11);
    roof.closeSubpath();
    p.drawPath(roof);
    p.setBrush(QColor(0xee, 0xe4, 0xd0));
    p.drawRect(QRectF(4, 11, 24, 2.5));
    // Columns start at x 6, 11.5, 17 and 22.5, so the last ends at 25.5, under the beam. They
    // reach down to y 25, where the upper step begins.
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(6 + i * 5.5, 13.5, 3, 11.5));
    // The roof's colour again, but with a gradient of its own: the roof's ends at y 10, so the
    // steps would come out entirely in its dark tone.
    p.setBrush(shaded(QColor(0xc9, 0x8b, 0x3a), {0, 25}, {0, 30}));
    p.drawRect(QRectF(3, 25, 26, 2.5));
    p.drawRect(QRectF(1.5, 27.5, 29, 2.5));
}

void drawAuthor(QPainter& p)
{
    // A written sheet with a quill.
    p.setPen(outline());
    p.setBrush(paper);
    p.drawRect(QRectF(3, 5, 18, 24));
    p.setPen(QPen(QColor(0x8a, 0x93, 0xa0), 1.0, Qt::SolidLine, Qt::RoundCap));
    // Only the fifth line stops at 12 instead of 17, like the last line of a paragraph.
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(6, 10 + i * 3.5), QPointF(i == 4 ? 12 : 17, 10 + i * 3.5));
    p.setPen(outline(1.2));
    p.setBrush(shaded(QColor(0x8e, 0x44, 0xad), {14, 2}, {30, 20}));
    QPainterPath feather;
    feather.moveTo(13, 27);
    feather.cubicTo(15, 18, 21, 7, 30, 2);
    feather.cubicTo(29, 10, 24, 20, 15.5, 25);
    feather.closeSubpath();
    p.drawPath(feather);
    p.drawLine(QPointF(13, 27), QPointF(24, 10));
    // The nib starts at (13, 27), where the shaft and the feather meet, so the three must move
    // together.
    p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(13, 27), QPointF(11.5, 30));
}

// A luggage-style tag: the sign of a topic that books are filed under.
void tag(QPainter& p, const QColor& colour, qreal dx, qreal dy)
{
    // The saved state keeps the shift, pen and brush from leaking into the caller's drawing.
    // Before the shift the tag spans (3, 3) to (25, 21), with its middle at (14, 12); callers rely
    // on these numbers to place it.
    p.save();
    p.translate(dx, dy);
    p.setPen(outline());
    p.setBrush(shaded(colour, {4, 4}, {26, 26}));
    QPainterPath shape;
    shape.moveTo(3, 12);
    shape.lineTo(12, 3);
    shape.lineTo(25, 3);
    shape.lineTo(25, 21);
    shape.lineTo(12, 21);
    shape.closeSubpath();
    p.drawPath(shape);
    p.setBrush(paper);
    p.drawEllipse(QPointF(10, 12), 2.2, 2.2);
    p.setPen(QPen(ink.lighter(180), 1.1, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15, 9), QPointF(22, 9));
    p.drawLine(QPointF(15, 12), QPointF(22, 12));
    p.drawLine(QPointF(15, 15), QPointF(20, 15));
    p.restore();
}

void drawTopic(QPainter& p)
{
    p.save();
    // Painter transforms act on the shape in reverse order of the calls: the tag's middle (14, 12)
    // goes to the origin, the tag turns 30 degrees anticlockwise there, and the middle then lands
    // on (16, 16).
    p.translate(16, 16);
    p.rotate(-30);
    p.translate(-14, -12);
    tag(p, QColor(0xf3, 0x9c, 0x12), 0, 0);
    p.restore();
}

void drawTopicb(QPainter& p)
{
    // Two tags on a ring: a topic with the books under it.
    p.save();
    p.translate(16, 16);
    p.rotate(-40);
    // The pivots differ on purpose of placement: here (12, 17) lands on (16, 16), and for the
    // second tag (13, 8) does. The tags' middles end near (14.3, 10.9) and (18, 19.6), so the
    // second lies lower and partly over the first.
    p.translate(-12, -17);
    tag(p, QColor(0x27, 0xae, 0x60), 0, 0);
    p.restore();
    // Starts again from the untransformed state; otherwise this turn would be added to the first
    // tag's.
    p.save();
    p.translate(16, 16);
    p.rotate(-15);
    p.translate(-13, -8);
    tag(p, QColor(0xf3, 0x9c, 0x12), 0, 0);
    p.restore();
}

void drawExit(QPainter& p)
{
    // Door frame, open door, arrow leaving.
    p.setPen(outline());
    p.setBrush(QColor(0x3b, 0x3b, 0x46));
    p.drawRect(QRectF(3, 3, 15, 26));
    p.setBrush(shaded(QColor(0xa0, 0x6a, 0x3c), {3, 0}, {14, 0}));
    // The hinge edge lies on the frame's left side, while the free edge sits lower, from 6 to
    // 30.5, which makes the door seem to swing towards the viewer.
    QPainterPath door;
    door.moveTo(3, 3);
    door.lineTo(12, 6);
    door.lineTo(12, 30.5);
    door.lineTo(3, 29);
    door.closeSubpath();
    p.drawPath(door);
    p.setBrush(ink);
    p.drawEllipse(QPointF(10, 17.5), 0.9, 0.9);
    p.setBrush(QColor(0xd6, 0x2e, 0x2e));
    // Symmetrical about y = 17. The tail starts at x 15, inside the frame that ends at 18, so the
    // arrow seems to come through the doorway; it must be drawn after the frame.
    QPainterPath arrow;
    arrow.moveTo(15, 14);
    arrow.lineTo(22, 14);
    arrow.lineTo(22, 9.5);
    arrow.lineTo(30.5, 17);
    arrow.lineTo(22, 24.5);
    arrow.lineTo(22, 20);
    arrow.lineTo(15, 20);
    arrow.closeSubpath();
    p.drawPath(arrow);
}

void drawSearch(QPainter& p)
{
    // A wide dark line under a narrower brown one gives the handle a border of 0.95 on each side.
    // The lens comes later, so that its rim covers the handle's inner end: the rim reaches 10.8
    // from (13, 13), and the handle starts 9.9 away.
    p.setPen(QPen(ink, 4.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 20), QPointF(28.5, 28.5));
    p.setPen(QPen(QColor(0x6b, 0x4a, 0x2b), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(21, 21), QPointF(28, 28));
    p.setPen(outline(2.6));
    // The bright centre is up and to the left of the lens's own middle, matching the white
    // highlight below.
    QRadialGradient glass(QPointF(11, 10), 11);
    glass.setColorAt(0, QColor(0xe8, 0xf4, 0xff));
    glass.setColorAt(1, QColor(0x8c, 0xc4, 0xf0));
    p.setBrush(glass);
    p.drawEllipse(QPointF(13, 13), 9.5, 9.5);
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    // Qt takes arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this
    // runs from 100 to 170 degrees, at the upper left.
    p.drawArc(QRectF(7, 7, 12, 12), 100 * 16, 70 * 16);
}

void drawReport(QPainter& p)
{
    // A printed listing with a folded corner.
    p.setPen(outline());
    p.setBrush(paper);
    QPainterPath sheet;
    sheet.moveTo(5, 2);
    sheet.lineTo(21, 2);
    sheet.lineTo(27, 8);
    sheet.lineTo(27, 30);
    sheet.lineTo(5, 30);
    sheet.closeSubpath();
    p.drawPath(sheet);
    p.setBrush(QColor(0xd5, 0xd9, 0xde));
    // Fills half of the corner square that the sheet's outline cuts off, so both paths must use
    // the same points (21, 2) and (27, 8).
    QPainterPath fold;
    fold.moveTo(21, 2);
    fold.lineTo(21, 8);
    fold.lineTo(27, 8);
    fold.closeSubpath();
    p.drawPath(fold);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f, 0x6f, 0xc0));
    p.drawRect(QRectF(8, 6, 10, 2.2));
    // Rows start at y 12, 15.4, 18.8, 22.2 and 25.6. The grey bars end at x 19 or 17 in turn,
    // clear of the green column at 20.
    for (int i = 0; i < 5; ++i) {
        const qreal y = 12 + i * 3.4;
        p.setBrush(QColor(0x5d, 0x66, 0x73));
        p.drawRect(QRectF(8, y, i % 2 ? 9 : 11, 1.4));
        p.setBrush(QColor(0x27, 0xae, 0x60));
        p.drawRect(QRectF(20, y, 4, 1.4));
    }
}

void drawOpenFile(QPainter& p)
{
    p.setPen(outline());
    // Back of the folder with its tab.
    p.setBrush(shaded(QColor(0xd4, 0x9a, 0x1e), {0, 5}, {0, 28}));
    QPainterPath back;
    back.moveTo(2, 27);
    back.lineTo(2, 6);
    back.lineTo(10, 6);
    back.lineTo(12.5, 9);
    back.lineTo(26, 9);
    back.lineTo(26, 27);
    back.closeSubpath();
    p.drawPath(back);
    // A catalogue card sticking out.
    p.setBrush(paper);
    p.drawRect(QRectF(6, 4, 16, 14));
    p.setPen(QPen(QColor(0x8a, 0x93, 0xa0), 1.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 8), QPointF(19, 8));
    p.drawLine(QPointF(9, 11), QPointF(16, 11));
    // The front flap, swung open.
    p.setPen(outline());
    p.setBrush(shaded(QColor(0xf7, 0xc8, 0x4a), {0, 13}, {0, 28}));
    // Shares its lower corners with the back of the folder, so the two look hinged there. Drawn
    // last, it hides the card below y 14.
    QPainterPath front;
    front.moveTo(2, 27);
    front.lineTo(7, 14);
    front.lineTo(30.5, 14);
    front.lineTo(26, 27);
    front.closeSubpath();
    p.drawPath(front);
}

void drawListBooks(QPainter& p)
{
    // Books standing on a shelf, one leaning.
    const QColor spines[] = {QColor(0xc0, 0x39, 0x2b), QColor(0x2f, 0x6f, 0xc0), QColor(0x27, 0xae, 0x60)};
    // The arrays run in parallel with `spines`, one entry for each upright book. Heights are
    // worked out as 26 minus the top, so every book stands on the shelf: a top of 8 gives a height
    // of 18.
    const qreal lefts[] = {3, 9.5, 15.5};
    const qreal tops[] = {5, 8, 4};
    const qreal widths[] = {6, 5.5, 6.5};
    p.setPen(outline());
    for (int i = 0; i < 3; ++i) {
        const QRectF spine(lefts[i], tops[i], widths[i], 26 - tops[i]);
        p.setBrush(shaded(spines[i], spine.topLeft(), spine.topRight()));
        p.drawRect(spine);
        p.setPen(QPen(QColor(0xf2, 0xc9, 0x4c), 1.1));
        p.drawLine(QPointF(spine.left() + 1.2, spine.top() + 4),
                   QPointF(spine.right() - 1.2, spine.top() + 4));
        p.drawLine(QPointF(spine.left() + 1.2, 22), QPointF(spine.right() - 1.2, 22));
        // Puts the outline back after the gold bands, for the next spine as well as for the
        // leaning book and the shelf.
        p.setPen(outline());
    }
    p.save();
    // Moves the origin to the book's lower left corner, so the turn pivots on the shelf. The lower
    // right corner dips to about y 27.9, and the shelf, drawn afterwards, covers it.
    p.translate(22.5, 26);
    p.rotate(18);
    p.setBrush(shaded(QColor(0x8e, 0x44, 0xad), {0, 0}, {6, 0}));
    p.drawRect(QRectF(0, -20, 6, 20));
    p.restore();
    p.setBrush(shaded(QColor(0x8d, 0x5a, 0x2b), {0, 26}, {0, 30}));
    p.drawRect(QRectF(1.5, 26, 29, 3.5));
}

void drawHelp(QPainter& p)
{
    p.setPen(outline());
    QRadialGradient disc(QPointF(12, 10), 18);
    disc.setColorAt(0, QColor(0x6f, 0xa8, 0xf0));
    disc.setColorAt(1, QColor(0x1f, 0x5a, 0xb0));
    p.setBrush(disc);
    p.drawEllipse(QPointF(16, 16), 14, 14);
    // The question mark, drawn as strokes so it does not depend on a font.
    p.setPen(QPen(Qt::white, 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this the path would be filled with the disc's gradient, because drawPath also fills
    // open paths.
    p.setBrush(Qt::NoBrush);
    QPainterPath mark;
    mark.moveTo(11, 12);
    mark.cubicTo(11, 6.5, 21, 6.5, 21, 12);
    mark.cubicTo(21, 15.5, 16, 15.5, 16, 19.5);
    p.drawPath(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 24.5), 2.2, 2.2);
}

void drawTomekeep(QPainter& p)
{
    // The program: a leather-bound volume with a gold band and a ribbon marker.
    closedBook(p, QRectF(4, 2, 24, 28), QColor(0x8b, 0x1e, 0x2d));
    p.setPen(outline(1.1));
    p.setBrush(QColor(0xf2, 0xc9, 0x4c));
    // Left open at the top, so no outline is drawn across the cover there. The ribbon starts at y
    // 27, inside the cover that ends at 28, and has a notch cut up to 29.5.
    QPainterPath ribbon;
    ribbon.moveTo(19, 27);
    ribbon.lineTo(19, 31.5);
    ribbon.lineTo(21, 29.5);
    ribbon.lineTo(23, 31.5);
    ribbon.lineTo(23, 27);
    p.drawPath(ribbon);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf2, 0xc9, 0x4c));
    p.drawRect(QRectF(10, 15, 13, 5));
    p.setBrush(QColor(0x8b, 0x1e, 0x2d).darker(130));
    // Centred on the gold band, which shows as a border of 1.5 at the sides and 1.3 above and
    // below.
    p.drawRect(QRectF(11.5, 16.3, 10, 2.4));
}

// Pairs the stem of the file name with the function that draws the picture.
struct Picture
{
    const char* key;
    std::function<void(QPainter&)> draw;
};

// Draws a picture, designed on a 32-pixel grid, at `size` pixels into `path`.
bool writeIcon(const QString& path, const std::function<void(QPainter&)>& draw, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before anything is drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 32 units onto the whole image, pen widths included. The divisor is a floating-point
    // number because 48 pixels need a factor of 1.5, where whole-number division would give 1.
    painter.scale(size / 32.0, size / 32.0);
    draw(painter);
    // Painting has to be finished before the image is saved.
    painter.end();
    if (!image.save(path)) {
        std::fprintf(stderr, "tomekeep-makeicons: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool writeImage(const QString& folder, const Picture& picture, int size, const QString& suffix)
{
    return writeIcon(QDir(folder).filePath(QString::fromLatin1(picture.key) + suffix + ".png"), picture.draw,
                     size);
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt picks its platform plugin when the application object is built, so this must come first.
    // The offscreen plugin needs no display; a platform already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The desktop's icon theme: the program icon at the sizes launchers and software centres
    // ask for, as FOLDER/<N>x<N>/apps/NAME.png.
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--theme")) {
        const QString name = arguments.at(3);
        for (const int size : {48, 64, 128, 256}) {
            const QString folder = QDir(arguments.at(2)).filePath(QStringLiteral("%1x%1/apps").arg(size));
            // Saving an image does not create folders, so the path has to exist first.
            QDir().mkpath(folder);
            const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
            if (!writeIcon(file, drawTomekeep, size))
                return 1;
        }
        return 0;
    }
    // Wrong arguments exit with 2, a file that cannot be written with 1.
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: tomekeep-makeicons FOLDER | --theme FOLDER NAME\n");
        return 2;
    }
    const QString folder = arguments.at(1);
    QDir().mkpath(folder);

    // The main window's image list, in its order, then the program's own icon.
    const Picture pictures[] = {
        {"Book", drawBook},           {"Print", drawPrint},   {"Collector", drawCollector},
        {"Publisher", drawPublisher}, {"Author", drawAuthor}, {"Topicb", drawTopicb},
        {"Exit", drawExit},           {"Search", drawSearch}, {"OpenBook", drawOpenBook},
        {"Topic", drawTopic},         {"Report", drawReport}, {"OpenFile", drawOpenFile},
        {"ListBooks", drawListBooks}, {"Help", drawHelp},     {"Tomekeep", drawTomekeep},
    };
    for (const Picture& picture : pictures) {
        // Stops at the first failure; the images written before it stay in the folder.
        if (!writeImage(folder, picture, 32, {}) || !writeImage(folder, picture, 64, "@2x"))
            return 1;
    }
    return 0;
}
