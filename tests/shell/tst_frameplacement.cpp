/*
 * Checks the placement arithmetic of FramePlacement with plain sizes and rectangles, so no window
 * is ever opened. Each slot ending in _data fills a table, and QtTest runs the slot of the same
 * name once for each row, fetching the columns by name; names and types must therefore agree on
 * both sides. The expected places are written out as numbers worked from the shared frames and the
 * shared step, so changing either means working the rows out again. Most tests compare one result
 * exactly, while the tiling rules are also checked as general conditions over many areas.
 */
#include "FramePlacement.h"

#include <QtTest>

using FramePlacement::Frame;

// Lets a Frame, and a QList of them, be stored in a test table by addColumn and read back by
// QFETCH.
Q_DECLARE_METATYPE(FramePlacement::Frame)

// The main window's placement rules as data: sizes in, positions and ranges out.
class TestFramePlacement final : public QObject
{
    Q_OBJECT

private slots:
    void startsMaximised_data();
    void startsMaximised();
    void fittedSize_data();
    void fittedSize();
    void cascadedPosition_data();
    void cascadedPosition();
    void cascadedPlace_data();
    void cascadedPlace();
    void centredPosition_data();
    void centredPosition();
    void scrollRange_data();
    void scrollRange();
    void tiledKeepsMinimumAndLeavesEachInSight_data();
    void tiledKeepsMinimumAndLeavesEachInSight();
    void tiledPlaces_data();
    void tiledPlaces();
};

namespace {

constexpr int step = 24;

// The book screen (fixed), an author and a publisher screen (fixed), as they are drawn.
const Frame bookScreen{QSize(1008, 668), QSize(812, 632), true};
// For these two the wanted size and the minimum are equal, unlike the book screen, whose minimum
// is smaller than the fixed size it keeps.
const Frame authorScreen{QSize(488, 419), QSize(488, 419), true};
const Frame publisherScreen{QSize(473, 391), QSize(473, 391), true};
// A resizable screen (the listing) that asks for more than it needs.
const Frame listing{QSize(900, 500), QSize(400, 250), false};

} // namespace

// Falling short of 1200x880 in either direction is enough to start maximised: 1366x740 is wide
// enough but too low, 1080x1880 high enough but too narrow. 1600x972 covers both and starts as a
// normal window.
void TestFramePlacement::startsMaximised_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<bool>("maximised");
    // The free part of common displays, a panel taken off.
    QTest::newRow("1366x768 laptop") << QSize(1366, 740) << true;
    QTest::newRow("1280x720") << QSize(1280, 692) << true;
    QTest::newRow("1024x700") << QSize(1024, 672) << true;
    QTest::newRow("tall but narrow") << QSize(1080, 1880) << true;
    QTest::newRow("1600x1000") << QSize(1600, 972) << false;
    QTest::newRow("1920x1080") << QSize(1920, 1052) << false;
}

void TestFramePlacement::startsMaximised()
{
    QFETCH(QSize, available);
    QFETCH(bool, maximised);
    QCOMPARE(FramePlacement::startsMaximised(available, QSize(1200, 880)), maximised);
}

// A resizable frame takes the smaller of its wanted size and the area, then is raised to its
// minimum: in 300x200 the listing is cut to 300x200 and brought back to 400x250. A fixed frame
// ignores the area altogether.
void TestFramePlacement::fittedSize_data()
{
    QTest::addColumn<Frame>("frame");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QSize>("size");
    QTest::newRow("fixed keeps its size in a small area")
        << bookScreen << QSize(780, 470) << QSize(1008, 668);
    QTest::newRow("resizable in a large area") << listing << QSize(1500, 900) << QSize(900, 500);
    QTest::newRow("resizable shrinks to the area") << listing << QSize(700, 450) << QSize(700, 450);
    QTest::newRow("never below its minimum") << listing << QSize(300, 200) << QSize(400, 250);
}

void TestFramePlacement::fittedSize()
{
    QFETCH(Frame, frame);
    QFETCH(QSize, area);
    QFETCH(QSize, size);
    QCOMPARE(FramePlacement::fittedSize(frame, area), size);
}

// Each axis wraps by itself. From (600, 100) the next x is 624, and 624 + 488 = 1112 passes the
// 1100 wide area, so x returns to 0 while y goes on to 124. From (100, 270) it is y that wraps, as
// 294 + 419 = 713 passes 700. A position still negative after the step, such as (-176, -76),
// becomes 0 too.
void TestFramePlacement::cascadedPosition_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("last"); // (-1, -1): none open
    QTest::addColumn<QPoint>("place");
    const QPoint none(-1, -1);
    QTest::newRow("first screen at the corner")
        << QSize(1100, 700) << QSize(488, 419) << none << QPoint(0, 0);
    QTest::newRow("one step from the last")
        << QSize(1100, 700) << QSize(488, 419) << QPoint(24, 24) << QPoint(48, 48);
    QTest::newRow("back to the left where it would leave")
        << QSize(1100, 700) << QSize(488, 419) << QPoint(600, 100) << QPoint(0, 124);
    QTest::newRow("back to the top where it would leave")
        << QSize(1100, 700) << QSize(488, 419) << QPoint(100, 270) << QPoint(124, 0);
    QTest::newRow("larger than the area: the corner")
        << QSize(780, 470) << QSize(1008, 668) << QPoint(0, 0) << QPoint(0, 0);
    QTest::newRow("last scrolled out of sight")
        << QSize(1100, 700) << QSize(488, 419) << QPoint(-200, -100) << QPoint(0, 0);
}

