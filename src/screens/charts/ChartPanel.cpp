/*
 * Turns groups of books into Qt charts and shows one chart, or a sentence in its place, on a
 * stacked widget. Each builder starts from a bare chart, fills a bar set together with matching
 * lists of labels and tool tips, adds the series and then attaches axes scaled to the largest
 * figure. The finished chart has no owner until showChart passes it to the view, so a caller that
 * does not show it has to delete it. The panel keeps no flag for its state: the page on top
 * decides whether it has a chart.
 */
#include "ChartPanel.h"

#include "store/Money.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QLocale>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>
#include <memory>

using CollectionCharts::Group;
using CollectionCharts::Groups;

ChartPanel::ChartPanel(const QString& name, QWidget* parent) : QStackedWidget(parent)
{
    setObjectName(name + QStringLiteral("Panel"));
    // Drops the first three characters, so "chtDecades" gives "Decades"; a name must therefore
    // start with a three-letter prefix for the label names to come out right.
    const QString stem = name.mid(3);
    m_chartPage = new QWidget(this);
    m_view = new QChartView(m_chartPage);
    m_view->setObjectName(name);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_note = new QLabel(m_chartPage);
    m_note->setObjectName(QStringLiteral("lbl") + stem + QStringLiteral("Note"));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    m_note->hide();
    auto* layout = new QVBoxLayout(m_chartPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_note);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lbl") + stem);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setMargin(24);
    addWidget(m_chartPage);
    addWidget(m_message);
    // Nothing until the window has read the figures.
    setCurrentWidget(m_message);
}

void ChartPanel::showChart(QChart* chart, const QString& note)
{
    // The view gives up the chart it showed without deleting it.
    const std::unique_ptr<QChart> previous(m_view->chart() != chart ? m_view->chart() : nullptr);
    // The view now owns the new chart, and the old one is deleted when the function returns, after
    // the view has let go of it. Passing the chart already shown leaves `previous` null, so it is
    // not deleted while in use.
    m_view->setChart(chart);
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    setCurrentWidget(m_chartPage);
}

bool ChartPanel::hasChart() const
{
    // A chart replaced by a message stays in the view until the next showChart, so asking the view
    // for its chart would not answer this; the visible page does.
    return currentWidget() == m_chartPage;
}

void ChartPanel::showMessage(const QString& text)
{
    m_message->setText(text);
    setCurrentWidget(m_message);
}

namespace ChartBuilder {

namespace {

QString booksText(qint64 books)
{
    return books == 1 ? QStringLiteral("1 book") : QLocale().toString(books) + QStringLiteral(" books");
}

QString unpricedText(const Group& group)
{
    return group.unpriced > 0
               ? QStringLiteral(" (%1 without a price)").arg(QLocale().toString(group.unpriced))
               : QString();
}

// The money axis's tick labels in the currency format, whole pounds: "£%.0f" for "£1,500".
QString moneyLabelFormat()
{
    // Zero is formatted as currency and its digits are swapped for the placeholder: "£0.00"
    // contains "0.00" and becomes "£%.0f", with the sign kept on its own side of the number. If
    // the digits are not found in that text, the labels are plain numbers.
    QString format = Money::toCurrency(0.0);
    const QString zero = Money::moneyLocale().toString(0.0, 'f', 2);
    if (!format.contains(zero))
        return QStringLiteral("%.0f");
    return format.replace(zero, QStringLiteral("%.0f"));
}

// An axis from 0 to a round number at or above `largest`, in round steps of at most eight ticks,
// so counts are never labelled 0.5 and money never 1,234.56.
void setRoundRange(QValueAxis* axis, double largest)
{
    // The step climbs 1, 2, 5, 10, 20, 50 and so on until eight steps reach `largest`. For 37,
    // steps of 1 and 2 are too small and 5 fits (7.4 steps), so the axis runs to 40 with nine
    // labels counting the zero.
    double step = 1;
    while (largest / step > 8) {
        const double base = std::pow(10.0, std::floor(std::log10(step)));
        const double digit = step / base;
        step = digit < 2 ? 2 * base : digit < 5 ? 5 * base : 10 * base;
    }
    // With nothing to measure `largest` is 0 and the rounded value would be 0 too; taking at least
    // one step gives the range 0 to 1 instead of an empty one.
    const double top = std::max(step, std::ceil(largest / step) * step);
    axis->setRange(0, top);
    axis->setTickCount(int(std::lround(top / step)) + 1);
    axis->setMinorTickCount(0);
}

QValueAxis* valueAxis(const QString& title, const QString& format, double largest)
{
    // Created without a parent: the chart takes ownership when the caller adds the axis to it.
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(format);
    setRoundRange(axis, largest);
    return axis;
}

double largestOf(const Groups& groups, ChartBuilder::Measure measure)
{
    double largest = 0;
    for (const Group& group : groups)
        largest = std::max(largest, measure == Measure::Books ? double(group.books) : group.value);
    return largest;
}

QChart* newChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    QFont titleFont = chart->titleFont();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->setAnimationOptions(QChart::NoAnimation);
    // Makes the axes write their numbers by the locale set below, which gives the labels their
    // thousands separators.
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale());
    chart->legend()->hide();
    return chart;
}

