#pragma once

#include "ChildWindow.h"
#include "report/ReportDocument.h"
#include "report/ReportPainter.h"

#include <chrono>
#include <functional>
#include <memory>

struct DbError;
class QComboBox;
class QLabel;
class QScrollArea;
class QTimer;
class QToolBar;

namespace Report {
class PageView;
}

// The preview of one report: its pages drawn on demand, paging, zoom, printing and PDF
// export. It tells its owner each time it becomes the active window (reportActivated, the
// first time before the report is laid out, so captions and formats set then are the ones
// printed) and once when it has closed (reportTerminated). Its window name is the report's
// name (DataReport1); it lives in the main window or, for tests and batch work, on its own.
class ReportWindow final : public ChildWindow
{
    Q_OBJECT
public:
    explicit ReportWindow(std::unique_ptr<Report::ReportDocument> document, QWidget* parent = nullptr);
    ~ReportWindow() override;

    Report::ReportDocument& document() { return *m_document; }
    // The whole layout, made when asked (with a progress dialog for long reports); nullptr
    // when the user cancelled it. The window itself lays its report out in slices between
    // events once it is shown, showing the first pages while the rest are counted, and holds
    // only the pages near the one shown: it prints and exports by laying pages out again.
    const Report::Layout* layout();
    // True while the pages are being counted, or the rows read: the pages read so far show
    // as they are laid out, and the count follows once the rows are all in. A read that fails
    // tells its error and the report ends (its window closes).
    bool isLayingOut() const;
    // Stops the layout (and the read) under way; the report then ends (its window closes).
    void cancelLayout();

    // The number of pages once known (0 while they are being counted).
    int pageCount() const;
    int currentPage() const { return m_page; } // 1-based
    void setCurrentPage(int page);
    double zoom() const { return m_zoom; } // 1.0: actual size
    void setZoom(double zoom);

    // Prints through the printer dialog; with no printer installed, offers a PDF file.
    void printReport();
    // Asks for a file and writes every page to it.
    void exportPdfWithDialog();
    // Writes every page to `path`; false, after telling the user, when that fails or the user
    // cancels it (nothing is written then).
    bool exportPdf(const QString& path);
    // How long writing or printing runs before its progress dialog shows (a second).
    void setProgressDelay(std::chrono::milliseconds delay);

signals:
    void reportActivated();
    void reportTerminated();
    // The layout made in the background is finished: the page count is known.
    void layoutFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void activate() override;
    void unload() override;

private:
    class WriteProgress;
    void buildToolBar();
    void watchSubWindow();
    void startLayout();
    void layOutSlice();
    void takeArrivedRows();
    void endWithReadError(const DbError& error);
    bool countPages();
    bool prepare(const std::function<bool(const Report::PaginateOptions&)>& work);
    Report::PdfResult writePdfByRanges(const QString& path, QString* error,
                                       const Report::PdfProgress& progress);
    void showPage();
    void updateControls();
    void applyZoomChoice(int index);
    QString suggestedPdfName() const;

    std::unique_ptr<Report::ReportDocument> m_document;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_pageLabel = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QScrollArea* m_scroll = nullptr;
    Report::PageView* m_view = nullptr;
    QAction* m_first = nullptr;
    QAction* m_previous = nullptr;
    QAction* m_next = nullptr;
    QAction* m_last = nullptr;
    QAction* m_print = nullptr;
    QAction* m_export = nullptr;
    QAction* m_layoutProgress = nullptr;
    QAction* m_cancelLayout = nullptr;
    QTimer* m_slices = nullptr;
    std::chrono::milliseconds m_progressDelay{1000};
    bool m_writing = false; // pages are being written from the layout: it must stay as it is
    int m_page = 1;
    double m_zoom = 1.0;
    bool m_fitWidth = false;
    bool m_shown = false;
    bool m_active = false;
    bool m_laidOutOnce = false;
};
