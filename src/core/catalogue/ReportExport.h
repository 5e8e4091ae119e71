#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// The catalogue's reports without a window, for scripts and batch printing:
//   tomekeep --export-pdf REPORT CATALOGUE OUT.pdf
// REPORT is title, author, topic, labels, label=BOOKID, loans, wishlist, wishlist-pocket
// (the wish list on A6 pages) or inventory (the insurance inventory); CATALOGUE the catalogue
// file (or its folder). The PDF holds exactly what the report window prints; labels refill the
// label table first, as Print Labels does.
namespace ReportExport {

constexpr const char* option = "--export-pdf";

// The export, once an application object exists. `arguments` are the three after the option;
// messages go to `errors`. Returns 0 done, 1 the export failed, 2 bad arguments, report name or
// catalogue.
int exportPdf(const QStringList& arguments, QTextStream& errors);

} // namespace ReportExport