// Shows `text` at the pointer while it rests on an item of `chart`.
void showToolTip(const QChart* chart, bool shown, const QString& text)
{
    if (!shown) {
        QToolTip::hideText();
        return;
    }
    // The view is looked up through the scene because a chart does not know its view. A chart that
    // is not in a view yet gives null, which showText accepts.
    QWidget* view =
        chart->scene() && !chart->scene()->views().isEmpty() ? chart->scene()->views().constFirst() : nullptr;
    QToolTip::showText(QCursor::pos(), text, view);
}

// A category axis keeps one of two equal names and shifts the labels after it: a name that
// comes again (two topics called "History") is numbered, "History (2)".
Groups withDistinctLabels(Groups groups)
{
    QStringList taken;
    for (Group& group : groups) {
        // Each try starts from the name as it came, so a third "History" becomes "History (3)" and
        // not "History (2) (3)". Names already given out count as taken, including one that was
        // spelled "History (2)" from the start.
        const QString label = group.label;
        for (int n = 2; taken.contains(group.label); ++n)
            group.label = QStringLiteral("%1 (%2)").arg(label).arg(n);
        taken.append(group.label);
    }
    return groups;
}

QBarSet* barSet(const QString& name, const Groups& groups, Measure measure, QStringList* labels,
                QStringList* toolTips, QString (*toolTipFor)(const Group&))
{
    auto* set = new QBarSet(name);
    // Value, label and tool tip are appended in step, so one index fits all three. The callers
    // pass empty lists; entries already in them would shift every tool tip.
    for (const Group& group : groups) {
        set->append(measure == Measure::Books ? double(group.books) : group.value);
        labels->append(group.label);
        toolTips->append(toolTipFor(group));
    }
    return set;
}

void connectToolTips(QBarSet* set, QChart* chart, const QStringList& toolTips)
{
    // The lambda keeps its own copy of the list, since the builder's local one is gone by the time
    // the pointer moves. With the chart as context the connection ends when the chart is deleted.
    QObject::connect(set, &QBarSet::hovered, chart, [chart, toolTips](bool status, int index) {
        showToolTip(chart, status, toolTips.value(index));
    });
}

QString formatOf(Measure measure)
{
    return measure == Measure::Books ? QStringLiteral("%.0f") : moneyLabelFormat();
}

} // namespace

QString toolTipOf(const Group& group)
{
    // All four texts go into one arg call, which fills the places in a single pass: a label that
    // itself contains "%2" is left as it is.
    return QStringLiteral("%1: %2, value %3%4")
        .arg(group.label, booksText(group.books), Money::toCurrency(group.value), unpricedText(group));
}

QString purchaseToolTipOf(const Group& group)
{
    return QStringLiteral("%1: %2 bought, %3 spent%4")
        .arg(group.label, booksText(group.books), Money::toCurrency(group.value), unpricedText(group));
}

QChart* horizontalBars(const QString& title, const Groups& groups, Measure measure, const QString& axisTitle)
{
    QChart* chart = newChart(title);
    // Horizontal bars run from the bottom up: reversed, the first group is on top.
    const Groups named = withDistinctLabels(groups);
    // The names are numbered before the order is turned round, so of two equal names the upper bar
    // keeps the plain one and the lower bar gets the "(2)".
    const Groups topDown(named.rbegin(), named.rend());
    QStringList labels;
    QStringList toolTips;
    QBarSet* set = barSet(title, topDown, measure, &labels, &toolTips, toolTipOf);
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    series->setBarWidth(0.7);
    // The series has to be in the chart before an axis can be attached to it, and so does the
    // axis; the other builders keep the same order.
    chart->addSeries(series);
    auto* names = new QBarCategoryAxis;
    names->append(labels);
    chart->addAxis(names, Qt::AlignLeft);
    series->attachAxis(names);
    QValueAxis* amounts = valueAxis(axisTitle, formatOf(measure), largestOf(groups, measure));
    chart->addAxis(amounts, Qt::AlignBottom);
    series->attachAxis(amounts);
    connectToolTips(set, chart, toolTips);
    return chart;
}