void TestFramePlacement::cascadedPosition()
{
    QFETCH(QSize, area);
    QFETCH(QSize, size);
    QFETCH(QPoint, last);
    QFETCH(QPoint, place);
    // The table has no empty value for a point, so (-1, -1) stands for it and is turned into
    // nullopt here; a last screen really at (-1, -1) can't be given as a row.
    const std::optional<QPoint> lastOpened =
        last == QPoint(-1, -1) ? std::nullopt : std::optional<QPoint>(last);
    const QPoint got = FramePlacement::cascadedPosition(area, size, lastOpened, step);
    QCOMPARE(got, place);
    // Fully inside where it fits.
    if (size.width() <= area.width() && size.height() <= area.height())
        QVERIFY(QRect(QPoint(0, 0), area).contains(QRect(got, size)));
}

// The last screen is at the corner in every row, so the next one is tried at (24, 24). In 720x456
// that leaves 696x432, still above the tree's minimum of 482x325, so it shrinks. In 500x340 only
// 476x316 would be left, below the minimum, so it goes to the corner and takes the whole area
// instead.
void TestFramePlacement::cascadedPlace_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<Frame>("frame");
    QTest::addColumn<QRect>("place");
    const Frame tree{QSize(868, 508), QSize(482, 325), false};
    QTest::newRow("fits: its own size one step on") << QSize(1200, 770) << tree << QRect(24, 24, 868, 508);
    QTest::newRow("resizable: smaller rather than over the last")
        << QSize(720, 456) << tree << QRect(24, 24, 696, 432);
    QTest::newRow("fixed: back to the corner") << QSize(500, 420) << authorScreen << QRect(0, 0, 488, 419);
    QTest::newRow("resizable at its minimum already: the corner")
        << QSize(500, 340) << tree << QRect(0, 0, 500, 340);
}

void TestFramePlacement::cascadedPlace()
{
    QFETCH(QSize, area);
    QFETCH(Frame, frame);
    QFETCH(QRect, place);
    QCOMPARE(FramePlacement::cascadedPlace(area, frame, QPoint(0, 0), step), place);
}

// Centring uses the opener's visible part, then the result is pushed back inside the area. In the
// last row 200x100 of the opener is in sight, which gives x = 800 + (200 - 336) / 2 = 732, and
// that is held to 1000 - 336 = 664; y is held to 700 - 102 = 598.
void TestFramePlacement::centredPosition_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("opener");
    QTest::addColumn<QPoint>("place");
    QTest::newRow("centred on its opener")
        << QSize(1500, 900) << QSize(336, 102) << QRect(0, 0, 1008, 668) << QPoint(336, 283);
    QTest::newRow("on the part of the opener in sight")
        << QSize(800, 450) << QSize(336, 102) << QRect(0, 0, 1008, 668) << QPoint(232, 174);
    QTest::newRow("opener near the edge: kept inside")
        << QSize(1000, 700) << QSize(336, 102) << QRect(800, 600, 400, 300) << QPoint(664, 598);
}

void TestFramePlacement::centredPosition()
{
    QFETCH(QSize, area);
    QFETCH(QSize, size);
    QFETCH(QRect, opener);
    QFETCH(QPoint, place);
    QCOMPARE(FramePlacement::centredPosition(area, size, opener), place);
}

// The range is the smallest rectangle holding both the view and all frames, so it never gets
// smaller than the view. A frame at -228 with width 1008 ends at 780, just where the view ends,
// and only the left side grows.
void TestFramePlacement::scrollRange_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QList<QRect>>("frames");
    QTest::addColumn<QRect>("range");
    QTest::newRow("all inside: no scrolling")
        << QSize(1100, 700) << QList<QRect>{QRect(0, 0, 488, 419)} << QRect(0, 0, 1100, 700);
    QTest::newRow("book screen at 800x600")
        << QSize(780, 470) << QList<QRect>{QRect(0, 0, 1008, 668), QRect(24, 24, 488, 419)}
        << QRect(0, 0, 1008, 668);
    QTest::newRow("scrolled: a screen left of the view")
        << QSize(780, 470) << QList<QRect>{QRect(-228, 0, 1008, 668)} << QRect(-228, 0, 1008, 668);
}

void TestFramePlacement::scrollRange()
{
    QFETCH(QSize, area);
    QFETCH(QList<QRect>, frames);
    QFETCH(QRect, range);
    QCOMPARE(FramePlacement::scrollRange(area, frames), range);
}

