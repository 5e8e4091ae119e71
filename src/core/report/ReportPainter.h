#pragma once

#include "ReportLayout.h"

#include <QString>

#include <QPageLayout>

#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace Report {

// The paper of the report with no margins: the report places its own.
QPageLayout pageLayout(const PageSetup& page);

// Paints one page with the painter's units in twips (a device at 1440 dots per inch, or a
// painter scaled to it). Pages are painted from the layout whenever they are needed.
void paintPage(QPainter& painter, const Layout& layout, int pageIndex);

// Told the pages done and their total now and then; answering false stops the work.
using PdfProgress = std::function<bool(qint64 done, qint64 total)>;

// Paints pages `from` to `to` (0-based, inclusive) on a paged device such as a printer,
// one device page per report page, scaled from twips to the device's resolution. The
// device's page size and margins must already be set. False when painting could not start
// or `progress` stopped it.
bool paintPages(QPagedPaintDevice& device, const Layout& layout, int from, int to,
                const PdfProgress& progress = {});

enum class PdfResult
{
    Written,
    Failed,
    Cancelled
};

// Writes every page to a PDF file, painting ranges of pages on several threads at once and
// joining them; `progress` is told on the calling thread. The file is replaced only when the
// whole document is written: a failure (`error` set) or a stop leaves no partial file.
PdfResult writePdf(const Layout& layout, const QString& path, const QString& title, QString* error = nullptr,
                   const PdfProgress& progress = {});
// writePdf without progress: true when written.
bool exportPdf(const Layout& layout, const QString& path, const QString& title, QString* error = nullptr);

// A PDF file written from pages handed over in report order while the report is still being
// laid out: they are painted on several threads at once into files beside the target, which
// are joined into it at the end. Neither the layout nor the document is ever held whole, and
// the file is replaced only once it is whole: a stream not finished leaves the older file.
class PdfPageStream final
{
public:
    PdfPageStream(const QString& path, const QString& title, const PageSetup& page);
    ~PdfPageStream();
    PdfPageStream(const PdfPageStream&) = delete;
    PdfPageStream& operator=(const PdfPageStream&) = delete;

    // False, with the reason, when the file cannot be written there.
    bool open(QString* error);
    // The next pages, with the report's fonts so far (the pages' font numbers point into
    // them). Waits while many pages wait to be painted, so the pages held stay few.
    void add(std::vector<Page> pages, const std::vector<Font>& fonts);
    qint64 pagesPainted() const;
    // Waits for the painting, joins the parts into the file and puts it in place; false, with
    // the reason, when any of it failed.
    bool finish(QString* error);

private:
    class Painters;
    std::unique_ptr<Painters> m_painters;
};

} // namespace Report
