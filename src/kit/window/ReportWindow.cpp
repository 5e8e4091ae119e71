#include "ReportWindow.h"

#include "MessageBox.h"
#include "PdfFileDialog.h"
#include "report/ReportPainter.h"
#include "store/DbError.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace Report {

// One page of the report on white paper, at the window's zoom. It asks the document for the
// pages held each time it paints, so it never holds on to pages the document has replaced;
// a page still being laid out shows as blank paper.
class PageView final : public QWidget
{
public:
    // Only a reference is kept, so the document has to stay alive for as long as the view can be
    // painted or measured.
    PageView(const ReportDocument& document, QWidget* parent) : QWidget(parent), m_document(document)
    {
        setObjectName(QStringLiteral("pageView"));
    }

    // Hides QWidget::show(): this one chooses what to paint, with a zero-based page. The explicit
    // update() matters when paging at one zoom, since an unchanged size causes no repaint.
    void show(int pageIndex, double zoom)
    {
        m_pageIndex = pageIndex;
        m_zoom = zoom;
        resize(sizeHint());
        update();
    }

    // A twip is 1/1440 inch: at 96 dpi and zoom 1.0 the factor is 96 / 1440, so paper 12240 twips
    // wide takes about 816 pixels.
    double twipsToPixels() const { return m_zoom * logicalDpiX() / 1440.0; }

    QSize sizeHint() const override
    {
        const PageSetup& page = m_document.definition().page;
        const double f = twipsToPixels();
        // The margin is added after scaling, so it stays 12 pixels a side at any zoom: 816 pixels
        // of paper make a view 840 wide.
        return QSize(int(page.paperWidth * f) + 2 * margin, int(page.paperHeight * f) + 2 * margin);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        const Layout* pages = m_document.heldPages();
        if (!pages)
            return;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(margin, margin);
        const double f = twipsToPixels();
        painter.scale(f, f);
        painter.fillRect(QRect(0, 0, pages->page.paperWidth, pages->page.paperHeight), Qt::white);
        const int held = m_document.heldIndexOf(m_pageIndex + 1);
        if (held >= 0)
            paintPage(painter, *pages, held);
    }

private:
    // In pixels. showPage takes off both margins as a literal 24, so the two have to change
    // together.
    static constexpr int margin = 12;
    const ReportDocument& m_document;
    int m_pageIndex = 0;
    double m_zoom = 1.0;
};

} // namespace Report

namespace {

// Pagination that takes longer than this shows its progress.
constexpr int progressDelayMs = 500;
// The window lays its report out in slices this long, between its events.
constexpr std::chrono::milliseconds layoutSlice{12};
// The pages the window holds laid out, around the one shown; the others are laid out again
// when they are shown, so a long report takes no more memory than a short one.
constexpr int pagesHeld = 32;

struct ZoomChoice
{
    const char* text;
    double zoom; // 0: fit the page width into the window
};

// buildToolBar preselects the entry at index 3, 100%, to match the initial m_zoom of 1.0;
// inserting or reordering entries means adjusting that index.
constexpr ZoomChoice zoomChoices[] = {{"Fit Width", 0}, {"50%", 0.5},  {"75%", 0.75},
                                      {"100%", 1.0},    {"150%", 1.5}, {"200%", 2.0}};

} // namespace

ReportWindow::ReportWindow(std::unique_ptr<Report::ReportDocument> document, QWidget* parent)
    : ChildWindow(document->definition().name, document->definition().caption, parent),
      m_document(std::move(document))
{

    m_document->holdPagesNear(pagesHeld);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPages"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new Report::PageView(*m_document, m_scroll);
    m_scroll->setWidget(m_view);

    buildToolBar();
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_toolBar);
    box->addWidget(m_scroll, 1);
    resize(900, 700);
    m_slices = new QTimer(this);
    m_slices->setInterval(0);
    connect(m_slices, &QTimer::timeout, this, &ReportWindow::layOutSlice);
    // Rows still being read come in on the reading thread: they join the report on this one.
    m_document->setRowsArrived(
        [this] { QMetaObject::invokeMethod(this, &ReportWindow::takeArrivedRows, Qt::QueuedConnection); });
    updateControls();
}

ReportWindow::~ReportWindow()
{
    m_document->stopReading(); // its thread ends before the window it tells
}

