#include "PdfMerge.h"

#include <QByteArrayList>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <stdexcept>

namespace Report::PdfMerge {
namespace {

struct Refused : std::runtime_error
{
    using std::runtime_error::runtime_error;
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
std::optional<qint64> readNumber(const QByteArray& data, qsizetype& pos)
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

qint64 numberAfter(const QByteArray& data, const QByteArray& key, qsizetype from = 0)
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

// One indirect object of a part: its number and its text between "N 0 obj" and the next object.
struct Object
{
    qint64 number = 0;
    QByteArray body;
};

// The part's own objects and the three it is built around.
struct Part
{
    QByteArray header; // "%PDF-1.4" and the binary marker line
    std::vector<Object> objects;
    std::map<qint64, size_t> byNumber; // where each object is in `objects`
    qint64 root = 0;
    qint64 info = 0;
    qint64 pages = 0;
    std::vector<qint64> kids;
};

const Object& objectOf(const Part& part, qint64 number)
{
    const auto found = part.byNumber.find(number);
    if (found == part.byNumber.end())
        throw Refused("object " + std::to_string(number) + " is missing");
    return part.objects[found->second];
}

// The text of a dictionary without its brackets, split at blanks.
QList<QByteArray> dictionaryTokens(const QByteArray& body)
{
    QByteArray text = body;
    text.replace("<<", " ").replace(">>", " ").replace("[", " [ ").replace("]", " ] ");
    QList<QByteArray> tokens;
    for (const QByteArray& token : text.simplified().split(' ')) {
        if (!token.isEmpty() && token != "endobj")
            tokens << token;
    }
    return tokens;
}

void readPageTree(Part& part)
{
    const QList<QByteArray> catalogue = dictionaryTokens(objectOf(part, part.root).body);
    const QList<QByteArray> expected{"/Type", "/Catalog", "/Pages"};
    if (catalogue.size() != 6 || catalogue.mid(0, 3) != expected || catalogue[4] != "0" ||
        catalogue[5] != "R")
        throw Refused("the catalogue holds more than its pages");
    part.pages = catalogue[3].toLongLong();
    const QList<QByteArray> tree = dictionaryTokens(objectOf(part, part.pages).body);
    if (tree.contains("/Parent") || !tree.contains("/Kids"))
        throw Refused("the page tree is not flat");
    qsizetype at = tree.indexOf("[") + 1;
    for (; at + 2 < tree.size() && tree[at] != "]"; at += 3) {
        if (tree[at + 2] != "R")
            throw Refused("a page tree entry is not a reference");
        part.kids.push_back(tree[at].toLongLong());
    }
    for (const qint64 kid : part.kids) {
        const QList<QByteArray> page = dictionaryTokens(objectOf(part, kid).body);
        if (page.indexOf("/Type") < 0 || page.value(page.indexOf("/Type") + 1) != "/Page")
            throw Refused("a page tree entry is not a page");
    }
}

Part readPart(const QByteArray& data)
{
    Part part;
    const qsizetype startXref = data.lastIndexOf("startxref");
    if (startXref < 0)
        throw Refused("no cross-reference table");
    const qint64 xrefAt = numberAfter(data, "startxref", startXref);
    if (xrefAt <= 0 || xrefAt >= data.size() || !data.mid(xrefAt, 4).startsWith("xref"))
        throw Refused("the cross-reference table is not where the file says");
    qsizetype pos = xrefAt + 4;
    const std::optional<qint64> first = readNumber(data, pos);
    const std::optional<qint64> count = readNumber(data, pos);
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
    const QByteArray trailer = data.mid(pos);
    if (!trailer.trimmed().startsWith("trailer"))
        throw Refused("no trailer after the cross-reference table");
    part.root = numberAfter(trailer, "/Root");
    part.info = numberAfter(trailer, "/Info");

    std::sort(offsets.begin(), offsets.end());
    if (offsets.empty())
        throw Refused("no objects");
    part.header = data.left(offsets.front().first);
    for (size_t i = 0; i < offsets.size(); ++i) {
        const auto [offset, number] = offsets[i];
        const qint64 end = i + 1 < offsets.size() ? offsets[i + 1].first : xrefAt;
        const QByteArray text = data.mid(offset, end - offset);
        const QByteArray head = QByteArray::number(number) + " 0 obj";
        if (!text.startsWith(head))
            throw Refused("object " + std::to_string(number) + " is not where the table says");
        part.byNumber[number] = part.objects.size();
        part.objects.push_back({number, text.mid(head.size())});
    }
    readPageTree(part);
    return part;
}

// Copies an object's text with every reference "N 0 R" renumbered; literal strings and the
// data of a stream are copied as they are.
QByteArray renumbered(const QByteArray& body, const std::map<qint64, qint64>& numbers)
{
    QByteArray out;
    out.reserve(body.size() + 16);
    qsizetype i = 0;
    const qsizetype n = body.size();
    while (i < n) {
        const char c = body[i];
        if (c == 's' && body.mid(i, 6) == "stream" &&
            (i == 0 || isSpace(body[i - 1]) || body[i - 1] == '>')) {
            out += body.mid(i); // the stream's data, then "endstream endobj"
            break;
        }
        if (c == '<' && i + 1 < n && body[i + 1] != '<') {
            const qsizetype end = body.indexOf('>', i);
            const qsizetype stop = end < 0 ? n : end + 1;
            out += body.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == '<') { // a dictionary opens
            out += "<<";
            i += 2;
            continue;
        }
        if (c == '(') {
            int depth = 0;
            const qsizetype start = i;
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
            out += body.mid(start, i - start);
            continue;
        }
        if (isDigit(c) && (i == 0 || isDelimiter(body[i - 1]))) {
            qsizetype pos = i;
            const std::optional<qint64> number = readNumber(body, pos);
            qsizetype after = pos;
            const std::optional<qint64> generation = readNumber(body, after);
            while (after < n && isSpace(body[after]))
                ++after;
            const bool reference = generation && after < n && body[after] == 'R' &&
                                   (after + 1 == n || isDelimiter(body[after + 1])) && after > pos &&
                                   isSpace(body[pos]);
            if (reference) {
                const auto found = numbers.find(*number);
                if (found == numbers.end())
                    throw Refused("a reference to object " + std::to_string(*number) +
                                  " that does not exist");
                out += QByteArray::number(found->second) + " 0 R";
                i = after + 1;
                continue;
            }
            out += body.mid(i, pos - i);
            i = pos;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QByteArray xrefEntry(qint64 offset)
{
    return QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
}

QByteArray joined(const std::vector<Part>& parts)
{
    // Every object keeps its place, numbered afresh from 1 without gaps; the parts' catalogues
    // and page trees give way to one of each, and only the first part's information is kept.
    qint64 next = 1;
    std::vector<std::map<qint64, qint64>> numbers(parts.size());
    for (size_t p = 0; p < parts.size(); ++p) {
        for (const Object& object : parts[p].objects) {
            const bool dropped = object.number == parts[p].root || object.number == parts[p].pages ||
                                 (p > 0 && object.number == parts[p].info);
            if (!dropped)
                numbers[p][object.number] = next++;
        }
    }
    const qint64 pagesNumber = next++;
    const qint64 catalogueNumber = next++;
    for (size_t p = 0; p < parts.size(); ++p)
        numbers[p][parts[p].pages] = pagesNumber;

    QByteArray out = parts.front().header;
    std::vector<qint64> offsets(size_t(next), 0);
    QByteArray kids;
    qint64 pageCount = 0;
    for (size_t p = 0; p < parts.size(); ++p) {
        for (const Object& object : parts[p].objects) {
            const auto found = numbers[p].find(object.number);
            if (found == numbers[p].end() || found->second == pagesNumber)
                continue;
            offsets[size_t(found->second)] = out.size();
            out += QByteArray::number(found->second) + " 0 obj";
            out += renumbered(object.body, numbers[p]);
        }
        for (const qint64 kid : parts[p].kids) {
            kids += QByteArray::number(numbers[p].at(kid)) + " 0 R\n";
            ++pageCount;
        }
    }
    offsets[size_t(pagesNumber)] = out.size();
    out += QByteArray::number(pagesNumber) + " 0 obj\n<<\n/Type /Pages\n/Kids \n[\n" + kids + "]\n/Count " +
           QByteArray::number(pageCount) + "\n>>\nendobj\n";
    offsets[size_t(catalogueNumber)] = out.size();
    out += QByteArray::number(catalogueNumber) + " 0 obj\n<<\n/Type /Catalog\n/Pages " +
           QByteArray::number(pagesNumber) + " 0 R\n>>\nendobj\n";

    const qint64 xrefAt = out.size();
    out += "xref\n0 " + QByteArray::number(next) + " \n0000000000 65535 f \n";
    for (qint64 number = 1; number < next; ++number)
        out += xrefEntry(offsets[size_t(number)]);
    out += "trailer\n<<\n/Size " + QByteArray::number(next) + " \n/Info " +
           QByteArray::number(numbers.front().at(parts.front().info)) + " 0 R\n/Root " +
           QByteArray::number(catalogueNumber) + " 0 R\n>>\nstartxref\n" + QByteArray::number(xrefAt) +
           " \n%%EOF\n";
    return out;
}

} // namespace

QByteArray merge(const std::vector<QByteArray>& parts, QString* error)
{
    try {
        if (parts.empty())
            throw Refused("nothing to join");
        std::vector<Part> read;
        read.reserve(parts.size());
        for (const QByteArray& part : parts)
            read.push_back(readPart(part));
        return joined(read);
    } catch (const Refused& refused) {
        if (error)
            *error = QString::fromStdString(refused.what());
        return {};
    }
}

} // namespace Report::PdfMerge
