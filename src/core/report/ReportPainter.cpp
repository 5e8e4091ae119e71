#include "ReportPainter.h"

#include "FileWriter.h"
#include "PdfMerge.h"
#include "TextMetrics.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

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

namespace {

// Paints pages of one layout on one painter, with the layout's fonts made once.
class PagePainter final
{
public:
    explicit PagePainter(const Layout& layout) : m_layout(layout)
    {
        m_fonts.reserve(layout.fonts.size());
        for (const Font& font : layout.fonts)
            m_fonts.push_back(qfont(font));
        m_ascents.resize(m_fonts.size());
    }

    void paint(QPainter& painter, int pageIndex)
    {
        if (pageIndex < 0 || pageIndex >= m_layout.pageCount())
            return;
        painter.save();
        // Rules and outlines are hairlines of one point.
        QPen pen(Qt::black);
        pen.setWidth(20);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        int currentFont = -1;
        for (const Item& item : m_layout.pages[size_t(pageIndex)].items) {
            switch (item.kind) {
            case Item::Rectangle:
                painter.drawRect(item.rect);
                break;
            case Item::Line:
                painter.drawLine(item.rect.topLeft(),
                                 item.rect.topLeft() + QPoint(item.rect.width(), item.rect.height()));
                break;
            case Item::Text:
                if (item.text.isEmpty())
                    break;
                if (currentFont != item.font) {
                    painter.setFont(m_fonts[item.font]);
                    currentFont = item.font;
                }
                paintText(painter, item);
                break;
            }
        }
        painter.restore();
    }

private:
    void paintText(QPainter& painter, const Item& item)
    {
        if (drawsAtBaseline(item)) {
            // One line at the box's top left: drawn at its baseline, with no line to lay out.
            painter.drawText(QPointF(item.rect.left(), item.rect.top() + ascent(painter, item.font)),
                             item.text);
            return;
        }
        const int flags = alignmentFlags(item.alignment) | Qt::AlignTop | Qt::TextWordWrap;
        if (!item.clip) {
            painter.drawText(item.rect, (flags & ~Qt::TextWordWrap) | Qt::TextDontClip, item.text);
        } else if (item.fits) {
            // Measured to fit when laid out: no clip to set, no painter state to keep.
            painter.drawText(item.rect, flags, item.text);
        } else {
            painter.save();
            painter.setClipRect(item.rect, Qt::IntersectClip);
            painter.drawText(item.rect, flags, item.text);
            painter.restore();
        }
    }

    // A text on one line at its box's left; an underline is left to the laid-out line, which
    // draws it otherwise on screen.
    bool drawsAtBaseline(const Item& item) const
    {
        return item.alignment == Alignment::Left && (item.fits || !item.clip) &&
               !m_layout.fonts[item.font].underline && isPlainLine(item.text);
    }

    // Printable Latin-1 characters only: one run of the font's own glyphs, with no breaks,
    // tabs or marks that a laid-out line would treat otherwise.
    static bool isPlainLine(const QString& text)
    {
        return std::all_of(text.begin(), text.end(), [](QChar c) {
            const char16_t u = c.unicode();
            return (u >= 0x20 && u < 0x7f) || (u >= 0xa0 && u <= 0xff && u != 0xad);
        });
    }

    // The font's ascent as the painter's device has it: where a line's baseline sits below its top.
    qreal ascent(const QPainter& painter, int font)
    {
        std::optional<qreal>& known = m_ascents[size_t(font)];
        if (!known)
            known = QFontMetricsF(painter.font()).ascent();
        return *known;
    }