namespace {

// Period names along the bottom, turned upright when there are too many to lie side by side.
QBarCategoryAxis* periodAxis(const QStringList& labels, const QString& title)
{
    auto* periods = new QBarCategoryAxis;
    periods->append(labels);
    periods->setTitleText(title);
    // Sixteen labels still lie flat; the seventeenth turns them all.
    if (labels.size() > 16)
        periods->setLabelsAngle(-90);
    return periods;
}

} // namespace

QChart* verticalBars(const QString& title, const Groups& groups, const QString& axisTitle)
{
    QChart* chart = newChart(title);
    QStringList labels;
    QStringList toolTips;
    // Labels are used as they come, without numbering repeats, so the groups must have distinct
    // names: the category axis would keep only one of two equal ones.
    QBarSet* set = barSet(title, groups, Measure::Books, &labels, &toolTips, toolTipOf);
    auto* series = new QBarSeries;
    series->append(set);
    series->setBarWidth(0.8);
    chart->addSeries(series);
    QBarCategoryAxis* periods = periodAxis(labels, axisTitle);
    chart->addAxis(periods, Qt::AlignBottom);
    series->attachAxis(periods);
    QValueAxis* counts =
        valueAxis(QStringLiteral("Books"), QStringLiteral("%.0f"), largestOf(groups, Measure::Books));
    chart->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(counts);
    connectToolTips(set, chart, toolTips);
    return chart;
}

QChart* purchases(const QString& title, const CollectionCharts::Purchases& purchases)
{
    QChart* chart = newChart(title);
    chart->legend()->show();
    chart->legend()->setAlignment(Qt::AlignBottom);
    const Groups& groups = purchases.groups;
    QStringList labels;
    QStringList toolTips;
    QBarSet* bought =
        barSet(QStringLiteral("Books bought"), groups, Measure::Books, &labels, &toolTips, purchaseToolTipOf);
    auto* bars = new QBarSeries;
    bars->append(bought);
    bars->setBarWidth(0.8);
    chart->addSeries(bars);

    auto* spent = new QLineSeries;
    spent->setName(QStringLiteral("Money spent"));
    // A category axis puts the middle of category i at x = i, so using the index as x places each
    // point over the centre of its period's bar.
    for (int i = 0; i < int(groups.size()); ++i)
        spent->append(i, groups[size_t(i)].value);
    spent->setPointsVisible(true);
    QPen pen = spent->pen();
    pen.setWidth(3);
    spent->setPen(pen);
    chart->addSeries(spent);

    QBarCategoryAxis* periods = periodAxis(labels, purchases.byDecade ? QStringLiteral("Decade of purchase")
                                                                      : QStringLiteral("Year of purchase"));
    chart->addAxis(periods, Qt::AlignBottom);
    bars->attachAxis(periods);
    // Bars and line share the periods but have their own vertical axes, because their sizes
    // differ: with at most 12 books and £345.00 in a period, the left axis ends at 12 and the
    // right one at 350.
    spent->attachAxis(periods);
    QValueAxis* counts =
        valueAxis(QStringLiteral("Books bought"), QStringLiteral("%.0f"), largestOf(groups, Measure::Books));
    chart->addAxis(counts, Qt::AlignLeft);
    bars->attachAxis(counts);
    QValueAxis* money =
        valueAxis(QStringLiteral("Money spent"), moneyLabelFormat(), largestOf(groups, Measure::Value));
    chart->addAxis(money, Qt::AlignRight);
    spent->attachAxis(money);

    connectToolTips(bought, chart, toolTips);
    // A point of the line: the period nearest the pointer.
    QObject::connect(spent, &QLineSeries::hovered, chart,
                     [chart, toolTips](const QPointF& point, bool state) {
                         // The point's x is a position along the line, so 3.4 rounds to period 3.
                         // An index outside the list gives an empty text, which shows no tool tip.
                         showToolTip(chart, state, toolTips.value(int(std::lround(point.x()))));
                     });
    return chart;
}

} // namespace ChartBuilder
