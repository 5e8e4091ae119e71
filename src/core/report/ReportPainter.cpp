#include "ReportPainter.h"

#include "BatchMemory.h"

#include "FileWriter.h"
#include "PdfMerge.h"
#include "TextMetrics.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <QTextLayout>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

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

// What a text is shaped for: itself, its font and its box.
struct ShapeKey
{
    QString text;
    int font = 0;
    QSize box;
    Alignment alignment = Alignment::Left;
    bool clip = true;

    explicit ShapeKey(const Item& item)
        : text(item.text), font(item.font), box(item.rect.size()), alignment(item.alignment), clip(item.clip)
    {}
    bool operator==(const ShapeKey&) const = default;
};

struct ShapeKeyHash
{
    size_t operator()(const ShapeKey& key) const
    {
        return qHashMulti(0, key.text, key.font, key.box.width(), key.box.height(), int(key.alignment),
                          key.clip);
    }
};

// Shaped texts kept for the pages to come. The texts that repeat (captions, publishers, places,
// years, the same book under each of its topics) are shaped and kept when they are seen a
// second time; of a text seen once (most titles) only its hash is remembered, in a table of
// fixed size where a newer text takes the place of an older one, so the many that never come
// again neither push out those that do nor make the memory grow. The store of kept texts
// starts again when full.
template <typename Shaped> class ShapeCache final
{
public:
    ShapeCache() : m_seenOnce(seenOnceSlots, 0) {}

    // The item's text shaped for its box, or null when it is seen for the first time.
    const Shaped* find(const Item& item, const std::function<Shaped()>& shape)
    {
        ShapeKey key(item);
        if (const auto found = m_kept.find(key); found != m_kept.end())
            return &found->second;
        const size_t hash = ShapeKeyHash()(key) | 1; // never 0, the mark of an empty slot
        size_t& seen = m_seenOnce[hash % seenOnceSlots];
        if (seen != hash) {
            seen = hash;
            return nullptr;
        }
        seen = 0;
        if (m_kept.size() >= keptAtMost)
            m_kept.clear();
        return &m_kept.emplace(std::move(key), shape()).first->second;
    }

private:
    static constexpr size_t keptAtMost = 1024;
    static constexpr size_t seenOnceSlots = 16384;
    std::unordered_map<ShapeKey, Shaped, ShapeKeyHash> m_kept;
    std::vector<size_t> m_seenOnce; // hashes of texts seen once, by their hash
};

// Paints pages of one layout on one painter, with the layout's fonts made once.
class PagePainter final
{
public:
    explicit PagePainter(const std::vector<Font>& fonts) { useFonts(fonts); }

    // The fonts of the pages to come: those known already, maybe followed by more.
    void useFonts(const std::vector<Font>& fonts)
    {
        for (size_t i = m_fonts.size(); i < fonts.size(); ++i) {
            m_fontsUsed.push_back(fonts[i]);
            m_fonts.push_back(qfont(fonts[i]));
        }
        m_ascents.resize(m_fonts.size());
    }

    void paint(QPainter& painter, const Layout& layout, int pageIndex)
    {
        if (pageIndex >= 0 && pageIndex < layout.pageCount())
            paint(painter, layout.pages[size_t(pageIndex)]);
    }

