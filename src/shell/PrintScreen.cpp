/*
 * Lists the loaded screens in the print menu and prints a chosen one as a picture on a single
 * page. A click on a menu entry leads to printWindow, which looks the screen up by name and takes
 * the printer route, or the PDF route when no printer is installed. Both routes grab the window as
 * an image, derive the page orientation from it and hand it to paintOnePage, which scales and
 * draws it. Nothing is kept here between calls: the menu entries carry the window names, and the
 * main window holds the loaded screens.
 */
#include "PrintScreen.h"

#include "MDIForm1.h"
#include "window/ChildWindow.h"
#include "window/MessageBox.h"
#include "window/PdfFileDialog.h"
#include "window/ScreenDescription.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QMenu>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace PrintScreen {

namespace {

const QString elementName = QStringLiteral("mnuPrintForm");

QImage imageOf(ChildWindow& window)
{
    // A screen loaded but never shown (the book screen after opening) has neither laid out its
    // controls nor taken its size yet.
    if (QLayout* layout = window.layout())
        layout->activate();
    // Only a hidden window is resized, and expandedTo can only enlarge it; a visible one is
    // printed at the size the user sees.
    if (!window.isVisible())
        window.resize(window.size().expandedTo(window.sizeHint()).expandedTo(window.childrenRect().size()));
    return window.grab().toImage();
}

QPageLayout::Orientation orientationFor(const QImage& image)
{
    // A square image counts as portrait.
    return image.width() > image.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

QString suggestedPdfPath(const ChildWindow& window)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder).filePath(window.windowTitle() + QStringLiteral(".pdf"));
}

void printToPdfFile(MDIForm1& main, ChildWindow& window)
{
    const int answer =
        MsgBox::show(&main,
                     QStringLiteral("No printer is installed, so the screen cannot be printed.\r\n\r\n"
                                    "Do you want to save its image as a PDF file instead?"),
                     MsgBox::YesNo, MsgBox::Information, QLatin1String(MDIForm1::title));
    if (answer != MsgBox::Yes)
        return;
    const QString path = askPdfFileName(&main, QStringLiteral("Save Screen as PDF"), suggestedPdfPath(window),
                                        QStringLiteral("dlgPrintScreenPdf"));
    // An empty path ends the call without a message, just as any answer but Yes does above.
    if (path.isEmpty())
        return;
    QString error;
    if (!saveAsPdf(window, path, &error)) {
        MsgBox::show(&main,
                     QStringLiteral("The screen could not be saved as \"%1\": %2")
                         .arg(QDir::toNativeSeparators(path), error),
                     MsgBox::Ok, MsgBox::Exclamation, QLatin1String(MDIForm1::title));
    }
}

void printToPrinter(MDIForm1& main, ChildWindow& window)
{
    // The image is needed before the dialog opens, because its shape presets the orientation
    // offered there.
    const QImage image = imageOf(window);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(window.windowTitle());
    printer.setPageOrientation(orientationFor(image));
    QPrintDialog dialog(&printer, &main);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!paintOnePage(printer, image)) {
        MsgBox::show(
            &main,
            QStringLiteral("The screen could not be sent to the printer \"%1\".").arg(printer.printerName()),
            MsgBox::Ok, MsgBox::Exclamation, QLatin1String(MDIForm1::title));
    }
}

} // namespace

void BuildPrintScreenMenu(MDIForm1& main)
{
    QMenu* list = main.menu(QStringLiteral("mnuPrint"));
    if (!list)
        return;
    QAction* separator = nullptr;
    // actions() returns a copy of the list, so entries can be removed inside the loop. Only
    // entries with an index above 0 go; one of the same name without that property reads as 0 and
    // stays.
    for (QAction* action : list->actions()) {
        if (action->objectName() == elementName && action->property("index").toInt() > 0) {
            list->removeAction(action);
            action->deleteLater();
        } else if (action->objectName() == QLatin1String("mnuSep")) {
            separator = action;
        }
    }
    // Numbering starts at 1 so that the next rebuild recognises these entries and removes them.
    int n = 1;
    for (ChildWindow* window : main.screens()) {
        if (window->tag() == QLatin1String("Ignore"))
            continue;
        auto* element = new QAction(window->windowTitle(), list);
        element->setObjectName(elementName);
        element->setProperty("index", n++);
        element->setProperty("tag", window->windowName());
        element->setVisible(true);
        const QString tag = window->windowName();
        // The entry captures the window's name, not its pointer, as the screen may be unloaded
        // before the click; printWindow then finds none and returns.
        QObject::connect(element, &QAction::triggered, &main, [&main, tag] { printWindow(main, tag); });
        // Inserting each entry before the same separator keeps the load order; with a null
        // separator they are appended at the end.
        list->insertAction(separator, element);
    }
}

bool isPrintable(const QString& windowName)
{
    const ScreenDescription* screen = ScreenDescriptions::find(windowName);
    return screen && screen->printable;
}

void printWindow(MDIForm1& main, const QString& windowName)
{
    if (!isPrintable(windowName))
        return;
    ChildWindow* window = main.screen(windowName);
    if (!window)
        return;
    // The printers are queried on each call, so one installed meanwhile is picked up.
    if (QPrinterInfo::availablePrinters().isEmpty())
        printToPdfFile(main, *window);
    else
        printToPrinter(main, *window);
}

bool paintOnePage(QPagedPaintDevice& device, const QImage& image)
{
    QPainter painter;
    // The null check comes first, so an empty image never starts output on the device.
    if (image.isNull() || !painter.begin(&device))
        return false;
    const QRect page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    // The image at its size on the screen, as far as the page allows.
    const double screenDpi = image.logicalDpiX() > 0 ? image.logicalDpiX() : 96.0;
    // For example, a 1200 by 800 image at 96 dpi and ratio 1 on a 300 dpi device gets the factor
    // 3.125, hence 3750 by 2500. Landscape A4 with 15 mm margins offers about 3150 by 2125, so it
    // shrinks to about 3150 by 2100.
    const double pixelsPerScreenPixel = device.logicalDpiX() / screenDpi / image.devicePixelRatio();
    QSizeF size = QSizeF(image.size()) * pixelsPerScreenPixel;
    // Scaling happens only when a side is too long, so a small image is not blown up to fill the
    // page.
    if (size.width() > page.width() || size.height() > page.height())
        size.scale(page.size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF(0, 0), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    return painter.end();
}

bool saveAsPdf(ChildWindow& window, const QString& path, QString* error)
{
    const QImage image = imageOf(window);
    QPdfWriter writer(path);
    writer.setTitle(window.windowTitle());
    writer.setCreator(QStringLiteral("Tomekeep"));
    writer.setResolution(300);
    // The layout and resolution must be set before painting begins, since paintOnePage reads both
    // to size the image.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientationFor(image),
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    if (!paintOnePage(writer, image)) {
        // The caller may pass null for error; the text is the same whichever step of the painting
        // failed.
        if (error)
            *error = QStringLiteral("the file cannot be written");
        return false;
    }
    return true;
}

} // namespace PrintScreen
