/*
 * Charts the collection on four tabs and saves the tab in sight as a PNG or PDF. m_stack shows
 * either the tabs or a sentence in their place, as showFirstTab() decides from the number of
 * books. loadTab() reads a tab's figures when it is first shown, notes that in m_loaded, and calls
 * the draw function that gives each ChartPanel a chart or the reason there is none.
 * updateSaveButton() has to run after each load or change of tab, because the button depends on
 * what the panels then hold. saveChart() does the saving without any dialog; askAndSave() puts the
 * dialog and the message round it.
 */
#include "frmCollectionCharts.h"

#include "ChartPanel.h"
#include "catalogue/CollectionCharts.h"
#include "store/DbError.h"
#include "store/Money.h"
#include "tools/SharedCatalogue.h"
#include "window/ButtonColours.h"
#include "window/Help.h"
#include "window/MessageBox.h"

#include <QChart>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

using ChartBuilder::Measure;
namespace Charts = CollectionCharts;

namespace {

// These strings are both the dialog's filter list and what askAndSave() compares the chosen filter
// with, so the comparison relies on the whole text.
const QString pngFilter = QStringLiteral("PNG image (*.png)");
const QString pdfFilter = QStringLiteral("PDF document (*.pdf)");

// Goes by what follows the last dot, in either case: "Charts.v2.PDF" counts as a PDF.
bool isPdfPath(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

bool isPngPath(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
}

// The page as drawn on the screen, at twice its pixels so that it stays sharp when printed or
// zoomed.
bool saveAsPng(QWidget& page, const QString& path)
{
    constexpr qreal scale = 2.0;
    QImage image(page.size() * scale, QImage::Format_ARGB32_Premultiplied);
    // Lets the painter go on working in the page's own coordinates. A page of 900 x 500 gets an
    // image of 1800 x 1000; without the ratio it would fill just the top left quarter.
    image.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels, and DrawChildren alone leaves out the page's own
    // background, so the white has to be laid down first.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        page.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    return image.save(path, "PNG");
}

// One landscape A4 page with the page drawn as large as fits, as vectors.
bool saveAsPdf(QWidget& page, const QString& path, const QString& title)
{
    QPdfWriter writer(path);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tomekeep"));
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    // Declared after the writer so that it is destroyed before it on each way out, as a painter
    // must not outlive its device.
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    // The area inside the margins, in pixels at 300 dpi: 267 x 180 mm is about 3154 x 2126. A page
    // of 960 x 580 is then limited by its width and enlarged about 3.3 times. The painter's origin
    // is already at the margins' corner, so no shift is needed.
    const QRect area = writer.pageLayout().paintRectPixels(writer.resolution());
    const QSizeF size = QSizeF(page.size()).scaled(QSizeF(area.size()), Qt::KeepAspectRatio);
    painter.scale(size.width() / page.width(), size.height() / page.height());
    page.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return painter.end();
}

} // namespace

frmCollectionCharts::frmCollectionCharts(QWidget* parent)
    : ChildWindow(QStringLiteral("frmCollectionCharts"), QStringLiteral("Collection Charts"), parent)
{

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabCharts"));
    m_topicValue = new ChartPanel(QStringLiteral("chtTopicValue"), m_tabs);
    m_decades = new ChartPanel(QStringLiteral("chtDecades"), m_tabs);
    m_purchases = new ChartPanel(QStringLiteral("chtPurchases"), m_tabs);
    // The fourth tab holds two panels side by side on a plain widget, whereas on the other tabs
    // the panel is itself the page. panelsOn() evens out the difference.
    auto* kinds = new QWidget(m_tabs);
    kinds->setObjectName(QStringLiteral("pagConditionCover"));
    m_condition = new ChartPanel(QStringLiteral("chtCondition"), kinds);
    m_cover = new ChartPanel(QStringLiteral("chtCover"), kinds);
    auto* kindsLayout = new QHBoxLayout(kinds);
    kindsLayout->setContentsMargins(0, 0, 0, 0);
    kindsLayout->addWidget(m_condition);
    kindsLayout->addWidget(m_cover);
    // The order of these calls gives the tab indexes, and loadTab() matches them with TopicTab,
    // DecadeTab, PurchaseTab and KindTab. A tab moved here must be moved there too.
    m_tabs->addTab(m_topicValue, QStringLiteral("Value by Topic"));
    m_tabs->addTab(m_decades, QStringLiteral("Books by Decade"));
    m_tabs->addTab(m_purchases, QStringLiteral("Purchases by Year"));
    m_tabs->addTab(kinds, QStringLiteral("Condition and Cover"));

    m_empty = new QLabel(QStringLiteral("There are no books in this catalogue yet, so there is nothing to "
                                        "chart.\n\nAdd books under Edit > Books, then open Collection "
                                        "Charts again."),
                         this);
    m_empty->setObjectName(QStringLiteral("lblEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stkCharts"));
    // The order matters: showFirstTab() and catalogueChanged() pick the pages by number, 0 for the
    // tabs and 1 for the sentence.
    m_stack->addWidget(m_tabs);
    m_stack->addWidget(m_empty);

    m_save = makeButton(this, QStringLiteral("cmdSave"), QStringLiteral("&Save Chart..."), ButtonRole::Print);
    connect(m_save, &QPushButton::clicked, this, &frmCollectionCharts::askAndSave);
    QPushButton* exit =
        makeButton(this, QStringLiteral("cmdExit"), QStringLiteral("E&xit"), ButtonRole::Exit);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    QPushButton* help = makeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"), ButtonRole::Help);
    Help::connectHelpButton(help, helpContextId());

    auto* buttons = new QHBoxLayout;
    // Tab goes along the row as it is seen.
    QWidget::setTabOrder(exit, m_save);
    QWidget::setTabOrder(m_save, help);
    buttons->addWidget(exit);
    buttons->addWidget(m_save);
    buttons->addStretch();
    buttons->addWidget(help);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_stack, 1);
    layout->addLayout(buttons);
    resize(980, 660);

