#pragma once

#include <QString>

class ChildWindow;
class MDIForm1;
class QImage;
class QPagedPaintDevice;

// File > Print Screen: the list of open screens, and printing a screen's image as one page.
namespace PrintScreen {

// Rebuilds the list under File > Print Screen: element 0 (a hidden separator) stays, then
// one entry per loaded window not tagged "Ignore", in load order, before the separator mnuSep.
void BuildPrintScreenMenu(MDIForm1& main);

// The windows whose image can be printed.
bool isPrintable(const QString& windowName);

// Prints the image of the named window: through the printer dialog, or, when no printer is
// installed, into a PDF file the user chooses. Names that are not printable do nothing.
void printWindow(MDIForm1& main, const QString& windowName);

// The window's image as one page of `device`, at its size on the screen, made smaller only
// to fit the page. False when the device cannot be painted on.
bool paintOnePage(QPagedPaintDevice& device, const QImage& image);

// The window's image as a one-page PDF file; false with `error` when it cannot be written.
bool saveAsPdf(ChildWindow& window, const QString& path, QString* error = nullptr);

} // namespace PrintScreen
