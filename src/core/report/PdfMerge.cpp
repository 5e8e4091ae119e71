#include "PdfMerge.h"

#include <QByteArrayList>
#include <QByteArrayView>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace Report::PdfMerge {
namespace {

// merge() catches this type alone; any other exception, such as a failed allocation, goes on to
// its caller.
struct Refused : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The output refused a write: its owner knows why.
struct Unwritten
{
};

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c)
{
    return isSpace(c) || c == '/' || c == '[' || c == ']' || c == '<' || c == '>' || c == '(' || c == ')';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads an unsigned whole number at `pos`, skipping blanks first; moves `pos` past it.
std::optional<qint64> readNumber(QByteArrayView data, qsizetype& pos)
{
    while (pos < data.size() && isSpace(data[pos]))
        ++pos;
    if (pos >= data.size() || !isDigit(data[pos]))
        return std::nullopt;
    qint64 value = 0;
    while (pos < data.size() && isDigit(data[pos]))
        value = value * 10 + (data[pos++] - '0');
    return value;
}

qint64 numberAfter(QByteArrayView data, const QByteArray& key, qsizetype from = 0)
{
    qsizetype pos = data.indexOf(key, from);
    if (pos < 0)
        throw Refused("no " + key.toStdString());
    pos += key.size();
    const std::optional<qint64> value = readNumber(data, pos);
    if (!value)
        throw Refused("no number after " + key.toStdString());
    return *value;
}

// One indirect object of a part: its number and its text between "N 0 obj" and the next
// object, seen in the part's own bytes.
struct Object
{
    qint64 number = 0;
    QByteArrayView body;
};

// The part's own objects and the three it is built around. The views look into `data`.
struct Part
{
    // Must not be changed once read: the views point into this buffer, and a write could move it.
    // Moving the Part keeps them valid, as the buffer is handed over rather than copied.
    QByteArray data;
    QByteArrayView header; // "%PDF-1.4" and the binary marker line
    std::vector<Object> objects;
    std::vector<qsizetype> byNumber; // where each object is in `objects`, -1 where none is
    qint64 root = 0;
    qint64 info = 0;
    qint64 pages = 0;
    std::vector<qint64> kids;
};

const Object& objectOf(const Part& part, qint64 number)
{
    const qsizetype at =
        number >= 0 && number < qint64(part.byNumber.size()) ? part.byNumber[size_t(number)] : -1;
    if (at < 0)
        throw Refused("object " + std::to_string(number) + " is missing");
    return part.objects[size_t(at)];
}

// The text of a dictionary without its brackets, split at blanks.
QList<QByteArray> dictionaryTokens(QByteArrayView body)
{
    QByteArray text = body.toByteArray();
    // Square brackets become tokens of their own and the angle ones vanish: "<</Kids [3 0 R]>>"
    // gives /Kids, [, 3, 0, R and ].
    text.replace("<<", " ").replace(">>", " ").replace("[", " [ ").replace("]", " ] ");
    QList<QByteArray> tokens;
    for (const QByteArray& token : text.simplified().split(' ')) {
        if (!token.isEmpty() && token != "endobj")
            tokens << token;
    }
    return tokens;
}

// True when the dictionary's /Type is /Page, told without splitting the whole of it.
bool isPage(QByteArrayView body)
{
    const qsizetype type = body.indexOf("/Type");
    if (type < 0)
        return false;
    qsizetype at = type + 5;
    while (at < body.size() && isSpace(body[at]))
        ++at;
    const QByteArrayView name = body.sliced(at);
    // "/Pages" begins with "/Page" too, so the byte after it decides.
    return name.startsWith("/Page") && (name.size() == 5 || isDelimiter(name[5]));
}

void readPageTree(Part& part)
{
    const QList<QByteArray> catalogue = dictionaryTokens(objectOf(part, part.root).body);
    const QList<QByteArray> expected{"/Type", "/Catalog", "/Pages"};
    // Exactly "/Type /Catalog /Pages N 0 R" passes. joined() writes a new catalogue, so an outline
    // or other entry would be lost without notice.
    if (catalogue.size() != 6 || catalogue.mid(0, 3) != expected || catalogue[4] != "0" ||
        catalogue[5] != "R")
        throw Refused("the catalogue holds more than its pages");
    part.pages = catalogue[3].toLongLong();
    const QList<QByteArray> tree = dictionaryTokens(objectOf(part, part.pages).body);
    if (tree.contains("/Parent") || !tree.contains("/Kids"))
        throw Refused("the page tree is not flat");
    qsizetype at = tree.indexOf("[") + 1;
    // Three tokens make one entry, so "[ 3 0 R 7 0 R ]" gives pages 3 and 7.
    for (; at + 2 < tree.size() && tree[at] != "]"; at += 3) {
        if (tree[at + 2] != "R")
            throw Refused("a page tree entry is not a reference");
        part.kids.push_back(tree[at].toLongLong());
    }
    // An inner node of a nested tree has the type /Pages and is refused here.
    for (const qint64 kid : part.kids) {
        if (!isPage(objectOf(part, kid).body))
            throw Refused("a page tree entry is not a page");
    }
}

// Works back from the end: startxref leads to the table, the table to the objects, the trailer to
// the root. The page tree comes last, since it looks objects up through `byNumber`.
Part readPart(const QByteArray& bytes)
{
    Part part;
    part.data = bytes;
    // Looks into the part's own array, not `bytes`, so the views last as long as the part.
    const QByteArrayView data(part.data);
    const qsizetype startXref = data.lastIndexOf("startxref");
    if (startXref < 0)
        throw Refused("no cross-reference table");
    const qint64 xrefAt = numberAfter(data, "startxref", startXref);
    if (xrefAt <= 0 || xrefAt >= data.size() || !data.sliced(xrefAt).startsWith("xref"))
        throw Refused("the cross-reference table is not where the file says");
    qsizetype pos = xrefAt + 4;
    const std::optional<qint64> first = readNumber(data, pos);
    const std::optional<qint64> count = readNumber(data, pos);
    // With a single section from 0, the loop's counter is the object number itself.
    if (!first || !count || *first != 0)
        throw Refused("the cross-reference table is not one section from 0");
    std::vector<std::pair<qint64, qint64>> offsets; // offset, object number
    for (qint64 number = 0; number < *count; ++number) {
        const std::optional<qint64> offset = readNumber(data, pos);
        const std::optional<qint64> generation = readNumber(data, pos);
        while (pos < data.size() && isSpace(data[pos]))
            ++pos;
        if (!offset || !generation || pos >= data.size())
            throw Refused("a cross-reference entry is damaged");
        const char kind = data[pos++];
        if (kind == 'n')
            offsets.emplace_back(*offset, number);
        else if (kind != 'f')
            throw Refused("a cross-reference entry is damaged");
    }
    const QByteArrayView trailer = data.sliced(pos);
    if (!trailer.trimmed().startsWith("trailer"))
        throw Refused("no trailer after the cross-reference table");
    part.root = numberAfter(trailer, "/Root");
    part.info = numberAfter(trailer, "/Info");

    // The table goes by number, but an object ends where the next one in the file begins. With
    // object 1 at 300 and object 2 at 15, object 2 runs from 15 to 300.
    std::sort(offsets.begin(), offsets.end());
    if (offsets.empty())
        throw Refused("no objects");
    // After sorting, the last offset is the largest, so this one test covers the others too.
    if (offsets.back().first > xrefAt)
        throw Refused("object " + std::to_string(offsets.back().second) + " is not where the table says");
    part.header = data.first(offsets.front().first);
    part.byNumber.assign(size_t(*count), -1);
    part.objects.reserve(offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) {
        const auto [offset, number] = offsets[i];
        const qint64 end = i + 1 < offsets.size() ? offsets[i + 1].first : xrefAt;
        const QByteArrayView text = data.sliced(offset, end - offset);
        const QByteArray head = QByteArray::number(number) + " 0 obj";
        // Also refuses a generation other than 0, and two entries with the same offset, as the
        // first of them gets an empty text.
        if (!text.startsWith(head))
            throw Refused("object " + std::to_string(number) + " is not where the table says");
        part.byNumber[size_t(number)] = qsizetype(part.objects.size());
        part.objects.push_back({number, text.sliced(head.size())});
    }
    readPageTree(part);
    return part;
}

// The new number of each of a part's objects, by its old number; 0 where it has none.
using Numbers = std::vector<qint64>;

// Appends an object's text with every reference "N 0 R" renumbered; literal strings and the
// data of a stream are copied as they are.
void appendRenumbered(QByteArray& out, QByteArrayView body, const Numbers& numbers)
{
    qsizetype i = 0;
    const qsizetype n = body.size();
    // Runs of plain text are copied whole.
    qsizetype plain = 0;
    const auto flush = [&] { out.append(body.sliced(plain, i - plain)); };
    while (i < n) {
        const char c = body[i];
        if (c == 's' && body.sliced(i).startsWith("stream") &&
            (i == 0 || isSpace(body[i - 1]) || body[i - 1] == '>')) {
            // Binary data could contain something like "5 0 R", so scanning ends here and the last
            // flush copies the rest.
            i = n; // the stream's data, then "endstream endobj"
            break;
        }
        if (c == '<' && i + 1 < n && body[i + 1] != '<') {
            const qsizetype end = body.indexOf('>', i);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c == '<') { // a dictionary opens
            // Steps over both brackets; the second alone would be taken for the start of a hex
            // string, and references up to the next ">" would be missed.
            i += 2;
            continue;
        }
        if (c == '(') {
            // Nested brackets are counted: "(a (b) c)" goes through depths 1, 2, 1, 0. A backslash
            // hides the byte after it, so "\)" closes nothing.
            int depth = 0;
            for (; i < n; ++i) {
                if (body[i] == '\\') {
                    ++i;
                    continue;
                }
                if (body[i] == '(')
                    ++depth;
                else if (body[i] == ')' && --depth == 0) {
                    ++i;
                    break;
                }
            }
            // A backslash as the last byte leaves `i` at n + 1.
            i = std::min(i, n);
            continue;
        }
        if (isDigit(c) && (i == 0 || isDelimiter(body[i - 1]))) {
            qsizetype pos = i;
            const std::optional<qint64> number = readNumber(body, pos);
            qsizetype after = pos;
            const std::optional<qint64> generation = readNumber(body, after);
            while (after < n && isSpace(body[after]))
                ++after;
            // Asks for a number, a blank, a number and a separate "R"; the numbers in "[0 0 612
            // 792]" fail for want of the R.
            const bool reference = generation && after < n && body[after] == 'R' &&
                                   (after + 1 == n || isDelimiter(body[after + 1])) && after > pos &&
                                   isSpace(body[pos]);
            if (reference) {
                // Free entries, dropped objects other than the page tree, and numbers past the
                // table come out as 0.
                const qint64 found = *number < qint64(numbers.size()) ? numbers[size_t(*number)] : qint64(0);
                if (found == 0)
                    throw Refused("a reference to object " + std::to_string(*number) +
                                  " that does not exist");
                flush();
                out += QByteArray::number(found);
                out += " 0 R";
                i = after + 1;
                plain = i;
                continue;
            }
            // Only the first number is passed, because the second may begin a reference: in "0 5 0
            // R" the 0 is plain and "5 0 R" is renumbered.
            i = pos;
            continue;
        }
        ++i;
    }
    flush();
}

// Each entry has to be 20 bytes, as readers find entry N by multiplying; offset 1234 is padded to
// 0000001234.
QByteArray xrefEntry(qint64 offset)
{
    return QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
}

// Runs work(0) to work(count - 1) on a few threads at once.
void inParallel(size_t count, const std::function<void(size_t)>& work)
{
    const size_t threads = std::min(count, size_t(std::clamp(QThread::idealThreadCount(), 1, 16)));
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto run = [&] {
        for (size_t k = next++; k < count; k = next++) {
            try {
                work(k);
            } catch (...) {
                // An exception leaving a helper would end the program, so the first is kept for
                // the caller; the remaining indexes are still worked through.
                const std::lock_guard lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
            }
        }
    };
    {
        // The destructor of jthread joins, so the end of this block waits for the helpers and
        // `failure` can then be read without the lock.
        std::vector<std::jthread> helpers;
        for (size_t t = 1; t < threads; ++t)
            helpers.emplace_back(run);
        run();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// A part's objects written out renumbered, with where each starts in `text`, and its pages.
struct Written
{
    QByteArray text;
    std::vector<std::pair<qint64, qsizetype>> starts; // new number, offset in text
    std::vector<qint64> kids;                         // the part's pages, by their new numbers
};

// What a part is read for: its bytes, or why they cannot be had.
using PartSource = std::function<QByteArray(size_t part)>;

// The page tree and the catalogue come first, so every part can be numbered as it comes.
constexpr qint64 pagesNumber = 1;
constexpr qint64 catalogueNumber = 2;

// A part's objects renumbered from `first` on, in their own order without gaps; its catalogue
// and page tree give way to the joined document's, and only the first part keeps its information.
Written renumbered(const Part& part, bool isFirst, qint64 first, qint64* info)
{
    Numbers numbers(part.byNumber.size(), 0);
    qint64 next = first;
    for (const Object& object : part.objects) {
        const bool dropped = object.number == part.root || object.number == part.pages ||
                             (!isFirst && object.number == part.info);
        if (!dropped)
            numbers[size_t(object.number)] = next++;
    }
    numbers[size_t(part.pages)] = pagesNumber;
    if (isFirst)
        *info = numbers[size_t(objectOf(part, part.info).number)];

    Written w;
    w.text.reserve(part.data.size());
    for (const Object& object : part.objects) {
        const qint64 number = numbers[size_t(object.number)];
        if (number == 0 || number == pagesNumber)
            continue;
        w.starts.emplace_back(number, w.text.size());
        w.text += QByteArray::number(number);
        w.text += " 0 obj";
        appendRenumbered(w.text, object.body, numbers);
    }
    for (const qint64 kid : part.kids)
        w.kids.push_back(numbers[size_t(kid)]);
    return w;
}

// The objects a part keeps in the joined document.
qint64 keptObjects(const Part& part, bool isFirst)
{
    qint64 kept = 0;
    for (const Object& object : part.objects)
        kept += !(object.number == part.root || object.number == part.pages ||
                  (!isFirst && object.number == part.info));
    return kept;
}

// The joined document's bytes, counted as they go out.
class Writer final
{
public:
    explicit Writer(const Output& output) : m_output(output) {}
    void write(QByteArrayView bytes)
    {
        if (!m_output(bytes))
            throw Unwritten();
        m_at += bytes.size();
    }
    qint64 at() const { return m_at; }

private:
    const Output& m_output;
    qint64 m_at = 0;
};

// Writes the parts, in order, as one document: a few are read and renumbered at once, each
// batch written out before the next is read, so only a batch of parts is ever held.
void join(size_t count, const PartSource& source, const Output& output, const std::vector<PagePlace>& order)
{
    if (count == 0)
        throw Refused("nothing to join");
    // A few at once: enough to keep up with the disk, few enough to hold little.
    const size_t batch = size_t(std::clamp(QThread::idealThreadCount(), 1, 4));
    Writer out(output);
    std::vector<qint64> offsets(size_t(catalogueNumber) + 1, 0); // by new number
    std::vector<std::vector<qint64>> kidsOfPart(count);          // new numbers of each part's pages
    qint64 info = 0;
    qint64 next = catalogueNumber + 1;
    for (size_t from = 0; from < count; from += batch) {
        const size_t n = std::min(batch, count - from);
        std::vector<Part> read(n);
        inParallel(n, [&](size_t k) { read[k] = readPart(source(from + k)); });
        if (from == 0)
            out.write(read.front().header);
        // Each part's numbers follow those of the parts before it.
        std::vector<qint64> firsts(n);
        for (size_t k = 0; k < n; ++k) {
            firsts[k] = next;
            next += keptObjects(read[k], from + k == 0);
        }
        std::vector<Written> written(n);
        inParallel(n, [&](size_t k) {
            written[k] = renumbered(read[k], from + k == 0, firsts[k], &info);
            read[k] = Part();
        });
        offsets.resize(size_t(next), 0);
        for (Written& w : written) {
            const qint64 base = out.at();
            for (const auto& [number, start] : w.starts)
                offsets[size_t(number)] = base + start;
            out.write(w.text);
            w.text = QByteArray();
        }
        for (size_t k = 0; k < n; ++k)
            kidsOfPart[from + k] = std::move(written[k].kids);
    }
    QByteArray kids;
    qint64 pageCount = 0;
    const auto addKid = [&](qint64 number) {
        kids += QByteArray::number(number) + " 0 R\n";
        ++pageCount;
    };
    if (order.empty()) {
        for (const std::vector<qint64>& partKids : kidsOfPart) {
            for (const qint64 kid : partKids)
                addKid(kid);
        }
    } else {
        qint64 pagesInParts = 0;
        for (const std::vector<qint64>& partKids : kidsOfPart)
            pagesInParts += qint64(partKids.size());
        if (pagesInParts != qint64(order.size()))
            throw Refused("the parts hold another number of pages than the order names");
        for (const PagePlace& place : order) {
            const std::vector<qint64>* partKids =
                place.part >= 0 && size_t(place.part) < count ? &kidsOfPart[size_t(place.part)] : nullptr;
            if (!partKids || place.page < 0 || size_t(place.page) >= partKids->size())
                throw Refused("the order names a page that no part holds");
            addKid((*partKids)[size_t(place.page)]);
        }
    }
    kidsOfPart.clear();
    offsets[size_t(pagesNumber)] = out.at();
    out.write(QByteArray::number(pagesNumber) + " 0 obj\n<<\n/Type /Pages\n/Kids \n[\n" + kids +
              "]\n/Count " + QByteArray::number(pageCount) + "\n>>\nendobj\n");
    kids = QByteArray();
    offsets[size_t(catalogueNumber)] = out.at();
    out.write(QByteArray::number(catalogueNumber) + " 0 obj\n<<\n/Type /Catalog\n/Pages " +
              QByteArray::number(pagesNumber) + " 0 R\n>>\nendobj\n");

    const qint64 xrefAt = out.at();
    QByteArray table = "xref\n0 " + QByteArray::number(next) + " \n0000000000 65535 f \n";
    for (qint64 number = 1; number < next; ++number) {
        table += xrefEntry(offsets[size_t(number)]);
        if (table.size() > 1 << 16) {
            out.write(table);
            table.clear();
        }
    }
    table += "trailer\n<<\n/Size " + QByteArray::number(next) + " \n/Info " + QByteArray::number(info) +
             " 0 R\n/Root " + QByteArray::number(catalogueNumber) + " 0 R\n>>\nstartxref\n" +
             QByteArray::number(xrefAt) + " \n%%EOF\n";
    out.write(table);
}

} // namespace

bool mergeFiles(const std::vector<QString>& parts, const Output& out, QString* error,
                const std::vector<PagePlace>& order)
{
    try {
        const auto read = [&](size_t p) {
            QFile file(parts[p]);
            if (!file.open(QIODevice::ReadOnly))
                throw Refused("a part cannot be read: " + file.errorString().toStdString());
            QByteArray bytes = file.readAll();
            // Gone once read: the disk holds the document about once, not twice.
            file.remove();
            return bytes;
        };
        join(parts.size(), read, out, order);
        return true;
    } catch (const Refused& refused) {
        if (error)
            *error = QString::fromStdString(refused.what());
    } catch (const Unwritten&) {
    }
    return false;
}

QByteArray merge(const std::vector<QByteArray>& parts, QString* error)
{
    QByteArray joined;
    const auto append = [&](QByteArrayView bytes) {
        joined.append(bytes);
        return true;
    };
    try {
        join(parts.size(), [&](size_t p) { return parts[p]; }, append, {});
    } catch (const Refused& refused) {
        if (error)
            *error = QString::fromStdString(refused.what());
        return {};
    }
    return joined;
}

} // namespace Report::PdfMerge