void ReportWindow::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tbrReport"));
    // Each call appends to the bar, so the order of the calls is the order on screen. An empty key
    // sequence leaves the action without a shortcut.
    const auto add = [this](const char* name, const QString& text, const QKeySequence& key, auto slot) {
        QAction* action = m_toolBar->addAction(text, this, slot);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        return action;
    };
    m_first = add("actFirstPage", tr("|< First"), QKeySequence(Qt::CTRL | Qt::Key_Home),
                  [this] { setCurrentPage(1); });
    // No bounds check is needed in these slots: setCurrentPage clamps whatever it is given.
    m_previous = add("actPreviousPage", tr("< Previous"), QKeySequence(Qt::Key_PageUp),
                     [this] { setCurrentPage(m_page - 1); });
    m_pageLabel = new QLabel(m_toolBar);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    m_pageLabel->setContentsMargins(8, 0, 8, 0);
    m_toolBar->addWidget(m_pageLabel);
    m_next = add("actNextPage", tr("Next >"), QKeySequence(Qt::Key_PageDown),
                 [this] { setCurrentPage(m_page + 1); });
    m_last = add("actLastPage", tr("Last >|"), QKeySequence(Qt::CTRL | Qt::Key_End),
                 [this] { setCurrentPage(pageCount()); });
    m_toolBar->addSeparator();
    m_zoomBox = new QComboBox(m_toolBar);
    m_zoomBox->setObjectName(QStringLiteral("cboZoom"));
    for (const ZoomChoice& choice : zoomChoices)
        m_zoomBox->addItem(tr(choice.text), choice.zoom);
    // Selecting in code does not emit activated, which reports user choices only, so no zoom is
    // applied here.
    m_zoomBox->setCurrentIndex(3);
    connect(m_zoomBox, &QComboBox::activated, this, &ReportWindow::applyZoomChoice);
    m_toolBar->addWidget(m_zoomBox);
    m_toolBar->addSeparator();
    m_print = add("actPrint", tr("Print..."), QKeySequence::Print, [this] { printReport(); });
    m_export = add("actExportPdf", tr("Export to PDF..."), QKeySequence(), [this] { exportPdfWithDialog(); });
    m_toolBar->addSeparator();
    // While the pages are being counted: how far it has got, and a way to stop it.
    auto* progress = new QProgressBar(m_toolBar);
    progress->setObjectName(QStringLiteral("prgLayout"));
    progress->setRange(0, 100);
    progress->setMaximumWidth(160);
    progress->setTextVisible(false);
    // A widget in a tool bar is shown and hidden through the action addWidget returns, so that is
    // what is kept; updateControls gets the bar back from it.
    m_layoutProgress = m_toolBar->addWidget(progress);
    m_cancelLayout = add("actCancelLayout", tr("Cancel"), QKeySequence(), [this] { cancelLayout(); });
    m_toolBar->addSeparator();
    add("actClose", tr("Close"), QKeySequence(), [this] { close(); });
}

const Report::Layout* ReportWindow::layout()
{
    if (m_document->isLaidOut() && !isLayingOut())
        return m_document->lastLayout();
    const Report::Layout* laidOut = nullptr;
    prepare([&](const Report::PaginateOptions& options) {
        laidOut = m_document->layout(options); // the rows still to come are waited for
        return laidOut != nullptr;
    });
    return laidOut;
}

bool ReportWindow::countPages()
{
    if (!isLayingOut() && m_document->isCurrent())
        return true;
    return prepare(
        [&](const Report::PaginateOptions& options) { return m_document->finishCounting(options); });
}

// Needed now (to print, to export): the rest is laid out at once, its progress showing when
// it takes long.
bool ReportWindow::prepare(const std::function<bool(const Report::PaginateOptions&)>& work)
{
    m_slices->stop();
    QProgressDialog progress(tr("Preparing the report..."), tr("Cancel"), 0, 100, this);
    progress.setObjectName(QStringLiteral("dlgReportProgress"));
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(progressDelayMs);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QElapsedTimer clock;
    clock.start();
    Report::PaginateOptions options;
    options.progress = [&](qint64 done, qint64 total) {
        // The dialog stays away for short reports; past the delay it shows and can stop the work.
        if (clock.elapsed() < progressDelayMs / 2)
            return true;
        progress.setMaximum(int(std::min<qint64>(total, INT_MAX)));
        progress.setValue(int(std::min<qint64>(done, INT_MAX)));
        return !progress.wasCanceled();
    };
    bool done = false;
    try {
        done = work(options);
    } catch (const DbError& error) {
        endWithReadError(error);
        return false;
    }
    m_laidOutOnce = m_laidOutOnce || done;
    showPage();
    return done;
}

