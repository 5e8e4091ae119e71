#include "ReportPainter.h"

#include "TextMetrics.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace Report {
namespace {

int alignmentFlags(Alignment alignment)
{
    switch (alignment) {
    case Alignment::Center:
        return Qt::AlignHCenter;
    case Alignment::Right:
        return Qt::AlignRight;
    case Alignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace

QPageLayout pageLayout(const PageSetup& page)
{
    const QPageSize size(QSizeF(page.paperWidth / 1440.0, page.paperHeight / 1440.0), QPageSize::Inch,
                         QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

void paintPage(QPainter& painter, const Layout& layout, int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= layout.pageCount())
        return;
    std::vector<QFont> fonts;
    fonts.reserve(layout.fonts.size());
    for (const Font& font : layout.fonts)
        fonts.push_back(qfont(font));

    painter.save();
    // Rules and outlines are hairlines of one point.
    QPen pen(Qt::black);
    pen.setWidth(20);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const Item& item : layout.pages[pageIndex].items) {
        switch (item.kind) {
        case Item::Rectangle:
            painter.drawRect(item.rect);
            break;
        case Item::Line:
            painter.drawLine(item.rect.topLeft(),
                             item.rect.topLeft() + QPoint(item.rect.width(), item.rect.height()));
            break;
        case Item::Text: {
            if (item.text.isEmpty())
                break;
            painter.setFont(fonts[item.font]);
            const int flags = alignmentFlags(item.alignment) | Qt::AlignTop | Qt::TextWordWrap;
            if (item.clip) {
                painter.save();
                painter.setClipRect(item.rect, Qt::IntersectClip);
                painter.drawText(item.rect, flags, item.text);
                painter.restore();
            } else {
                painter.drawText(item.rect, (flags & ~Qt::TextWordWrap) | Qt::TextDontClip, item.text);
            }
            break;
        }
        }
    }
    painter.restore();
}

bool paintPages(QPagedPaintDevice& device, const Layout& layout, int from, int to)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // The device counts its resolution in dots per inch; twips are 1440 to the inch.
    const double scale = device.logicalDpiX() / 1440.0;
    const double scaleY = device.logicalDpiY() / 1440.0;
    painter.scale(scale, scaleY);
    from = std::max(0, from);
    to = std::min(to, layout.pageCount() - 1);
    for (int i = from; i <= to; ++i) {
        if (i > from)
            device.newPage();
        paintPage(painter, layout, i);
    }
    return painter.end();
}

bool exportPdf(const Layout& layout, const QString& path, const QString& title, QString* error)
{
    {
        // QPdfWriter does not tell when it cannot open its file: try it first.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly)) {
            if (error)
                *error = probe.errorString();
            return false;
        }
    }
    QPdfWriter writer(path);
    writer.setResolution(1440);
    writer.setPageLayout(pageLayout(layout.page));
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tomekeep"));
    if (!paintPages(writer, layout, 0, layout.pageCount() - 1)) {
        if (error)
            *error = QStringLiteral("The PDF file could not be written.");
        return false;
    }
    return true;
}

} // namespace Report