void TestFramePlacement::tiledKeepsMinimumAndLeavesEachInSight_data()
{
    QTest::addColumn<QSize>("area");
    // The orientation travels as an int and is cast back to Qt::Orientation where it is used.
    QTest::addColumn<int>("orientation");
    // Four areas in two directions give eight rows, down to 400x300, where not even one of the
    // fixed screens fits.
    const QList<QSize> areas{QSize(1580, 850), QSize(1000, 560), QSize(780, 440), QSize(400, 300)};
    for (const QSize& area : areas) {
        for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
            QTest::addRow("%dx%d %s", area.width(), area.height(),
                          orientation == Qt::Horizontal ? "horizontally" : "vertically")
                << area << int(orientation);
        }
    }
}

// Three screens, the book screen among them: none below its minimum, none hidden.
void TestFramePlacement::tiledKeepsMinimumAndLeavesEachInSight()
{
    QFETCH(QSize, area);
    QFETCH(int, orientation);
    for (const QList<Frame>& frames :
         {QList<Frame>{bookScreen, authorScreen, publisherScreen},
          QList<Frame>{authorScreen, publisherScreen, listing}, QList<Frame>{listing, listing, listing}}) {
        const QList<QRect> places = FramePlacement::tiled(area, frames, Qt::Orientation(orientation), step);
        // Checked first, because a failing QCOMPARE leaves the test here and so at(i) below never
        // reads past the end of a shorter list.
        QCOMPARE(places.size(), frames.size());
        for (qsizetype i = 0; i < frames.size(); ++i) {
            QVERIFY(places.at(i).width() >= frames.at(i).minimum.width());
            QVERIFY(places.at(i).height() >= frames.at(i).minimum.height());
            if (frames.at(i).fixed)
                QCOMPARE(places.at(i).size(), frames.at(i).size);
            // Only the left and top are bounded. The right and bottom can't be, since a fixed
            // screen may be larger than the area.
            QVERIFY(places.at(i).left() >= 0 && places.at(i).top() >= 0);
        }
        QCOMPARE(FramePlacement::fullyCovered(places), QList<int>());
        // Uses the same step as the tiling, so what must stay in sight is measured by the offset
        // the cascade itself uses.
        QCOMPARE(FramePlacement::hiddenCorners(places, step), QList<int>());
    }
}

void TestFramePlacement::tiledPlaces_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QList<Frame>>("frames");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QList<QRect>>("places");
    const Frame small{QSize(300, 200), QSize(100, 100), false};
    const QList<Frame> fitting{small, authorScreen, small};
    // The fixed row keeps its 419, and the remaining 1020 - 419 = 601 is split between the two
    // resizable rows, the odd pixel going to the first: 301 and 300.
    QTest::newRow("horizontally: rows at full width, the spare shared")
        << QSize(1200, 1020) << fitting << int(Qt::Horizontal)
        << QList<QRect>{QRect(0, 0, 1200, 301), QRect(0, 301, 488, 419), QRect(0, 720, 1200, 300)};
    // The same sharing across the width: 1200 - 488 = 712 gives 356 to each resizable column,
    // while the fixed one keeps its own height.
    QTest::newRow("vertically: columns at full height")
        << QSize(1200, 1020) << fitting << int(Qt::Vertical)
        << QList<QRect>{QRect(0, 0, 356, 1020), QRect(356, 0, 488, 419), QRect(844, 0, 356, 1020)};
    // Heights of 668, 419 and 391 don't fit in 770, so the book screen keeps the corner and the
    // other two form a cascade one step apart, pushed as far as both allow: 727 + 473 = 1200 sets
    // x, and 351 + 419 = 770 sets y.
    QTest::newRow("not all fit: the rest cascade towards the far corner")
        << QSize(1200, 770) << QList<Frame>{bookScreen, authorScreen, publisherScreen} << int(Qt::Horizontal)
        << QList<QRect>{QRect(0, 0, 1008, 668), QRect(703, 351, 488, 419), QRect(727, 375, 473, 391)};
    // The author screen alone is wider and higher than 400x300, so there is no far corner to move
    // towards and it lies one step from the first.
    QTest::newRow("no room even for that: a plain cascade")
        << QSize(400, 300) << QList<Frame>{bookScreen, authorScreen} << int(Qt::Vertical)
        << QList<QRect>{QRect(0, 0, 1008, 668), QRect(24, 24, 488, 419)};
}

void TestFramePlacement::tiledPlaces()
{
    QFETCH(QSize, area);
    QFETCH(QList<Frame>, frames);
    QFETCH(int, orientation);
    QFETCH(QList<QRect>, places);
    QCOMPARE(FramePlacement::tiled(area, frames, Qt::Orientation(orientation), step), places);
}

// No application object is created, which is enough for geometry on plain values.
QTEST_APPLESS_MAIN(TestFramePlacement)
#include "tst_frameplacement.moc"