// While the document waits for rows the timer stays off, as its ticks would find nothing to do;
// takeArrivedRows starts it when rows come in.
void ReportWindow::startLayout()
{
    m_document->startLayout();
    if (m_document->isLayingOut() && !m_document->isWaitingForRows())
        m_slices->start();
    showPage();
}

void ReportWindow::takeArrivedRows()
{
    // The call was queued from the reading thread and can be delivered after the reading was
    // stopped; such a late one is dropped.
    if (!m_document->isReading())
        return;
    try {
        m_document->takeArrivedRows();
    } catch (const DbError& error) {
        endWithReadError(error);
        return;
    }
    // The layout waiting at the end of the rows read goes on.
    if (m_document->isLayingOut() && !m_slices->isActive())
        m_slices->start();
    updateControls();
}

// All work stops before the message, which waits for its answer, so no slice runs on behind it.
void ReportWindow::endWithReadError(const DbError& error)
{
    m_slices->stop();
    m_document->stopReading();
    m_document->stopLayout();
    updateControls();
    // The pages read so far are not the report: it ends here, as when it cannot be prepared.
    MsgBox::show(this, tr("The listing could not be prepared.\r\n\r\n") + error.description, MsgBox::Ok,
                 MsgBox::Exclamation, m_document->definition().caption);
    // Closed from the event loop, because callers such as layout() are still running in this
    // window.
    QTimer::singleShot(0, this, &QWidget::close);
}

// Does one timed piece of the layout per timer tick; continueLayout returns true once the whole
// report is laid out.
void ReportWindow::layOutSlice()
{
    // Tells whether this slice reached the page on view. On page 1, going from 0 to 3 ready pages
    // repaints it; going from 3 to 8 only refreshes the controls.
    const int readyBefore = m_document->pagesReady();
    if (m_document->continueLayout(layoutSlice)) {
        m_slices->stop();
        m_laidOutOnce = true;
        // This also corrects a page the new layout no longer has: page 9 of a report now 7 pages
        // long becomes 7.
        setCurrentPage(m_page); // the totals are in: every page and the label show them
        emit layoutFinished();
        return;
    }
    if (m_document->isWaitingForRows())
        m_slices->stop(); // until more rows arrive
    if (readyBefore < m_page && m_document->pagesReady() >= m_page)
        showPage();
    else
        updateControls();
}

void ReportWindow::cancelLayout()
{
    // With nothing under way there is nothing to cancel, and the window must not close.
    if (!isLayingOut())
        return;
    m_slices->stop();
    m_document->stopReading();
    m_document->stopLayout();
    // The report ends here, as when its preparation is cancelled.
    QTimer::singleShot(0, this, &QWidget::close);
}

int ReportWindow::pageCount() const
{
    return isLayingOut() ? 0 : m_document->pageTotal();
}

bool ReportWindow::isLayingOut() const
{
    // Reading counts as well: rows still to come can add pages even when the layout has caught up
    // with those read.
    return m_document->isLayingOut() || m_document->isReading();
}

void ReportWindow::setCurrentPage(int page)
{
    const int reachable = isLayingOut() ? m_document->pagesReady() : pageCount();
    // With 4 pages ready, asking for 9 gives 4. The inner max keeps the upper bound at 1 when no
    // page exists, as std::clamp requires bounds in order.
    m_page = std::clamp(page, 1, std::max(1, reachable));
    showPage();
}

void ReportWindow::setZoom(double zoom)
{
    // Zero or less means fit to width; m_zoom then keeps its old value until showPage works out
    // the new one. Other values are held between 0.1 and 8, so 20 becomes 8.
    m_fitWidth = zoom <= 0;
    m_zoom = m_fitWidth ? m_zoom : std::clamp(zoom, 0.1, 8.0);
    showPage();
}

void ReportWindow::applyZoomChoice(int index)
{
    setZoom(m_zoomBox->itemData(index).toDouble());
}

void ReportWindow::showPage()
{
    if (m_fitWidth) {
        const int available =
            m_scroll->viewport()->width() - 24 - m_scroll->verticalScrollBar()->sizeHint().width();
        m_zoom = std::max(0.1, available * 1440.0 /
                                   (m_document->definition().page.paperWidth * m_view->logicalDpiX()));
    }
    m_document->holdPagesAround(m_page);
    m_view->show(m_page - 1, m_zoom);
    updateControls();
}