    void paint(QPainter& painter, const Page& page)
    {
        painter.save();
        // Rules and outlines are hairlines of one point.
        QPen pen(Qt::black);
        pen.setWidth(20);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        int currentFont = -1;
        for (const Item& item : page.items) {
            switch (item.kind) {
            case Item::Rectangle:
                painter.drawRect(item.rect);
                break;
            case Item::Line:
                painter.drawLine(item.rect.topLeft(),
                                 item.rect.topLeft() + QPoint(item.rect.width(), item.rect.height()));
                break;
            case Item::Picture:
                paintPicture(painter, page, item);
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
    // Drawn whole in the middle of its box, as large as the box lets it be.
    void paintPicture(QPainter& painter, const Page& page, const Item& item)
    {
        if (item.picture < 0)
            return;
        const QImage image = QImage::fromData(page.pictures[std::size_t(item.picture)]);
        if (image.isNull())
            return;
        const QSize fitted = image.size().scaled(item.rect.size(), Qt::KeepAspectRatio);
        const QRect target(item.rect.left() + (item.rect.width() - fitted.width()) / 2,
                           item.rect.top() + (item.rect.height() - fitted.height()) / 2, fitted.width(),
                           fitted.height());
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
        painter.restore();
    }

    void paintText(QPainter& painter, const Item& item)
    {
        if (isShapedOnce(item)) {
            if (const Shaped* shaped = m_shapes.find(item, [&] { return shape(item); })) {
                paintShaped(painter, item, *shaped);
                return;
            }
        }
        // Seen for the first time, or not a text shaped once: laid out in its box as it is drawn.
        const int flags = textFlags(item);
        if (item.clip && !item.fits) {
            painter.save();
            painter.setClipRect(item.rect, Qt::IntersectClip);
            painter.drawText(item.rect, flags, item.text);
            painter.restore();
        } else {
            // Measured to fit when laid out, or never cut off: no clip to set, no state to keep.
            painter.drawText(item.rect, flags, item.text);
        }
    }

    static int textFlags(const Item& item)
    {
        const int flags = alignmentFlags(item.alignment) | Qt::AlignTop;
        return item.clip ? flags | Qt::TextWordWrap : flags | Qt::TextDontClip;
    }

    // Texts in Latin-1 without an underline that come again are shaped once and drawn from their
    // glyphs on every page that prints them again; an underline is left to the laid-out line,
    // which draws it otherwise on screen.
    bool isShapedOnce(const Item& item) const
    {
        return !m_fontsUsed[item.font].underline && isPlainLine(item.text);
    }

    // Printable Latin-1 characters only: runs of the font's own glyphs from left to right, with
    // no breaks, tabs or marks that a laid-out box would treat otherwise.
    static bool isPlainLine(const QString& text)
    {
        return std::all_of(text.begin(), text.end(), [](QChar c) {
            const char16_t u = c.unicode();
            return (u >= 0x20 && u < 0x7f) || (u >= 0xa0 && u <= 0xff && u != 0xad);
        });
    }

    // A text shaped into its box: each line's glyphs, moved across by the line's alignment, placed
    // from the top left of the box, and whether the lines stand out of the box (then they are
    // cut off at it, as a box drawn whole would do).
    struct Shaped
    {
        std::vector<std::pair<qreal, QGlyphRun>> runs; // with the line's distance from the left
        qreal ascent = 0;                              // of the first line
        bool outOfBox = false;
    };

    void paintShaped(QPainter& painter, const Item& item, const Shaped& shaped)
    {
        const bool clipped = item.clip && !item.fits;
        if (clipped) {
            painter.save();
            painter.setClipRect(item.rect, Qt::IntersectClip);
        }
        const bool cutAtBox = shaped.outOfBox && item.clip;
        if (cutAtBox) {
            painter.save();
            painter.setClipRect(QRectF(item.rect), Qt::IntersectClip);
        }
        const qreal top = item.rect.top() + ascent(painter, item.font) - shaped.ascent;
        for (const auto& [left, run] : shaped.runs)
            painter.drawGlyphRun(QPointF(item.rect.left() + left, top), run);
        if (cutAtBox)
            painter.restore();
        if (clipped)
            painter.restore();
    }

    // Laid out as a box drawn whole lays it out: lines broken at the box's width when it wraps,
    // each on a whole unit below the one before, and no more lines once the box is full.
    Shaped shape(const Item& item) const
    {
        const QFont& font = m_fonts[item.font];
        const QFontMetricsF metrics(font);
        const QRectF box(item.rect);
        const bool wraps = item.clip;
        QTextLayout layout(item.text, font);
        layout.beginLayout();
        const qreal leading = metrics.leading();
        qreal height = -leading;
        qreal width = 0;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLeadingIncluded(false);
            line.setLineWidth(wraps ? std::max<qreal>(0, box.width()) : qreal(0x01000000));
            height = std::ceil(height + leading);
            line.setPosition(QPointF(0, height));
            height += line.ascent() + line.descent(); // as it is, not rounded up as height() is
            width = std::max(width, line.naturalTextWidth());
            if (item.clip && height >= box.height())
                break;
        }
        layout.endLayout();
        Shaped shaped;
        shaped.ascent = layout.lineCount() > 0 ? layout.lineAt(0).ascent() : 0;
        shaped.outOfBox =
            !QRectF(QPointF(0, 0), box.size())
                 .contains(QRectF(lineOffset(item.alignment, box.width(), width), 0, width, height));
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            const qreal left = lineOffset(item.alignment, box.width(), line.horizontalAdvance());
            for (QGlyphRun& run : line.glyphRuns())
                shaped.runs.emplace_back(left, std::move(run));
        }
        return shaped;
    }

    static qreal lineOffset(Alignment alignment, qreal boxWidth, qreal lineWidth)
    {
        switch (alignment) {
        case Alignment::Right:
            return boxWidth - lineWidth;
        case Alignment::Center:
            return (boxWidth - lineWidth) / 2;
        case Alignment::Left:
            break;
        }
        return 0;
    }

    // The font's ascent as the painter's device has it: where a line's baseline sits below its top.
    qreal ascent(const QPainter& painter, int font)
    {
        std::optional<qreal>& known = m_ascents[size_t(font)];
        if (!known)
            known = QFontMetricsF(painter.font()).ascent();
        return *known;
    }

    std::vector<Font> m_fontsUsed;
    std::vector<QFont> m_fonts;
    std::vector<std::optional<qreal>> m_ascents;
    ShapeCache<Shaped> m_shapes;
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
    PagePainter pages(layout.fonts);
    from = std::max(0, from);
    to = std::min(to, layout.pageCount() - 1);
    bool stopped = false;
    for (int i = from; i <= to && !stopped; ++i) {
        if (i > from)
            device.newPage();
        pages.paint(painter, layout, i);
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

// The parts of one export: a temporary file for each range of pages, beside the target so they
// are on its disk, removed when the export ends however it ends.
class PartFiles final
{
public:
    PartFiles(const QString& target, int count)
    {
        const QFileInfo info(target);
        const QString pattern = info.dir().filePath(QStringLiteral(".%1.part-XXXXXX").arg(info.fileName()));
        for (int k = 0; k < count; ++k) {
            m_files.push_back(std::make_unique<QTemporaryFile>(pattern));
            if (!m_files.back()->open())
                m_error = m_files.back()->errorString();
        }
    }

    QString error() const { return m_error; } // empty when every file was made
    int count() const { return int(m_files.size()); }
    QFile& file(int k) { return *m_files[size_t(k)]; }
    std::vector<QString> names() const
    {
        std::vector<QString> all;
        for (const auto& file : m_files)
            all.push_back(file->fileName());
        return all;
    }

private:
    std::vector<std::unique_ptr<QTemporaryFile>> m_files;
    QString m_error;
};

// Paints the pages in ranges at once, each range into its own device; false when stopped or
// a range could not be painted.
bool paintParts(const Layout& layout, const QString& title, const std::vector<QIODevice*>& parts,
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
        QIODevice& device = *parts[size_t(k)];
        bool ok = false;
        {
            QPdfWriter writer(&device);
            setUpWriter(writer, layout, title);
            const int from = int(qint64(pages) * k / count);
            const int to = int(qint64(pages) * (k + 1) / count) - 1;
            ok = paintRange(writer, layout, from, to, [&] {
                ++painted;
                return !stop.load();
            });
        }
        if (auto* file = qobject_cast<QFileDevice*>(&device))
            ok = ok && file->flush() && file->error() == QFileDevice::NoError;
        written[size_t(k)] = ok;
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
    PagePainter(layout.fonts).paint(painter, layout, pageIndex);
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

namespace {

// Copies a part painted whole into the file being written, a piece at a time.
bool copyInto(FileWriter& file, QFile& part)
{
    if (!part.seek(0))
        return false;
    while (!part.atEnd()) {
        const QByteArray piece = part.read(1 << 20);
        if (piece.isEmpty() || !file.write(piece))
            return false;
    }
    return true;
}

PdfMerge::Output into(FileWriter& file)
{
    return [&file](QByteArrayView bytes) { return file.write(bytes); };
}

} // namespace

PdfResult writePdf(const Layout& layout, const QString& path, const QString& title, QString* error,
                   const PdfProgress& progress)
{
    QString why = QStringLiteral("The PDF file could not be written.");
    const auto fail = [&] {
        if (error)
            *error = why;
        return PdfResult::Failed;
    };
    // Written beside the file and put in its place only when whole: a failed or stopped
    // export leaves no part of a PDF behind, and an older file as it was. The ranges of pages
    // are painted into files of their own and joined into it a few at a time, so no copy of
    // the document is held in memory; parts that would not join are painted again in one.
    std::optional<FileWriter> file;
    for (int count = partCount(layout.pageCount());; count = 1) {
        file.emplace(path);
        if (!file->open()) {
            why = file->errorString();
            return fail();
        }
        PartFiles parts(path, count);
        if (!parts.error().isEmpty()) {
            why = parts.error();
            return fail();
        }
        std::vector<QIODevice*> devices;
        for (int k = 0; k < count; ++k)
            devices.push_back(&parts.file(k));
        if (!paintParts(layout, title, devices, progress))
            return progress ? PdfResult::Cancelled : fail();
        const bool written = count == 1 ? copyInto(*file, parts.file(0))
                                        : PdfMerge::mergeFiles(parts.names(), into(*file), &why);
        if (written)
            break;
        if (file->failed()) {
            why = file->errorString();
            return fail();
        }
        if (count == 1)
            return fail();
    }
    if (!file->commit()) {
        why = file->errorString();
        return fail();
    }
    return PdfResult::Written;
}

bool exportPdf(const Layout& layout, const QString& path, const QString& title, QString* error)
{
    return writePdf(layout, path, title, error) == PdfResult::Written;
}

} // namespace Report

namespace Report {

// The painting threads of a page stream. Each thread paints the ranges it takes into a part
// file of its own, in the order it takes them, and starts a new part after a few hundred
// pages; where every page went is kept, so the join puts them back in report order.
class PdfPageStream::Painters final
{
public:
    Painters(const QString& path, const QString& title, const PageSetup& page) : m_file(path), m_title(title)
    {
        m_layout.page = page;
    }

    ~Painters()
    {
        // Not finished: what still waits is dropped, and the file is left as it was.
        fail(QStringLiteral("The PDF file was not finished."));
        stopThreads();
    }

    bool open(QString* error)
    {
        if (m_file.open())
            return true;
        *error = m_file.errorString();
        return false;
    }

    void add(std::vector<Page> pages, const std::vector<Font>& fonts)
    {
        startThreads();
        std::unique_lock lock(m_mutex);
        for (size_t from = 0; from < pages.size(); from += pagesPerRange) {
            Range range;
            range.first = m_pagesGiven;
            range.fonts = fonts;
            const size_t to = std::min(pages.size(), from + pagesPerRange);
            range.pages.assign(std::make_move_iterator(pages.begin() + qsizetype(from)),
                               std::make_move_iterator(pages.begin() + qsizetype(to)));
            m_pagesGiven += qint64(range.pages.size());
            m_waiting.push_back(std::move(range));
            m_work.notify_one();
            m_roomMade.wait(lock, [&] { return m_waiting.size() < rangesWaitingAtMost; });
        }
    }

    qint64 pagesPainted() const { return m_painted; }

    bool finish(QString* error)
    {
        if (m_pagesGiven == 0)
            add({Page{1, {}}}, {}); // a document has a page, as a layout always has
        stopThreads();
        // The painters' buffers are done with: the join's memory comes on top of what is left.
        BatchMemory::handBackFreedMemory();
        const auto fail = [&](const QString& why) {
            *error = why;
            m_file.discard();
            return false;
        };
        if (!m_failure.isEmpty())
            return fail(m_failure);
        std::vector<QString> names;
        for (const auto& part : m_parts)
            names.push_back(part->fileName());
        QString why;
        if (!PdfMerge::mergeFiles(names, into(m_file), &why, m_order))
            return fail(m_file.failed() ? m_file.errorString() : why);
        m_parts.clear();
        if (!m_file.commit()) {
            *error = m_file.errorString();
            return false;
        }
        return true;
    }

private:
    // Pages go to the threads a few at a time; a part takes a few hundred before the next
    // starts, so a part is small enough to join in memory and the parts, each with its own
    // copy of the fonts, stay few.
    static constexpr size_t pagesPerRange = 32;
    static constexpr int pagesPerPartAtMost = 512;
    const size_t rangesWaitingAtMost = size_t(threadCount()) * 2;

    struct Range
    {
        qint64 first = 0; // the report's page number of the first page, from 0
        std::vector<Page> pages;
        std::vector<Font> fonts;
    };

    // The part a thread is painting into.
    struct Part
    {
        int index = 0;
        int pages = 0;
        std::unique_ptr<QPdfWriter> writer;
        std::unique_ptr<QPainter> painter;
        std::unique_ptr<PagePainter> pagePainter;
    };

    void startThreads()
    {
        if (!m_threads.empty())
            return;
        for (int t = 0; t < threadCount(); ++t)
            m_threads.emplace_back([this] { paintRanges(); });
    }

    void stopThreads()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_work.notify_all();
        m_threads.clear(); // joins them
        m_closing = false;
    }

    void paintRanges()
    {
        std::optional<Part> part;
        for (;;) {
            Range range;
            {
                std::unique_lock lock(m_mutex);
                m_work.wait(lock, [&] { return !m_waiting.empty() || m_closing; });
                if (m_waiting.empty())
                    break;
                range = std::move(m_waiting.front());
                m_waiting.pop_front();
            }
            m_roomMade.notify_all();
            if (!failed())
                paintRange(part, range);
            if (part && part->pages >= pagesPerPartAtMost)
                endPart(part);
        }
        if (part)
            endPart(part);
    }

    void paintRange(std::optional<Part>& part, const Range& range)
    {
        if (!part && !beginPart(part))
            return;
        part->pagePainter->useFonts(range.fonts);
        std::vector<PdfMerge::PagePlace> places;
        for (const Page& page : range.pages) {
            if (part->pages > 0 && !part->writer->newPage()) {
                fail(QStringLiteral("The PDF file could not be written."));
                return;
            }
            part->pagePainter->paint(*part->painter, page);
            places.push_back({part->index, part->pages++});
        }
        m_painted += qint64(range.pages.size());
        const std::lock_guard lock(m_mutex);
        if (m_order.size() < size_t(range.first) + places.size())
            m_order.resize(size_t(range.first) + places.size());
        std::copy(places.begin(), places.end(), m_order.begin() + qsizetype(range.first));
    }

    bool beginPart(std::optional<Part>& part)
    {
        const QFileInfo target(m_target);
        auto file = std::make_unique<QTemporaryFile>(
            target.dir().filePath(QStringLiteral(".%1.part-XXXXXX").arg(target.fileName())));
        if (!file->open()) {
            fail(file->errorString());
            return false;
        }
        part.emplace();
        part->writer = std::make_unique<QPdfWriter>(file.get());
        setUpWriter(*part->writer, m_layout, m_title);
        part->painter = std::make_unique<QPainter>();
        if (!beginOnDevice(*part->painter, *part->writer)) {
            part.reset();
            fail(QStringLiteral("The PDF file could not be written."));
            return false;
        }
        part->pagePainter = std::make_unique<PagePainter>(std::vector<Font>{});
        const std::lock_guard lock(m_mutex);
        part->index = int(m_parts.size());
        m_parts.push_back(std::move(file));
        return true;
    }

    void endPart(std::optional<Part>& part)
    {
        const bool ended = part->painter->end();
        part->painter.reset();
        part->writer.reset();
        QTemporaryFile* file = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            file = m_parts[size_t(part->index)].get();
        }
        if (!ended || !file->flush() || file->error() != QFileDevice::NoError)
            fail(file->errorString());
        // Closed until the join reads it (it keeps its name): a long report has many parts.
        file->close();
        part.reset();
    }

    bool failed() const
    {
        const std::lock_guard lock(m_mutex);
        return !m_failure.isEmpty();
    }

    void fail(const QString& why)
    {
        const std::lock_guard lock(m_mutex);
        if (m_failure.isEmpty())
            m_failure = why.isEmpty() ? QStringLiteral("The PDF file could not be written.") : why;
    }

    FileWriter m_file;
    const QString m_target;
    const QString m_title;
    Layout m_layout; // the paper, for each part's writer
    mutable std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_roomMade;
    std::deque<Range> m_waiting;
    bool m_closing = false;
    qint64 m_pagesGiven = 0;
    std::atomic<qint64> m_painted{0};
    std::vector<std::unique_ptr<QTemporaryFile>> m_parts;
    std::vector<PdfMerge::PagePlace> m_order; // where each page of the report was painted
    QString m_failure;
    std::vector<std::jthread> m_threads;
};

PdfPageStream::PdfPageStream(const QString& path, const QString& title, const PageSetup& page)
    : m_painters(std::make_unique<Painters>(path, title, page))
{}

PdfPageStream::~PdfPageStream() = default;

bool PdfPageStream::open(QString* error)
{
    return m_painters->open(error);
}

void PdfPageStream::add(std::vector<Page> pages, const std::vector<Font>& fonts)
{
    m_painters->add(std::move(pages), fonts);
}

qint64 PdfPageStream::pagesPainted() const
{
    return m_painters->pagesPainted();
}

bool PdfPageStream::finish(QString* error)
{
    return m_painters->finish(error);
}

} // namespace Report
