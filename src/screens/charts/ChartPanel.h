#pragma once

#include "catalogue/CollectionCharts.h"

#include <QStackedWidget>
#include <QStringList>

class QChart;
class QChartView;
class QLabel;

// One chart in its place on a window: the chart (with a note under it where one is set) when
// there is something to chart, otherwise a sentence saying why there is nothing (never empty
// axes). The chart view carries the panel's name ("chtDecades"), the sentence the same name with
// "lbl" ("lblDecades"), the note with "lbl" and "Note" ("lblDecadesNote").
class ChartPanel final : public QStackedWidget
{
    Q_OBJECT

public:
    ChartPanel(const QString& name, QWidget* parent = nullptr);

    // Shows `chart`; the panel owns it from here on.
    void showChart(QChart* chart, const QString& note = {});
    void showMessage(const QString& text);

    bool hasChart() const;
    QChartView* view() const { return m_view; }

private:
    QWidget* m_chartPage = nullptr;
    QChartView* m_view = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_message = nullptr;
};

// The charts themselves. Each bar (and each point of a line) shows its exact figures in a tool
// tip while the pointer rests on it.
namespace ChartBuilder {

// What a bar's length measures.
enum class Measure
{
    Books,
    Value
};

// One bar per group, the first at the top: for names (topics, conditions, covers).
QChart* horizontalBars(const QString& title, const CollectionCharts::Groups& groups, Measure measure,
                       const QString& axisTitle);

// One bar per group, the first on the left: for periods (decades).
QChart* verticalBars(const QString& title, const CollectionCharts::Groups& groups, const QString& axisTitle);

// Books bought as bars (left axis) and money spent as a line (right axis), per period.
QChart* purchases(const QString& title, const CollectionCharts::Purchases& purchases);

// The tool tip of one group: "Good: 12 books, value £345.00 (2 without a price)".
QString toolTipOf(const CollectionCharts::Group& group);
// The tool tip of one period of purchases: "1998: 12 books bought, £345.00 spent".
QString purchaseToolTipOf(const CollectionCharts::Group& group);

} // namespace ChartBuilder