// Derives every control from the current state instead of taking arguments, so it can be called
// after any change.
void ReportWindow::updateControls()
{
    const bool counting = isLayingOut();
    const int count = pageCount();
    const int ready = m_document->pagesReady();
    if (counting)
        m_pageLabel->setText(ready >= m_page ? tr("Page %1").arg(m_page) : QString());
    else
        m_pageLabel->setText(count ? tr("Page %1 of %2").arg(m_page).arg(count) : QString());
    m_first->setEnabled(m_page > 1);
    m_previous->setEnabled(m_page > 1);
    // While pages are being counted, Next reaches as far as the pages ready, but Last stays off
    // because the end is not known.
    m_next->setEnabled(m_page < (counting ? ready : count));
    m_last->setEnabled(!counting && m_page < count);
    m_print->setEnabled(!counting);
    m_export->setEnabled(!counting);
    m_layoutProgress->setVisible(counting);
    m_cancelLayout->setVisible(counting);
    if (counting) {
        auto* progress = static_cast<QProgressBar*>(m_toolBar->widgetForAction(m_layoutProgress));
        // While the rows are read their total is not known: the bar only shows that work goes on.
        progress->setMaximum(m_document->isReading() ? 0 : 100);
        // At least 1, so that an empty report does not divide by zero; 50 of 200 rows gives 25
        // percent.
        const qint64 total = std::max<qint64>(1, m_document->rowsTotal());
        progress->setValue(int(m_document->rowsDone() * 100 / total));
    }
}

void ReportWindow::activate()
{
    // One activation can be reported more than once; the flag lets through only the first until
    // watchSubWindow or changeEvent clears it on deactivation.
    if (m_active)
        return;
    m_active = true;
    // Directly connected slots run inside this emit, so the check below already sees what they
    // changed. During writing no new layout starts; WriteProgress makes up for it at its end.
    emit reportActivated();
    // Captions and formats changed on activation are printed: lay out again when they differ.
    if ((m_laidOutOnce || isLayingOut()) && !m_document->isCurrent() && !m_writing)
        startLayout();
}

void ReportWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again, for instance when the window is restored, but the set-up below
    // belongs to the first one.
    if (m_shown)
        return;
    m_shown = true;
    watchSubWindow();
    notifyActivated();
    // Lay out once the window is on screen and its first activation has been told.
    QTimer::singleShot(0, this, &ReportWindow::startLayout);
}

void ReportWindow::watchSubWindow()
{
    // Looked up at the first show because QMdiArea::addSubWindow gives the widget a new parent
    // after construction. A window on its own has no sub-window and relies on changeEvent.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub)
        return;
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
        if (now & Qt::WindowActive)
            notifyActivated();
        else
            m_active = false;
    });
}

void ReportWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Inside an MDI area this event follows the top-level window, not the sub-window, so
    // watchSubWindow handles that case.
    if (event->type() != QEvent::ActivationChange || qobject_cast<QMdiSubWindow*>(parentWidget()))
        return;
    if (isActiveWindow())
        notifyActivated();
    else
        m_active = false;
}

// Work is stopped before the signal, so an owner reacting to it finds no layout or read under way.
void ReportWindow::unload()
{
    m_slices->stop();
    m_document->stopReading();
    m_document->stopLayout();
    emit reportTerminated();
}

QString ReportWindow::suggestedPdfName() const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString name = windowTitle().isEmpty() ? m_document->definition().name : windowTitle();
    // Each character outside the set becomes an underscore, accented letters included: "Prices:
    // May/June" turns into "Prices_ May_June".
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9 _-]")), QStringLiteral("_"));
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

void ReportWindow::exportPdfWithDialog()
{
    if (!countPages())
        return;
    const QString path =
        askPdfFileName(this, tr("Export to PDF"), suggestedPdfName(), QStringLiteral("dlgExportPdf"));
    if (!path.isEmpty())
        exportPdf(path);
}

// The progress of writing a PDF file or printing: a dialog that shows once the work has run
// for the window's progress delay, with a Cancel that stops it.
class ReportWindow::WriteProgress final
{
public:
    WriteProgress(ReportWindow& window, const QString& text) : m_window(window)
    {
        m_dialog.setLabelText(text);
        m_dialog.setCancelButtonText(tr("Cancel"));
        m_dialog.setObjectName(QStringLiteral("dlgWriteProgress"));
        m_dialog.setWindowTitle(window.windowTitle());
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(int(window.m_progressDelay.count()));
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        // Stays set for the life of this object. Updating the dialog processes events, and an
        // activation among them would otherwise replace the layout being written.
        m_window.m_writing = true;
    }
    ~WriteProgress()
    {
        m_window.m_writing = false;
        // An activation while the pages were written may have changed what they show.
        if (m_window.m_laidOutOnce && !m_window.m_document->isCurrent())
            QTimer::singleShot(0, &m_window, &ReportWindow::startLayout);
    }
    // A copy would clear m_writing at its end while the original was still writing.
    WriteProgress(const WriteProgress&) = delete;
    WriteProgress& operator=(const WriteProgress&) = delete;