    // Each tab reads its figures when it is first shown: the window opens on the first alone.
    showFirstTab();
    // Connected after the tabs are in place, because adding the first one also emits
    // currentChanged. Connected earlier, the slot would reach m_save before the button exists.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        loadTab(tab);
        updateSaveButton();
    });
    updateSaveButton();
}

void frmCollectionCharts::catalogueChanged(qint64)
{
    // Every tab reads its figures again when next shown; the tab in sight at once.
    m_loaded.fill(false);
    // Back to the tabs first, since showFirstTab() switches to the sentence but not away from it.
    // This is how the charts appear once an empty catalogue has its first book.
    m_stack->setCurrentIndex(0);
    showFirstTab();
    updateSaveButton();
}

// Chooses between the sentence and the tabs, then loads the current tab. That is the first one
// when the window opens, but after a change to the catalogue it is whichever tab the user had in
// front.
void frmCollectionCharts::showFirstTab()
{
    try {
        if (Charts::bookCount(SharedCatalogue::connection()) == 0) {
            m_stack->setCurrentIndex(1);
            return;
        }
    } catch (const DbError& error) {
        SharedCatalogue::reportError(this, error, windowTitle());
        m_empty->setText(QStringLiteral("The catalogue could not be read, so there is nothing to chart."));
        m_stack->setCurrentIndex(1);
        return;
    }
    loadTab(m_tabs->currentIndex());
}

