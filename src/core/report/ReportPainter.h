#pragma once

#include "ReportLayout.h"

#include <QString>

#include <QPageLayout>

class QPagedPaintDevice;
class QPainter;

namespace Report {

// The paper of the report with no margins: the report places its own.
QPageLayout pageLayout(const PageSetup& page);

// Paints one page with the painter's units in twips (a device at 1440 dots per inch, or a
// painter scaled to it). Pages are painted from the layout whenever they are needed.
void paintPage(QPainter& painter, const Layout& layout, int pageIndex);

// Paints pages `from` to `to` (0-based, inclusive) on a paged device such as a printer,
// one device page per report page, scaled from twips to the device's resolution. The
// device's page size and margins must already be set. False when painting could not start.
bool paintPages(QPagedPaintDevice& device, const Layout& layout, int from, int to);

// Writes every page to a PDF file; false, with `error` set, when the file cannot be written.
bool exportPdf(const Layout& layout, const QString& path, const QString& title, QString* error = nullptr);

} // namespace Report
