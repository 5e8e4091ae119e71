/*
 * Reads an XML answer in one pass and turns each MARC record in it into a BookFacts. read() walks
 * the elements and tracks the record being filled and the data field being collected; when a field
 * closes, take() sorts its subfields into the book by tag. Authors and subjects collect unique
 * values, title and edition come from the last such field, and the other facts keep the first
 * value found. A parse error discards the books, while a service's diagnostic is reported beside
 * them.
 */
#include "MarcXml.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace MarcXml {
namespace {

const QString marcNamespace = QStringLiteral("http://www.loc.gov/MARC21/slim");

// One data field as read: its tag and its subfields in order.
struct DataField
{
    QString tag;
    QString secondIndicator;
    QList<std::pair<QChar, QString>> subfields;

    // Empty when the field has no such subfield, so callers need no separate test for absence.
    QString first(QChar code) const
    {
        for (const auto& [c, value] : subfields) {
            if (c == code)
                return value;
        }
        return {};
    }
    QStringList all(QChar code) const
    {
        QStringList values;
        for (const auto& [c, value] : subfields) {
            if (c == code)
                values << value;
        }
        return values;
    }
};

QString clean(const QString& value, BookFactsText::FullStop fullStop = BookFactsText::FullStop::Remove)
{
    return BookFactsText::withoutTrailingPunctuation(value.simplified(), fullStop);
}

QString cleanKeepingFullStop(const QString& value)
{
    return clean(value, BookFactsText::FullStop::Keep);
}

void addUnique(QStringList& list, const QString& value)
{
    // Case is ignored, so "Fantasy" and "fantasy" count once, in the spelling met first.
    if (!value.isEmpty() && !list.contains(value, Qt::CaseInsensitive))
        list << value;
}

// The title with its subtitle, as a reader would write it: "The hobbit: or, There and back again".
QString titleOf(const DataField& field)
{
    const QString title = clean(field.first(u'a'));
    const QString rest = clean(field.first(u'b'));
    const QString part = clean(field.first(u'p'));
    QString whole = title;
    if (!rest.isEmpty())
        whole += QStringLiteral(": ") + rest;
    if (!part.isEmpty())
        whole += QStringLiteral(". ") + part;
    return whole;
}

void take(BookFacts& book, const DataField& field)
{
    const QString& tag = field.tag;
    if (tag == u"020") {
        if (book.isbn.isEmpty()) {
            // "0261102214 (pbk.)": the number is the first word.
            book.isbn = field.first(u'a').section(u' ', 0, 0).trimmed();
        }
    } else if (tag == u"100" || tag == u"700") {
        addUnique(book.authors, clean(field.first(u'a')));
    } else if (tag == u"245") {
        book.title = titleOf(field);
    } else if (tag == u"250") {
        book.edition = cleanKeepingFullStop(field.first(u'a'));
    } else if (tag == u"260" || (tag == u"264" && field.secondIndicator == u"1")) {
        // A 264 with another second indicator is the production, distribution or copyright.
        if (book.place.isEmpty())
            book.place = clean(field.first(u'a'));
        // Place, publisher and year are tested one by one, so a second 260 or 264 can supply what
        // the first left out without replacing what it gave.
        if (book.publisher.isEmpty())
            book.publisher = cleanKeepingFullStop(field.first(u'b'));
        if (book.year == 0)
            book.year = BookFactsText::yearIn(field.first(u'c'));
    } else if (tag == u"300") {
        if (book.pages == 0)
            book.pages = BookFactsText::pagesIn(field.first(u'a'));
        if (book.illustrations.isEmpty())
            book.illustrations = clean(field.first(u'b'));
    } else if (tag == u"490") {
        if (book.series.isEmpty()) {
            book.series = clean(field.first(u'a'));
            // "11821", "v. 3", "Bd. 2": the first number.
            static const QRegularExpression number(QStringLiteral("\\d+"));
            // "v. 3" gives 3; with no digits captured(0) is empty and toInt() yields 0, meaning no
            // number.
            book.seriesNumber = number.match(field.first(u'v')).captured(0).toInt();
        }
    } else if (tag == u"650") {
        QStringList parts{clean(field.first(u'a'))};
        for (const QString& subdivision : field.all(u'x'))
            parts << clean(subdivision);
        // Empty parts are removed first, or the joined text would have a stray separator. $a
        // "Dragons" with $x "Fiction" becomes "Dragons -- Fiction".
        parts.removeAll(QString());
        addUnique(book.subjects, parts.join(QStringLiteral(" -- ")));
    }
}

bool isMarcRecord(const QXmlStreamReader& xml)
{
    // name() is the local name, so "marc:record" passes this test as well as "record".
    if (xml.name() != u"record")
        return false;
    // SRU wraps each record in a <record> of its own namespace; the MARC record is inside.
    const QStringView ns = xml.namespaceUri();
    // A record with no namespace at all is also accepted.
    return ns == marcNamespace || ns.isEmpty();
}

// An SRU answer's diagnostic message, e.g. "Unsupported index".
QString readDiagnostic(QXmlStreamReader& xml)
{
    QString message;
    QString details;
    // Reads up to the diagnostic's own end tag, so read() goes on after it. A child must be
    // consumed whole, by reading its text or skipping it, or the loop would descend into it.
    while (xml.readNextStartElement()) {
        if (xml.name() == u"message")
            message = xml.readElementText().trimmed();
        else if (xml.name() == u"details")
            details = xml.readElementText().trimmed();
        else
            xml.skipCurrentElement();
    }
    return details.isEmpty() ? message : message + QStringLiteral(": ") + details;
}

} // namespace

FoundBooks read(const QByteArray& text)
{
    FoundBooks records;
    QXmlStreamReader xml(text);
    BookFacts* book = nullptr;
    DataField field;
    bool inField = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (isMarcRecord(xml)) {
                records.books.append(BookFacts{});
                // Points into the list, which an append may reallocate, so it is set anew after
                // each append and cleared at the record's end.
                book = &records.books.back();
            } else if (xml.name() == u"diagnostic") {
                records.problem = readDiagnostic(xml);
            } else if (book && xml.name() == u"datafield") {
                field = DataField{xml.attributes().value(QStringLiteral("tag")).toString(),
                                  xml.attributes().value(QStringLiteral("ind2")).toString(),
                                  {}};
                inField = true;
            } else if (book && inField && xml.name() == u"subfield") {
                const QString code = xml.attributes().value(QStringLiteral("code")).toString();
                // Moves the reader on to the subfield's end tag. A child element inside the
                // subfield raises an error, which ends the loop and rejects the whole document.
                const QString value = xml.readElementText();
                if (!code.isEmpty())
                    field.subfields.append({code.at(0), value});
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == u"datafield" && inField) {
                if (book)
                    take(*book, field);
                inField = false;
            } else if (book && isMarcRecord(xml)) {
                book = nullptr;
            }
        }
    }
    if (xml.hasError()) {
        // Books read before the error are dropped as well, so a truncated answer yields only the
        // problem text, which also replaces an earlier diagnostic.
        records.books.clear();
        records.problem = QStringLiteral("not a readable XML document (%1, line %2)")
                              .arg(xml.errorString())
                              .arg(xml.lineNumber());
    }
    // A record without a title is of no use to a collector.
    records.books.removeIf([](const BookFacts& facts) { return facts.isEmpty(); });
    return records;
}

} // namespace MarcXml