// Does nothing for a tab already loaded or for an index outside the tabs, such as the -1 that
// QTabWidget reports when it has no current page.
void frmCollectionCharts::loadTab(int tab)
{
    if (tab < 0 || tab >= int(m_loaded.size()) || m_loaded[size_t(tab)])
        return;
    // Marked before the read, so a tab whose read fails keeps its message and does not report the
    // error again at each visit. catalogueChanged() clears the mark, and the read is then tried
    // afresh.
    m_loaded[size_t(tab)] = true;
    try {
        Connection& connection = SharedCatalogue::connection();
        switch (tab) {
        case TopicTab:
            drawTopicValue(connection);
            break;
        case DecadeTab:
            drawDecades(connection);
            break;
        case PurchaseTab:
            drawPurchases(connection);
            break;
        case KindTab:
            drawKinds(connection);
            break;
        }
    } catch (const DbError& error) {
        SharedCatalogue::reportError(this, error, windowTitle());
        // All the panels of the tab get the message, even one already drawn before the failure, so
        // that the two on the last tab do not disagree.
        for (ChartPanel* panel : panelsOn(m_tabs->widget(tab)))
            panel->showMessage(QStringLiteral("The figures could not be read from the catalogue."));
    }
}

void frmCollectionCharts::drawTopicValue(Connection& connection)
{
    const Charts::TopicBars topics = Charts::topicBars(Charts::valueByTopic(connection), topicBars);
    const Charts::Groups& bars = topics.bars;
    // all_of is also true for an empty list, so a catalogue with no topic to chart ends here as
    // well.
    if (std::all_of(bars.begin(), bars.end(), [](const Charts::Group& topic) { return topic.value == 0; })) {
        m_topicValue->showMessage(
            QStringLiteral("No book has a purchase price recorded, so there is no value to chart by topic."));
        return;
    }
    QString title = QStringLiteral("Value by Topic");
    QString note;
    // Topics beyond the limit are left out of the bars but accounted for in words. If topicBars
    // were 10 and 7 topics were left over, the title would end "(the 10 most valuable of 17)" and
    // the note would give the total of the other 7. Otherwise the note stays empty.
    if (topics.otherTopics > 0) {
        const QLocale locale;
        title += QStringLiteral(" (the %1 most valuable of %2)")
                     .arg(locale.toString(topicBars), locale.toString(topicBars + topics.otherTopics));
        note = QStringLiteral("The other %1 topics, not drawn, hold %2 together.")
                   .arg(locale.toString(topics.otherTopics), Money::toCurrency(topics.others.value));
    }
    m_topicValue->showChart(
        ChartBuilder::horizontalBars(title, bars, Measure::Value, QStringLiteral("Value")), note);
}

void frmCollectionCharts::drawDecades(Connection& connection)
{
    const Charts::Groups decades = Charts::booksByDecade(connection);
    if (decades.empty()) {
        m_decades->showMessage(QStringLiteral("No book has a year of publication recorded."));
        return;
    }
    m_decades->showChart(ChartBuilder::verticalBars(QStringLiteral("Books by Decade of Publication"), decades,
                                                    QStringLiteral("Decade of publication")));
}

void frmCollectionCharts::drawPurchases(Connection& connection)
{
    const Charts::Purchases purchases = Charts::purchasesByYear(connection);
    if (purchases.groups.empty()) {
        m_purchases->showMessage(QStringLiteral("No book has a year of purchase recorded."));
        return;
    }
    // The figures themselves say whether they are grouped by year or by decade, and the title
    // follows purchases.byDecade so that it agrees with the bars.
    m_purchases->showChart(ChartBuilder::purchases(
        purchases.byDecade ? QStringLiteral("Books Bought and Money Spent by Decade of Purchase")
                           : QStringLiteral("Books Bought and Money Spent by Year of Purchase"),
        purchases));
}

// Has no message of its own for missing figures: both panels are given a chart whatever the groups
// hold. If the second read throws, loadTab() replaces the first chart too.
void frmCollectionCharts::drawKinds(Connection& connection)
{
    m_condition->showChart(ChartBuilder::horizontalBars(QStringLiteral("Books by Condition"),
                                                        Charts::booksByCondition(connection), Measure::Books,
                                                        QStringLiteral("Books")));
    m_cover->showChart(ChartBuilder::horizontalBars(QStringLiteral("Books by Cover"),
                                                    Charts::booksByCover(connection), Measure::Books,
                                                    QStringLiteral("Books")));
}

