#pragma once

#include "window/ChildWindow.h"

#include <QList>

#include <array>

class ChartPanel;
class Connection;
class QLabel;
class QStackedWidget;
class QTabWidget;
class QPushButton;

// Collection Charts: the catalogue as pictures, on the shared catalogue connection (as the
// statistics window is): value by topic, books by decade of publication, purchases per year,
// books by condition and by cover. Each tab reads its figures once, when it is first shown. Each chart shows
// its exact figures on hover and can be saved as a PNG or PDF file.
class frmCollectionCharts final : public ChildWindow
{
    Q_OBJECT

public:
    // The topics charted one by one; the others share one bar.
    static constexpr int topicBars = 15;

    explicit frmCollectionCharts(QWidget* parent = nullptr);

    // Saves the chart(s) of the current tab: a PNG image, or a PDF page for a name ending in
    // ".pdf". False, with the reason in `error`, when the file cannot be written or the tab has
    // no chart.
    bool saveChart(const QString& path, QString* error = nullptr) const;

    // The tab being shown holds a chart to save.
    bool currentTabHasChart() const;

protected:
    // After an undo: the screen shows the catalogue's rows as they are now.
    void catalogueChanged(qint64 bookId) override;

private:
    enum Tab
    {
        TopicTab,
        DecadeTab,
        PurchaseTab,
        KindTab
    };

    // The empty state for a catalogue without books, else the first tab's charts.
    void showFirstTab();
    // Reads and draws the charts of a tab the first time it is shown.
    void loadTab(int tab);
    void drawTopicValue(Connection& connection);
    void drawDecades(Connection& connection);
    void drawPurchases(Connection& connection);
    void drawKinds(Connection& connection);
    void askAndSave();
    void updateSaveButton();
    QWidget* currentPage() const;
    // The chart panels of a tab's page: the page itself or the panels on it.
    static QList<ChartPanel*> panelsOn(QWidget* page);

    QStackedWidget* m_stack = nullptr;
    QLabel* m_empty = nullptr;
    QTabWidget* m_tabs = nullptr;
    ChartPanel* m_topicValue = nullptr;
    ChartPanel* m_decades = nullptr;
    ChartPanel* m_purchases = nullptr;
    ChartPanel* m_condition = nullptr;
    ChartPanel* m_cover = nullptr;
    QPushButton* m_save = nullptr;
    std::array<bool, 4> m_loaded{};
};