    // The returned function captures this object and must not be called after it is gone.
    // Returning false asks the writer to stop.
    Report::PdfProgress function()
    {
        return [this](qint64 done, qint64 total) {
            m_dialog.setMaximum(int(std::min<qint64>(total, INT_MAX)));
            m_dialog.setValue(int(std::min<qint64>(done, INT_MAX)));
            return !m_dialog.wasCanceled();
        };
    }
    bool cancelled() const { return m_dialog.wasCanceled(); }

private:
    ReportWindow& m_window;
    // Takes m_window as its parent, so it has to be declared after it.
    QProgressDialog m_dialog{&m_window};
};

bool ReportWindow::exportPdf(const QString& path)
{
    if (!countPages())
        return false;
    QString error;
    Report::PdfResult result;
    {
        WriteProgress progress(*this, tr("Writing the PDF file..."));
        result = writePdfByRanges(path, &error, progress.function());
    }
    if (result == Report::PdfResult::Cancelled) {
        MsgBox::show(
            this,
            tr("The export was cancelled: \"%1\" has not been written.").arg(QDir::toNativeSeparators(path)),
            MsgBox::Ok, MsgBox::Information, windowTitle());
        return false;
    }
    if (result == Report::PdfResult::Failed) {
        MsgBox::show(
            this,
            tr("The report could not be saved as \"%1\": %2").arg(QDir::toNativeSeparators(path), error),
            MsgBox::Ok, MsgBox::Exclamation, windowTitle());
        return false;
    }
    return true;
}

// The pages are laid out again a few at a time as they are painted, so that the pages of a
// long report are never all held at once.
Report::PdfResult ReportWindow::writePdfByRanges(const QString& path, QString* error,
                                                 const Report::PdfProgress& progress)
{
    Report::PdfPageStream pdf(path, windowTitle(), m_document->heldPages()->page);
    if (!pdf.open(error))
        return Report::PdfResult::Failed;
    const int total = m_document->pageTotal();
    const bool whole = m_document->layOutPages(
        1, total, [&](std::vector<Report::Page> pages, const std::vector<Report::Font>& fonts) {
            pdf.add(std::move(pages), fonts);
            return !progress || progress(pdf.pagesPainted(), total);
        });
    if (!whole)
        return Report::PdfResult::Cancelled;
    if (!pdf.finish(error))
        return Report::PdfResult::Failed;
    if (progress)
        progress(total, total);
    return Report::PdfResult::Written;
}

void ReportWindow::setProgressDelay(std::chrono::milliseconds delay)
{
    // Read when a WriteProgress is created, so a change applies from the next print or export.
    m_progressDelay = delay;
}

void ReportWindow::printReport()
{
    if (!countPages())
        return;
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const int answer = MsgBox::show(this,
                                        tr("No printer is installed, so the report cannot be printed.\r\n\r\n"
                                           "Do you want to save it as a PDF file instead?"),
                                        MsgBox::YesNo, MsgBox::Information, windowTitle());
        if (answer == MsgBox::Yes)
            exportPdfWithDialog();
        return;
    }
    const int total = m_document->pageTotal();
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(Report::pageLayout(m_document->heldPages()->page));
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    dialog.setMinMax(1, total);
    if (dialog.exec() != QDialog::Accepted)
        return;
    int from = 1;
    int to = total;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage();
        to = std::min(to, printer.toPage());
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = m_page;
    }
    bool printed = false;
    {
        WriteProgress progress(*this, tr("Printing..."));
        const Report::Layout pages = m_document->pagesBetween(from, to);
        printed = Report::paintPages(printer, pages, 0, pages.pageCount() - 1, progress.function());
        if (!printed && progress.cancelled())
            return; // the pages sent so far stay with the printer
    }
    if (!printed) {
        MsgBox::show(this,
                     tr("The report could not be sent to the printer \"%1\".").arg(printer.printerName()),
                     MsgBox::Ok, MsgBox::Exclamation, windowTitle());
    }
}
