#include "Paginator.h"

#include "DisplayFormat.h"
#include "TextMetrics.h"
#include "store/DataEnvironment.h"

#include <QElapsedTimer>

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace Report {

// `occurrence` counts from 0 and goes down only on items whose name matches, as the name is
// compared first. The pointer leads into the page's own items and holds only while they stay
// unchanged.
const Item* Page::find(const QString& control, int occurrence) const
{
    for (const Item& item : items) {
        if (item.control.compare(control, Qt::CaseInsensitive) == 0 && occurrence-- == 0)
            return &item;
    }
    return nullptr;
}

std::vector<const Item*> Page::all(const QString& control) const
{
    std::vector<const Item*> found;
    for (const Item& item : items) {
        if (item.control.compare(control, Qt::CaseInsensitive) == 0)
            found.push_back(&item);
    }
    return found;
}

QString Page::text() const
{
    QStringList lines;
    for (const Item& item : items) {
        if (item.kind == Item::Text)
            lines << item.text;
    }
    return lines.join(u'\n');
}

bool printsPageTotal(const Definition& definition)
{
    for (const Section& section : definition.sections) {
        for (const Control& control : section.controls) {
            if (control.kind == ControlKind::TotalPages)
                return true;
        }
    }
    return false;
}

namespace {

// A section's items for one row, placed relative to the section's top left corner.
struct Measured
{
    const Section* section = nullptr;
    int height = 0;
    // Only the vertical offset is still missing here: measure() has already added the left margin.
    std::vector<Item> items;
};

// A row set being walked: its level and the row it is at.
struct Frame
{
    const RowSet* rows;
    size_t level;
    qint64 row;
};

// A row whose sections are being placed, and its level (whose data member names it).
struct Level
{
    size_t level;
    const RowSet* rows;
    int row;
};

} // namespace

// The walk as it was between two rows: enough to lay out again from there the pages it gives.
struct PageMark
{
    int page = 0; // the page being filled, 1-based, which holds `current`
    Page current;
    std::vector<Font> fonts;
    std::vector<Frame> stack;
    std::vector<Level> context;
    std::vector<Measured> pending;
    std::vector<QByteArray> measuredPictures;
    int y = 0;
    int contentTop = 0;
    bool pendingBreak = false;
};

int markedPage(const PageMark& mark)
{
    return mark.page;
}

void fillPageTotals(std::vector<Page>& pages, int total)
{
    const QString text = QString::number(total);
    for (Page& page : pages) {
        for (Item& item : page.items) {
            if (item.field == Item::TotalPages)
                item.text = text;
        }
    }
}

namespace {

class Paginator final
{
public:
    Paginator(const Definition& definition, const RowSet& rows, const PaginateOptions& options)
        : m_definition(definition), m_rows(rows), m_options(options)
    {
        m_layout.page = definition.page;
        for (const Section& section : definition.sections) {
            // Footers are expected in the mirror order of the headers: headers A, B, then footers
            // B, A. Putting each footer at the front lines it up with its header's level.
            if (section.kind == SectionKind::GroupHeader)
                m_groupHeaders.push_back(&section);
            else if (section.kind == SectionKind::GroupFooter)
                m_groupFooters.insert(m_groupFooters.begin(), &section);
            else if (section.kind == SectionKind::Detail && !m_detail)
                m_detail = &section;
        }
        for (size_t level = 0; level < m_groupHeaders.size(); ++level)
            m_members.push_back(m_groupHeaders[level]->dataMember);
        m_members.push_back(m_detail ? m_detail->dataMember : QString());
        // The outermost level may leave its member unnamed; it then takes the name given for the
        // whole report.
        if (m_members.front().isEmpty())
            m_members.front() = definition.dataMember;
        m_pageHeader = definition.findSection(SectionKind::PageHeader);
        m_pageFooter = definition.findSection(SectionKind::PageFooter);
        // Measured before any row is open. limit() takes this height off each page's body, so body
        // sections leave the footer's room free.
        m_footerHeight = m_pageFooter ? measure(*m_pageFooter).height : 0;
    }

    // Lays out rows until `enough` says so (asked after every row) or the report ends; true
    // once it has ended. `progress`, told the top-level rows done now and then, may stop the
    // work: the layout is then marked cancelled and the report ends there.
    bool advance(const std::function<bool()>& enough, const ProgressFunction& progress)
    {
        if (m_stage == Stage::Start)
            begin();
        while (m_stage == Stage::Walking) {
            if (isWaitingForRows())
                return false;
            if (!stepRow(progress)) {
                m_layout.cancelled = true;
                m_stage = Stage::Done;
                return true;
            }
            keepMarkWhenDue();
            if (m_stage == Stage::Walking && enough && enough())
                return false;
        }
        if (m_stage == Stage::Ending)
            end();
        return true;
    }

    bool isDone() const { return m_stage == Stage::Done; }
    // While more top-level rows are still coming, the walk stops at the last one there.
    void setMoreRowsComing(bool coming) { m_moreRowsComing = coming; }
    bool isWaitingForRows() const
    {
        return m_moreRowsComing && m_stage == Stage::Walking && m_stack.size() == 1 &&
               m_stack.front().row >= qint64(m_rows.rows.size());
    }
    const Layout& layout() const { return m_layout; }
    Layout take() { return std::move(m_layout); }
    qint64 topRowsDone() const
    {
        return m_rowsForgotten + (m_stack.empty() ? qint64(m_rows.rows.size()) : m_stack.front().row);
    }
    qint64 topRowsTotal() const { return m_rowsForgotten + qint64(m_rows.rows.size()); }

    std::vector<Page> takeFinishedPages()
    {
        auto& pages = m_layout.pages;
        // The last page is still being filled until the report ends.
        const size_t finished = isDone() ? pages.size() : pages.size() - std::min<size_t>(pages.size(), 1);
        std::vector<Page> taken(std::make_move_iterator(pages.begin()),
                                std::make_move_iterator(pages.begin() + qsizetype(finished)));
        pages.erase(pages.begin(), pages.begin() + qsizetype(finished));
        m_pagesTaken += int(finished);
        return taken;
    }

    void keepMarks(int every)
    {
        m_markEvery = every;
        m_nextMarkPage = pageCount() + 1;
    }
    std::vector<std::shared_ptr<const PageMark>> takeMarks() { return std::exchange(m_marks, {}); }

    // Carries on the walk from `mark` in place of the report's start: the pages it gives are
    // those from the marked page on, the marked page first.
    void resumeFrom(const PageMark& mark)
    {
        m_layout.pages = {mark.current};
        m_layout.fonts = mark.fonts;
        m_pagesTaken = mark.page - 1;
        m_stack = mark.stack;
        m_context = mark.context;
        m_pending = mark.pending;
        m_measuredPictures = mark.measuredPictures;
        m_y = mark.y;
        m_contentTop = mark.contentTop;
        m_pendingBreak = mark.pendingBreak;
        m_stage = Stage::Walking;
        if (m_markEvery > 0)
            m_nextMarkPage = mark.page + m_markEvery;
    }

    // Every page made so far, taken out or not.
    int pageCount() const { return m_pagesTaken + m_layout.pageCount(); }

    void forgetRowsLaidOut()
    {
        if (!isWaitingForRows())
            return;
        m_rowsForgotten += m_stack.front().row;
        m_stack.front().row = 0;
    }

private:
    enum class Stage
    {
        Start,
        Walking,
        Ending,
        Done
    };

    // Between two rows, once the walk has reached the page due, the state is marked.
    void keepMarkWhenDue()
    {
        if (m_markEvery <= 0 || m_stage != Stage::Walking || pageCount() < m_nextMarkPage)
            return;
        auto mark = std::make_shared<PageMark>();
        mark->page = pageCount();
        mark->current = m_layout.pages.back();
        mark->fonts = m_layout.fonts;
        mark->stack = m_stack;
        mark->context = m_context;
        mark->pending = m_pending;
        mark->measuredPictures = m_measuredPictures;
        mark->y = m_y;
        mark->contentTop = m_contentTop;
        mark->pendingBreak = m_pendingBreak;
        m_marks.push_back(std::move(mark));
        m_nextMarkPage = pageCount() + m_markEvery;
    }

    void begin()
    {
        newPage();
        // Placed before any row is open, so data fields in it come out empty.
        if (const Section* header = m_definition.findSection(SectionKind::ReportHeader))
            place(*header);
        m_stack.push_back(Frame{&m_rows, 0, 0});
        m_stage = Stage::Walking;
    }

    void end()
    {
        if (const Section* footer = m_definition.findSection(SectionKind::ReportFooter))
            place(*footer);
        flushPending();
        finishPage();
        fillPageTotals(m_layout.pages, pageCount());
        m_stage = Stage::Done;
    }

    // One row of the walk: for a group row its header, then its rows one step at a time and
    // after them its footer; for a detail row the detail. False when `progress` stops it.
    bool stepRow(const ProgressFunction& progress)
    {
        Frame& frame = m_stack.back();
        const qint64 total = qint64(frame.rows->rows.size());
        if (frame.level == 0 && progress && (frame.row % 64 == 0 || frame.row == total) &&
            !progress(frame.row, total) && frame.row < total)
            return false;
        if (frame.row >= total) {
            m_stack.pop_back();
            if (m_stack.empty())
                m_stage = Stage::Ending;
            else
                closeGroupRow();
            return true;
        }
        const size_t level = frame.level;
        const RowSet& rows = *frame.rows;
        const int row = int(frame.row);
        m_context.push_back(Level{level, &rows, row});
        if (level < m_groupHeaders.size()) {
            place(*m_groupHeaders[level]);
            if (const RowSet* child = rows.child(row, m_members[level + 1]))
                m_stack.push_back(Frame{child, level + 1, 0});
            else
                closeGroupRow();
        } else {
            if (m_detail)
                place(*m_detail);
            m_context.pop_back();
            ++m_stack.back().row;
        }
        return true;
    }

    // The rows of a group row are done: its footer, then the next row of its level.
    void closeGroupRow()
    {
        // The footer is placed before the context is popped, so its fields still read the group's
        // own row. The child frame must already be off the stack.
        Frame& frame = m_stack.back();
        if (frame.level < m_groupFooters.size())
            place(*m_groupFooters[frame.level]);
        m_context.pop_back();
        ++frame.row;
    }

    int bodyHeight() const { return m_definition.page.bodyHeight(); }
    int limit() const { return bodyHeight() - m_footerHeight; }
    Page& page() { return m_layout.pages.back(); }

    QVariant value(const Control& control)
    {
        const Level* level = nullptr;
        if (control.dataMember.isEmpty()) {
            if (!m_context.empty())
                level = &m_context.back();
        } else {
            for (auto it = m_context.rbegin(); it != m_context.rend(); ++it) {
                if (m_members[it->level].compare(control.dataMember, Qt::CaseInsensitive) == 0) {
                    level = &*it;
                    break;
                }
            }
        }
        if (!level)
            return {};
        // Columns are shared by every row set of a level: look the name up once per level.
        const RowSet& rows = *level->rows;
        auto& cached = m_columnCache[&control];
        if (cached.first != rows.columns.constData()) {
            cached.first = rows.columns.constData();
            cached.second = rows.column(control.dataField);
        }
        return cached.second < 0 ? QVariant() : rows.rows[level->row].value(cached.second);
    }

    QString text(const Control& control, Item::Field* field)
    {
        *field = Item::Fixed;
        switch (control.kind) {
        case ControlKind::Label:
            return control.caption;
        case ControlKind::TextField: {
            QString text = DisplayFormat::apply(value(control), control.format);
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            return text;
        }
        case ControlKind::CurrentDate:
            return control.format.isEmpty() ? DisplayFormat::longDate(m_options.date)
                                            : DisplayFormat::apply(m_options.date, control.format);
        case ControlKind::PageNumber:
            *field = Item::PageNumber;
            return {};
        case ControlKind::TotalPages:
            *field = Item::TotalPages;
            return {};
        case ControlKind::Rectangle:
        case ControlKind::Line:
        case ControlKind::Picture:
            break;
        }
        return {};
    }

    // Items refer to fonts by index into one list shared by the whole layout. Fonts are only
    // appended, so indexes already given out stay valid.
    quint16 fontIndex(const Font& font)
    {
        auto& fonts = m_layout.fonts;
        for (size_t i = 0; i < fonts.size(); ++i) {
            if (fonts[i] == font)
                return quint16(i);
        }
        fonts.push_back(font);
        return quint16(fonts.size() - 1);
    }

    Measured measure(const Section& section)
    {
        Measured m;
        m.section = &section;
        m.height = section.height;
        const auto& controls = section.controls;
        const size_t n = controls.size();
        m.items.resize(n);
        std::vector<int> growth(n, 0);
        std::vector<TextMetrics::Extent> extents(n, {-1, 0}); // of the texts measured
        bool grew = false;
        int lowestBottom = 0;
        for (size_t i = 0; i < n; ++i) {
            const Control& c = controls[i];
            Item& item = m.items[i];
            item.section = section.name;
            item.control = c.name;
            item.rect = QRect(m_definition.page.leftMargin + c.left, c.top, c.width, c.height);
            lowestBottom = std::max(lowestBottom, c.bottom());
            if (c.kind == ControlKind::Rectangle || c.kind == ControlKind::Line) {
                item.kind = c.kind == ControlKind::Rectangle ? Item::Rectangle : Item::Line;
                continue;
            }
            if (c.kind == ControlKind::Picture) {
                item.kind = Item::Picture;
                const QByteArray bytes = value(c).toByteArray();
                if (!bytes.isEmpty()) {
                    m_measuredPictures.push_back(bytes);
                    item.picture = qint32(m_measuredPictures.size() - 1);
                }
                continue;
            }
            item.kind = Item::Text;
            item.alignment = c.alignment;
            item.font = fontIndex(c.font);
            item.text = text(c, &item.field);
            // The date prints whole on its line whatever the box.
            item.clip = c.kind != ControlKind::CurrentDate;
            if (item.field != Item::Fixed)
                continue; // numbers known only once the page is placed
            if (c.canGrow) {
                extents[i] = m_metrics.extent(c.font, item.text, c.width);
                growth[i] = std::max(0, extents[i].height - c.height);
                grew = grew || growth[i] > 0;
            } else {
                // A fixed box: only a quick look, the text is clipped when it is not sure to fit.
                item.fits = m_metrics.surelyFits(c.font, item.text, c.width, c.height);
            }
        }
        if (grew)
            applyGrowth(m, growth, lowestBottom);
        // A text that grew over more lines than its box had is drawn wrapped in its grown box,
        // never as the one line a text that fits is drawn on.
        for (size_t i = 0; i < n; ++i) {
            Item& item = m.items[i];
            if (extents[i].width >= 0)
                item.fits = extents[i].width <= item.rect.width() && extents[i].height <= controls[i].height;
        }
        return m;
    }

    // Each control moves down by the growth of the controls that end above it, and the
    // section keeps the space it had below its lowest control.
    void applyGrowth(Measured& m, const std::vector<int>& growth, int lowestBottom)
    {
        const auto& controls = m.section->controls;
        std::vector<size_t> order(controls.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // In order of original top, the shift of a control above is already final when those below
        // it read it.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return controls[a].top < controls[b].top; });
        std::vector<int> shift(controls.size(), 0);
        int newBottom = 0;
        for (size_t k = 0; k < order.size(); ++k) {
            const size_t i = order[k];
            for (size_t p = 0; p < k; ++p) {
                const size_t j = order[p];
                // Shifts add up along a chain. If A grows by 100 and B below it by 50, B moves by
                // 100 and C below both by 150. Controls side by side do not push each other, as
                // neither ends above the other.
                if (growth[j] > 0 && controls[j].bottom() <= controls[i].top)
                    shift[i] = std::max(shift[i], shift[j] + growth[j]);
            }
            Item& item = m.items[i];
            item.rect.translate(0, shift[i]);
            item.rect.setHeight(item.rect.height() + growth[i]);
            // QRect::bottom() is the last row inside the box, so one is added to get the edge.
            newBottom = std::max(newBottom, item.rect.bottom() + 1);
        }
        // A section 500 high whose lowest control ends at 450 keeps 50 below it: if growth moves
        // that end to 550, the section becomes 600 high.
        const int padding = std::max(0, m.section->height - lowestBottom);
        m.height = std::max(m.section->height, newBottom + padding);
    }

    void newPage()
    {
        if (!m_layout.pages.empty())
            finishPage();
        Page next;
        next.number = pageCount() + 1;
        m_layout.pages.push_back(std::move(next));
        m_y = 0;
        m_pendingBreak = false;
        if (m_pageHeader && !isBlank(*m_pageHeader))
            put(measure(*m_pageHeader));
        m_contentTop = m_y;
    }

    void finishPage()
    {
        if (m_pageFooter && !isBlank(*m_pageFooter)) {
            // Measured afresh for each page, so its fields show the rows open when the page
            // closes. It is printed at a fixed place at the bottom of the body, not at m_y.
            Measured footer = measure(*m_pageFooter);
            print(footer.items, bodyHeight() - m_footerHeight);
        }
    }

    static bool isBlank(const Section& section) { return section.height == 0 && section.controls.empty(); }

    // A page break after a section is only noted, and carried out when something is placed later,
    // so a break at the report's end adds no empty page. Sections marked keepWithNext wait in
    // m_pending until one without that mark arrives.
    void place(const Section& section)
    {
        if (isBlank(section)) {
            // A blank section prints nothing, but its page break still counts.
            m_pendingBreak = m_pendingBreak || section.pageBreakAfter;
            return;
        }
        Measured m = measure(section);
        if (section.keepWithNext) {
            m_pending.push_back(std::move(m));
            return;
        }
        if (m_pendingBreak)
            newPage();
        if (!m_pending.empty()) {
            // The waiting sections must fit together with this one if it may not be split. With
            // 300 waiting and 400 here, m_y at 9500 and a limit of 10000, 700 is needed and only
            // 500 is left, so all of them move to a new page.
            int need = m.section->keepTogether ? m.height : 0;
            for (const Measured& p : m_pending)
                need += p.height;
            // On a page without content a new one would offer no more room, so none is started.
            if (m_y > m_contentTop && m_y + need > limit())
                newPage();
            flushPending();
        }
        put(std::move(m));
        // Set after put(), which may start pages and clear the flag on the way.
        m_pendingBreak = section.pageBreakAfter;
    }

    void flushPending()
    {
        // place() has dealt with a break before it calls this; the check matters when end() calls
        // it directly.
        if (m_pendingBreak && !m_pending.empty())
            newPage();
        for (Measured& p : m_pending)
            put(std::move(p));
        m_pending.clear();
    }

    void print(std::vector<Item>& items, int top)
    {
        const int offset = m_definition.page.topMargin + top;
        const int number = page().number;
        for (Item& item : items) {
            item.rect.translate(0, offset);
            if (item.field == Item::PageNumber)
                item.text = QString::number(number);
            else if (item.field == Item::TotalPages && m_options.totalPages > 0)
                item.text = QString::number(m_options.totalPages);
            if (item.picture >= 0) {
                // The picture goes with the page it is printed on.
                page().pictures.push_back(std::exchange(m_measuredPictures[std::size_t(item.picture)], {}));
                item.picture = qint32(page().pictures.size() - 1);
            }
            page().items.push_back(std::move(item));
        }
        items.clear();
    }

    // Places a measured section at the current position, moving on to new pages as needed.
    void put(Measured m)
    {
        for (;;) {
            const int available = limit() - m_y;
            if (m.height <= available) {
                print(m.items, m_y);
                m_y += m.height;
                return;
            }
            const bool pageHasContent = m_y > m_contentTop;
            // An unsplittable section, or one with no item that fits in the rest of the page, is
            // tried again on a new page. There it is split if it is still too high, even with
            // keepTogether set, so the loop does not retry forever.
            if (pageHasContent && (m.section->keepTogether || !fitsPartly(m, available))) {
                newPage();
                continue;
            }
            splitAt(m, available);
        }
    }

    static bool fitsPartly(const Measured& m, int available)
    {
        return std::any_of(m.items.begin(), m.items.end(),
                           [&](const Item& item) { return item.rect.bottom() + 1 <= available; });
    }

    // Prints the items that fit above `available` and carries the rest to a new page; an item
    // taller than a whole page prints there, cut off by the page's end.
    void splitAt(Measured& m, int available)
    {
        std::vector<Item> here;
        std::vector<Item> rest;
        for (Item& item : m.items)
            (item.rect.bottom() + 1 <= available ? here : rest).push_back(std::move(item));
        // On a page without content nothing better can follow, so the topmost item is printed
        // although it does not fit. Otherwise it would be carried from page to page without end.
        if (here.empty() && m_y == m_contentTop && !rest.empty()) {
            auto first = std::min_element(rest.begin(), rest.end(), [](const Item& a, const Item& b) {
                return a.rect.top() < b.rect.top();
            });
            here.push_back(std::move(*first));
            rest.erase(first);
        }
        print(here, m_y);
        int cut = available;
        // The cut lies at the top of the highest item carried over, so an item across the page's
        // end moves whole. With 100 available and items at 0-80 and 60-140, the second is carried,
        // the cut is 60, and a section 150 high goes on with 90.
        for (const Item& item : rest)
            cut = std::min(cut, item.rect.top());
        // At least 1 is cut off, so the remaining height shrinks with each split.
        cut = std::max(cut, 1);
        for (Item& item : rest)
            item.rect.translate(0, -cut);
        m.items = std::move(rest);
        m.height = std::max(0, m.height - cut);
        newPage();
    }

    const Definition& m_definition;
    const RowSet& m_rows;
    const PaginateOptions& m_options;
    Layout m_layout;
    // The pictures of the sections measured, until each is printed on its page.
    std::vector<QByteArray> m_measuredPictures;
    TextMetrics m_metrics;

    std::vector<const Section*> m_groupHeaders;
    std::vector<const Section*> m_groupFooters; // by level, outermost first
    const Section* m_detail = nullptr;
    const Section* m_pageHeader = nullptr;
    const Section* m_pageFooter = nullptr;
    std::vector<QString> m_members; // the data member of each level, the detail's last
    std::vector<Level> m_context;
    std::vector<Frame> m_stack;
    Stage m_stage = Stage::Start;
    bool m_moreRowsComing = false;
    std::unordered_map<const Control*, std::pair<const QString*, int>> m_columnCache;
    // Measured keepWithNext sections, in report order, not yet on a page.
    std::vector<Measured> m_pending;

    int m_markEvery = 0; // pages between the marks kept (0: none kept)
    int m_nextMarkPage = 0;
    std::vector<std::shared_ptr<const PageMark>> m_marks;
    int m_pagesTaken = 0;       // pages taken out of the layout before the report ended
    qint64 m_rowsForgotten = 0; // top-level rows laid out and dropped from the row set
    int m_footerHeight = 0;
    int m_y = 0;
    int m_contentTop = 0;
    bool m_pendingBreak = false;
};

} // namespace

// The definition and options are the pagination's own copies: the caller may change its
// definition while the work goes on.
struct Pagination::State
{
    State(Definition d, const RowSet& rows, PaginateOptions o)
        : definition(std::move(d)), options(std::move(o)), paginator(definition, rows, options)
    {}
    const Definition definition;
    const PaginateOptions options;
    // Declared last because it keeps references to the two members above, which must be built
    // before it and destroyed after it.
    Paginator paginator;
};

// The rows are not copied: the caller's row set must live as long as this object.
Pagination::Pagination(Definition definition, const RowSet& rows, PaginateOptions options)
    : m_state(std::make_unique<State>(std::move(definition), rows, std::move(options)))
{}

Pagination::~Pagination() = default;

const Definition& Pagination::definition() const
{
    return m_state->definition;
}

const PaginateOptions& Pagination::options() const
{
    return m_state->options;
}

bool Pagination::advance(std::chrono::nanoseconds budget, const ProgressFunction& progress)
{
    // A zero or negative budget means no time limit: the work goes on until the report ends, waits
    // for rows or is stopped by `progress`.
    if (budget <= std::chrono::nanoseconds::zero())
        return m_state->paginator.advance({}, progress);
    QElapsedTimer clock;
    clock.start();
    // Counts steps of the walk rather than report rows, as closing a finished row set takes a step
    // too. The clock is read at steps 16, 32 and so on, so a call can overrun its budget by the
    // steps in between.
    int rows = 0;
    // The clock is read every few rows: a row takes microseconds.
    const auto enough = [&] { return ++rows % 16 == 0 && clock.nsecsElapsed() >= budget.count(); };
    return m_state->paginator.advance(enough, progress);
}

bool Pagination::isDone() const
{
    return m_state->paginator.isDone();
}

const Layout& Pagination::layout() const
{
    return m_state->paginator.layout();
}

int Pagination::pagesReady() const
{
    // The last page may still receive sections and its footer, so it counts only once the work is
    // done. Total page numbers on the earlier pages also stay empty until then.
    const int pages = layout().pageCount();
    return isDone() ? pages : std::max(0, pages - 1);
}

void Pagination::setMoreRowsComing(bool coming)
{
    // While this is true, advance() returns false at the last top-level row. It must be set to
    // false for the report to end.
    m_state->paginator.setMoreRowsComing(coming);
}

bool Pagination::isWaitingForRows() const
{
    return m_state->paginator.isWaitingForRows();
}

qint64 Pagination::rowsDone() const
{
    return m_state->paginator.topRowsDone();
}

qint64 Pagination::rowsTotal() const
{
    return m_state->paginator.topRowsTotal();
}

Layout Pagination::take()
{
    // Moves the pages out, so this should be the last call: layout() and pagesReady() cannot be
    // relied on afterwards.
    return m_state->paginator.take();
}

std::vector<Page> Pagination::takeFinishedPages()
{
    return m_state->paginator.takeFinishedPages();
}

void Pagination::forgetRowsLaidOut()
{
    m_state->paginator.forgetRowsLaidOut();
}

void Pagination::keepMarks(int every)
{
    m_state->paginator.keepMarks(every);
}

std::vector<std::shared_ptr<const PageMark>> Pagination::takeMarks()
{
    return m_state->paginator.takeMarks();
}

void Pagination::resumeFrom(const PageMark& mark)
{
    m_state->paginator.resumeFrom(mark);
}

bool Pagination::advanceToPage(int page)
{
    // A page is finished once the next one has begun.
    return m_state->paginator.advance([&] { return pagesMade() > page; }, {});
}

int Pagination::pagesMade() const
{
    return m_state->paginator.pageCount();
}

Layout paginate(const Definition& definition, const RowSet& rows, const PaginateOptions& options)
{
    // Works on the caller's own objects without copying them, as it is finished with them before
    // it returns.
    Paginator paginator(definition, rows, options);
    paginator.advance({}, options.progress);
    return paginator.take();
}

} // namespace Report
