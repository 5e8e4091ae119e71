#include "ReportWindow.h"

#include "MessageBox.h"
#include "PdfFileDialog.h"
#include "report/ReportPainter.h"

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
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace Report {

// One page of the layout on white paper, at the window's zoom.
class PageView final : public QWidget
{
public:
    explicit PageView(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("pageView")); }

    void show(const Layout* layout, int pageIndex, double zoom)
    {
        m_layout = layout;
        m_pageIndex = pageIndex;
        m_zoom = zoom;
        resize(sizeHint());
        update();
    }

    double twipsToPixels() const { return m_zoom * logicalDpiX() / 1440.0; }

    QSize sizeHint() const override
    {
        if (!m_layout)
            return QSize(200, 200);
        const double f = twipsToPixels();
        return QSize(int(m_layout->page.paperWidth * f) + 2 * margin,
                     int(m_layout->page.paperHeight * f) + 2 * margin);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        if (!m_layout)
            return;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(margin, margin);
        const double f = twipsToPixels();
        painter.scale(f, f);
        painter.fillRect(QRect(0, 0, m_layout->page.paperWidth, m_layout->page.paperHeight), Qt::white);
        paintPage(painter, *m_layout, m_pageIndex);
    }

private:
    static constexpr int margin = 12;
    const Layout* m_layout = nullptr;
    int m_pageIndex = 0;
    double m_zoom = 1.0;
};

} // namespace Report

namespace {

// Pagination that takes longer than this shows its progress.
constexpr int progressDelayMs = 500;

struct ZoomChoice
{
    const char* text;
    double zoom; // 0: fit the page width into the window
};

constexpr ZoomChoice zoomChoices[] = {{"Fit Width", 0}, {"50%", 0.5},  {"75%", 0.75},
                                      {"100%", 1.0},    {"150%", 1.5}, {"200%", 2.0}};

} // namespace

ReportWindow::ReportWindow(std::unique_ptr<Report::ReportDocument> document, QWidget* parent)
    : ChildWindow(document->definition().name, document->definition().caption, parent),
      m_document(std::move(document))
{

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPages"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new Report::PageView(m_scroll);
    m_scroll->setWidget(m_view);

    buildToolBar();
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_toolBar);
    box->addWidget(m_scroll, 1);
    resize(900, 700);
    updateControls();
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tbrReport"));
    const auto add = [this](const char* name, const QString& text, const QKeySequence& key, auto slot) {
        QAction* action = m_toolBar->addAction(text, this, slot);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        return action;
    };
    m_first = add("actFirstPage", tr("|< First"), QKeySequence(Qt::CTRL | Qt::Key_Home),
                  [this] { setCurrentPage(1); });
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
    m_zoomBox->setCurrentIndex(3);
    connect(m_zoomBox, &QComboBox::activated, this, &ReportWindow::applyZoomChoice);
    m_toolBar->addWidget(m_zoomBox);
    m_toolBar->addSeparator();
    add("actPrint", tr("Print..."), QKeySequence::Print, [this] { printReport(); });
    add("actExportPdf", tr("Export to PDF..."), QKeySequence(), [this] { exportPdfWithDialog(); });
    m_toolBar->addSeparator();
    add("actClose", tr("Close"), QKeySequence(), [this] { close(); });
}

const Report::Layout* ReportWindow::layout()
{
    if (m_document->isLaidOut())
        return m_document->lastLayout();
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
    const Report::Layout* laidOut = m_document->layout(options);
    m_laidOutOnce = m_laidOutOnce || laidOut;
    return laidOut;
}

int ReportWindow::pageCount() const
{
    const Report::Layout* laidOut = m_document->lastLayout();
    return laidOut ? laidOut->pageCount() : 0;
}

void ReportWindow::setCurrentPage(int page)
{
    m_page = std::clamp(page, 1, std::max(1, pageCount()));
    showPage();
}

void ReportWindow::setZoom(double zoom)
{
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
    const Report::Layout* laidOut = m_document->lastLayout();
    if (laidOut && m_fitWidth) {
        const int available =
            m_scroll->viewport()->width() - 24 - m_scroll->verticalScrollBar()->sizeHint().width();
        m_zoom = std::max(0.1, available * 1440.0 / (laidOut->page.paperWidth * m_view->logicalDpiX()));
    }
    m_view->show(laidOut, m_page - 1, m_zoom);
    updateControls();
}

void ReportWindow::updateControls()
{
    const int count = pageCount();
    m_pageLabel->setText(count ? tr("Page %1 of %2").arg(m_page).arg(count) : QString());
    m_first->setEnabled(m_page > 1);
    m_previous->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < count);
    m_last->setEnabled(m_page < count);
}

void ReportWindow::activate()
{
    if (m_active)
        return;
    m_active = true;
    emit reportActivated();
    // Captions and formats changed on activation are printed: lay out again when they differ.
    if (m_laidOutOnce && !m_document->isLaidOut())
        layOutAfterActivation();
}

void ReportWindow::layOutAfterActivation()
{
    if (!layout()) {
        // Cancelled: the report ends here.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    setCurrentPage(m_page);
}

void ReportWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    watchSubWindow();
    notifyActivated();
    // Lay out once the window is on screen, so the progress dialog has a parent to show on.
    QTimer::singleShot(0, this, &ReportWindow::layOutAfterActivation);
}

void ReportWindow::watchSubWindow()
{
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
    if (event->type() != QEvent::ActivationChange || qobject_cast<QMdiSubWindow*>(parentWidget()))
        return;
    if (isActiveWindow())
        notifyActivated();
    else
        m_active = false;
}

void ReportWindow::unload()
{
    emit reportTerminated();
}

QString ReportWindow::suggestedPdfName() const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString name = windowTitle().isEmpty() ? m_document->definition().name : windowTitle();
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9 _-]")), QStringLiteral("_"));
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

void ReportWindow::exportPdfWithDialog()
{
    if (!layout())
        return;
    const QString path =
        askPdfFileName(this, tr("Export to PDF"), suggestedPdfName(), QStringLiteral("dlgExportPdf"));
    if (!path.isEmpty())
        exportPdf(path);
}

bool ReportWindow::exportPdf(const QString& path)
{
    const Report::Layout* laidOut = layout();
    if (!laidOut)
        return false;
    QString error;
    if (!Report::exportPdf(*laidOut, path, windowTitle(), &error)) {
        MsgBox::show(
            this,
            tr("The report could not be saved as \"%1\": %2").arg(QDir::toNativeSeparators(path), error),
            MsgBox::Ok, MsgBox::Exclamation, windowTitle());
        return false;
    }
    return true;
}

void ReportWindow::printReport()
{
    const Report::Layout* laidOut = layout();
    if (!laidOut)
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
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(Report::pageLayout(laidOut->page));
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    dialog.setMinMax(1, laidOut->pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    int from = 0;
    int to = laidOut->pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = std::min(to, printer.toPage() - 1);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = m_page - 1;
    }
    if (!Report::paintPages(printer, *laidOut, from, to)) {
        MsgBox::show(this,
                     tr("The report could not be sent to the printer \"%1\".").arg(printer.printerName()),
                     MsgBox::Ok, MsgBox::Exclamation, windowTitle());
    }
}