// Null while the sentence is shown, although m_tabs still has a current tab behind it. Callers
// must test for that before using the page.
QWidget* frmCollectionCharts::currentPage() const
{
    return m_stack->currentWidget() == m_tabs ? m_tabs->currentWidget() : nullptr;
}

QList<ChartPanel*> frmCollectionCharts::panelsOn(QWidget* page)
{
    // findChildren() looks below the page and not at the page itself, so a page that is a panel
    // has to be caught first.
    if (auto* panel = qobject_cast<ChartPanel*>(page))
        return {panel};
    return page->findChildren<ChartPanel*>();
}

bool frmCollectionCharts::currentTabHasChart() const
{
    QWidget* page = currentPage();
    if (!page)
        return false;
    const QList<ChartPanel*> panels = panelsOn(page);
    // One chart is enough: on the tab with two panels, saving stays possible when just one of them
    // has something drawn.
    return std::any_of(panels.begin(), panels.end(),
                       [](const ChartPanel* panel) { return panel->hasChart(); });
}

void frmCollectionCharts::updateSaveButton()
{
    m_save->setEnabled(currentTabHasChart());
}

bool frmCollectionCharts::saveChart(const QString& path, QString* error) const
{
    // Returns false each time, so "save || fail(reason)" below sets the reason only when the save
    // itself gave false. The reasons are phrases without a capital or full stop because
    // askAndSave() sets them after a colon in its own sentence.
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    QWidget* page = currentPage();
    if (!page || !currentTabHasChart())
        return fail(QStringLiteral("there is no chart to save"));
    const QString title = m_tabs->tabText(m_tabs->currentIndex());
    // The ending of the path alone decides the format; a path with neither ending is refused
    // without writing a file.
    if (isPdfPath(path))
        return saveAsPdf(*page, path, title) || fail(QStringLiteral("the file cannot be written"));
    if (isPngPath(path))
        return saveAsPng(*page, path) || fail(QStringLiteral("the file cannot be written"));
    return fail(QStringLiteral("a chart is saved as a PNG image (.png) or a PDF document (.pdf)"));
}

void frmCollectionCharts::askAndSave()
{
    const QString title = m_tabs->tabText(m_tabs->currentIndex());
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QFileDialog dialog(this, QStringLiteral("Save Chart"), folder,
                       pngFilter + QStringLiteral(";;") + pdfFilter);
    dialog.setObjectName(QStringLiteral("dlgSaveChart"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix(QStringLiteral("png"));
    // Keeps the ending added to a bare name in step with the chosen filter: "Decades" typed under
    // the PDF filter comes back as "Decades.pdf".
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter == pdfFilter ? QStringLiteral("pdf") : QStringLiteral("png"));
    });
    dialog.selectFile(title + QStringLiteral(".png"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The default suffix helps just with names that have no ending. "Chart.txt" comes back as
    // typed and would be refused by saveChart(), so under the PNG filter it becomes
    // "Chart.txt.png".
    QString path = dialog.selectedFiles().constFirst();
    // A name typed with another ending is saved in the kind the dialog shows.
    if (!isPdfPath(path) && !isPngPath(path))
        path += dialog.selectedNameFilter() == pdfFilter ? QStringLiteral(".pdf") : QStringLiteral(".png");
    QString error;
    if (!saveChart(path, &error))
        MsgBox::show(this,
                     QStringLiteral("The chart could not be saved as \"%1\": %2.")
                         .arg(QDir::toNativeSeparators(path), error),
                     MsgBox::Ok, MsgBox::Exclamation, windowTitle());
}