    const Layout& m_layout;
    std::vector<QFont> m_fonts;
    std::vector<std::optional<qreal>> m_ascents;
};

// The painter of a paged device, scaled from twips to the device's resolution.
bool beginOnDevice(QPainter& painter, QPagedPaintDevice& device)
{
    if (!painter.begin(&device))
        return false;
    // The device counts its resolution in dots per inch; twips are 1440 to the inch.
    painter.scale(device.logicalDpiX() / 1440.0, device.logicalDpiY() / 1440.0);
    return true;
}

// Paints pages `from` to `to` on the device; false when painting could not start or was
// stopped (`pageDone`, told after each page, answered false).
bool paintRange(QPagedPaintDevice& device, const Layout& layout, int from, int to,
                const std::function<bool()>& pageDone)
{
    QPainter painter;
    if (!beginOnDevice(painter, device))
        return false;
    PagePainter pages(layout);
    from = std::max(0, from);
    to = std::min(to, layout.pageCount() - 1);
    bool stopped = false;
    for (int i = from; i <= to && !stopped; ++i) {
        if (i > from)
            device.newPage();
        pages.paint(painter, i);
        stopped = pageDone && !pageDone();
    }
    return painter.end() && !stopped;
}

void setUpWriter(QPdfWriter& writer, const Layout& layout, const QString& title)
{
    writer.setResolution(1440);
    writer.setPageLayout(pageLayout(layout.page));
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tomekeep"));
}

// Pages are painted in ranges of at least this many; there are a few ranges for each thread,
// so a thread the system keeps waiting leaves its next range to the others.
constexpr int pagesPerPartAtLeast = 24;
constexpr int threadsAtMost = 16;
constexpr int partsPerThread = 4;

int threadCount()
{
    return std::clamp(QThread::idealThreadCount(), 1, threadsAtMost);
}

int partCount(int pages)
{
    return std::clamp(pages / pagesPerPartAtLeast, 1, threadCount() * partsPerThread);
}

// Paints the pages in ranges at once, one PDF file in memory for each; false when stopped.
bool paintParts(const Layout& layout, const QString& title, std::vector<QByteArray>& parts,
                const PdfProgress& progress)
{
    const int pages = layout.pageCount();
    const int count = int(parts.size());
    const int threads = std::min(count, threadCount());
    std::atomic<int> nextPart{0};
    std::atomic<int> painted{0};
    std::atomic<int> finished{0};
    std::atomic<bool> stop{false};
    std::vector<char> written(size_t(count), 0);
    const auto paintPart = [&](int k) {
        QBuffer buffer(&parts[size_t(k)]);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        setUpWriter(writer, layout, title);
        const int from = int(qint64(pages) * k / count);
        const int to = int(qint64(pages) * (k + 1) / count) - 1;
        written[size_t(k)] = paintRange(writer, layout, from, to, [&] {
            ++painted;
            return !stop.load();
        });
    };
    {
        std::vector<std::jthread> workers;
        workers.reserve(size_t(threads));
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&] {
                for (int k = nextPart++; k < count && !stop.load(); k = nextPart++)
                    paintPart(k);
                ++finished;
            });
        }
        while (finished.load() < threads) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (progress && !stop.load() && !progress(painted.load(), pages))
                stop = true;
        }
    }
    return !stop.load() && std::all_of(written.begin(), written.end(), [](char ok) { return ok != 0; });
}

} // namespace

void paintPage(QPainter& painter, const Layout& layout, int pageIndex)
{
    PagePainter(layout).paint(painter, pageIndex);
}

bool paintPages(QPagedPaintDevice& device, const Layout& layout, int from, int to,
                const PdfProgress& progress)
{
    if (!progress)
        return paintRange(device, layout, from, to, {});
    const int total = std::max(0, std::min(to, layout.pageCount() - 1) - std::max(0, from) + 1);
    int done = 0;
    return paintRange(device, layout, from, to, [&] { return progress(++done, total); });
}

PdfResult writePdf(const Layout& layout, const QString& path, const QString& title, QString* error,
                   const PdfProgress& progress)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return PdfResult::Failed;
    };
    // Written beside the file and put in its place only when whole: a failed or stopped
    // export leaves no part of a PDF behind, and an older file as it was.
    FileWriter file(path);
    if (!file.open())
        return fail(file.errorString());
    std::vector<QByteArray> parts(size_t(partCount(layout.pageCount())));
    bool painted = paintParts(layout, title, parts, progress);
    QByteArray pdf;
    if (painted && parts.size() > 1) {
        pdf = PdfMerge::merge(parts);
        if (pdf.isEmpty()) {
            // Parts that would not join: the pages in one piece.
            parts.assign(1, QByteArray());
            painted = paintParts(layout, title, parts, progress);
        }
    }
    if (!painted) {
        file.discard();
        return progress ? PdfResult::Cancelled : fail(QStringLiteral("The PDF file could not be written."));
    }
    if (pdf.isEmpty())
        pdf = parts.front();
    if (!file.write(pdf) || !file.commit())
        return fail(file.errorString());
    return PdfResult::Written;
}

bool exportPdf(const Layout& layout, const QString& path, const QString& title, QString* error)
{
    return writePdf(layout, path, title, error) == PdfResult::Written;
}

} // namespace Report
