#include "TellicoFile.h"

#include "BookCsv.h"
#include "FileWriter.h"
#include "ZipWriter.h"
#include "catalogue/Isbn.h"
#include "pictures/BookPictures.h"
#include "store/BookFields.h"
#include "store/Connection.h"

#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamWriter>

namespace TellicoFile {
namespace {

// Tellico's field types and formats, as its files number them.
enum Type
{
    Line = 1,
    Paragraph = 2,
    Bool = 4,
    Number = 6
};
constexpr int formatNone = 4;

// Our fields that have a place among the fields of Tellico's book collection, by column.
// Location is not among Tellico's defaults everywhere, so it is declared as well.
struct Standard
{
    const char* column;
    const char* name;
    bool declared = false;
};
constexpr Standard standardFields[] = {
    {"BookDescription", "title"},       {"BookCover", "binding"},
    {"BookPrice", "pur_price"},         {"BookWhenPublished", "pub_year"},
    {"BookWhenPurchased", "pur_date"},  {"BookPagesText", "pages"},
    {"BookNotes", "comments"},          {"BookISBN", "isbn"},
    {"BookSeries", "series"},           {"BookSeriesNumber", "series_num"},
    {"BookEdition", "edition"},         {"BookSigned", "signed"},
    {"BookLocation", "location", true},
};

// What one field of ours is called in the file and how Tellico is told of it.
struct Placed
{
    QString name;
    qsizetype csvColumn = -1; // where BookCsv::fieldsOf gives its text
    BookFields::Kind kind = BookFields::Kind::Text;
    QString caption;
    bool declared = false; // in the file's <fields>, not one of Tellico's defaults
    bool own = false;      // one of the collector's own fields
};

int typeOf(BookFields::Kind kind)
{
    switch (kind) {
    case BookFields::Kind::Notes:
        return Paragraph;
    case BookFields::Kind::Flag:
        return Bool;
    case BookFields::Kind::WholeNumber:
    case BookFields::Kind::Year:
        return Number;
    default:
        return Line;
    }
}

// A name of our own for a field Tellico lacks: "tomekeep-sellprice" for BookSellPrice, a
// collector's field by its column ("tomekeep-own7"); never one of Tellico's.
QString ownName(const BookFields::Field& field)
{
    QString name = QStringLiteral("tomekeep-");
    for (const QChar c : BookFields::stemOf(field).toLower())
        name += c.isLetterOrNumber() && c.unicode() < 0x80 ? c : u'-';
    return name;
}

QList<Placed> placedFields(const BookFields::Table& fields)
{
    const QStringList header = BookCsv::header(fields);
    QList<Placed> placed;
    for (const BookFields::Field& field : fields) {
        if (field.csvHeader.isEmpty() || field.kind == BookFields::Kind::Key)
            continue;
        Placed one{ownName(field), header.indexOf(field.csvHeader),
                   field.kind,     field.caption,
                   true,           BookFields::find(BookFields::builtIn(), field.column) == nullptr};
        for (const Standard& standard : standardFields) {
            if (field.column == QLatin1String(standard.column)) {
                one.name = QLatin1String(standard.name);
                one.declared = standard.declared;
            }
        }
        placed << one;
    }
    return placed;
}

// XML 1.0 has no place for most control characters (an imported note may hold one): they are
// shown as the replacement character rather than make the file unreadable.
QString xmlText(const QString& text)
{
    QString clean = text;
    for (QChar& c : clean) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            c = QChar(QChar::ReplacementCharacter);
    }
    // A lone surrogate is no character either.
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const QChar c = clean.at(i);
        if (c.isHighSurrogate() && i + 1 < clean.size() && clean.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            clean[i] = QChar(QChar::ReplacementCharacter);
    }
    return clean;
}

// Hands what the XML writer writes to the zip entry as it comes.
class EntryDevice final : public QIODevice
{
public:
    explicit EntryDevice(ZipWriter& zip) : m_zip(zip) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        return m_zip.write(QByteArrayView(data, size)) ? size : -1;
    }

private:
    ZipWriter& m_zip;
};

void writeField(QXmlStreamWriter& xml, const QString& name, const QString& title, int type, int flags,
                const QString& category)
{
    xml.writeEmptyElement(QStringLiteral("field"));
    xml.writeAttribute(QStringLiteral("name"), name);
    xml.writeAttribute(QStringLiteral("title"), xmlText(title));
    xml.writeAttribute(QStringLiteral("type"), QString::number(type));
    xml.writeAttribute(QStringLiteral("flags"), QString::number(flags));
    xml.writeAttribute(QStringLiteral("format"), QString::number(formatNone));
    xml.writeAttribute(QStringLiteral("category"), category);
}

const QString publisherPlace = QStringLiteral("tomekeep-publisherplace");

void writeFields(QXmlStreamWriter& xml, const QList<Placed>& placed)
{
    xml.writeStartElement(QStringLiteral("fields"));
    // Tellico's own fields of a book collection.
    xml.writeEmptyElement(QStringLiteral("field"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("_default"));
    writeField(xml, publisherPlace, QStringLiteral("Publisher Place"), Line, 0, QStringLiteral("Publishing"));
    for (const Placed& field : placed) {
        if (field.declared)
            writeField(xml, field.name, field.caption, typeOf(field.kind), 0,
                       field.own ? QStringLiteral("Personal") : QStringLiteral("General"));
    }
    xml.writeEndElement();
}

void writeList(QXmlStreamWriter& xml, const QString& plural, const QString& one, const QStringList& values)
{
    if (values.isEmpty())
        return;
    xml.writeStartElement(plural);
    for (const QString& value : values)
        xml.writeTextElement(one, xmlText(value));
    xml.writeEndElement();
}

// A book's front cover as the file holds it: under images/ in the zip, named in the entry's
// <cover> and listed in the collection's <images>.
struct Cover
{
    BookPictures::Picture picture;
    QString id; // "tomekeep-book42-7.jpeg"
};

// The covers in book order, so that the same catalogue always gives the same file.
struct Covers
{
    QList<Cover> inOrder;
    QHash<qlonglong, QString> idOfBook;
};

Covers coversOf(const Connection& catalogue)
{
    Covers covers;
    for (const BookPictures::Picture& picture : BookPictures::frontCovers(catalogue)) {
        const QString id =
            QStringLiteral("tomekeep-book%1-%2.%3").arg(picture.bookId).arg(picture.id).arg(picture.format);
        covers.inOrder.append({picture, id});
        covers.idOfBook.insert(picture.bookId, id);
    }
    return covers;
}

void writeImageList(QXmlStreamWriter& xml, const QList<Cover>& covers)
{
    if (covers.isEmpty())
        return;
    xml.writeStartElement(QStringLiteral("images"));
    for (const Cover& cover : covers) {
        xml.writeEmptyElement(QStringLiteral("image"));
        xml.writeAttribute(QStringLiteral("format"), cover.picture.format.toUpper());
        xml.writeAttribute(QStringLiteral("id"), cover.id);
        xml.writeAttribute(QStringLiteral("width"), QString::number(cover.picture.size.width()));
        xml.writeAttribute(QStringLiteral("height"), QString::number(cover.picture.size.height()));
    }
    xml.writeEndElement();
}

void writeEntry(QXmlStreamWriter& xml, const BookCsv::Book& book, const BookFields::Table& fields,
                const QList<Placed>& placed, const Covers& covers)
{
    const QStringList texts = BookCsv::fieldsOf(book, fields);
    xml.writeStartElement(QStringLiteral("entry"));
    xml.writeAttribute(QStringLiteral("id"), QString::number(book.id));
    // Authors as Tellico keeps names, forenames first.
    QStringList authors;
    for (const BookCsv::Author& author : book.authors)
        authors << BookCsv::forenamesFirst(author);
    for (const Placed& field : placed) {
        QString text = texts.value(field.csvColumn);
        if (field.kind == BookFields::Kind::Flag)
            text = text == BookCsv::flagText(true) ? QStringLiteral("true") : QString();
        else if (field.kind == BookFields::Kind::WholeNumber && text == u"0")
            text.clear();
        else if (field.kind == BookFields::Kind::Isbn)
            text = Isbn::compact(text);
        if (!text.isEmpty())
            xml.writeTextElement(field.name, xmlText(text));
        if (field.name == u"title") {
            writeList(xml, QStringLiteral("authors"), QStringLiteral("author"), authors);
            writeList(xml, QStringLiteral("genres"), QStringLiteral("genre"), book.topics);
            if (const QString publisher = BookCsv::recordedPublisher(book); !publisher.isEmpty())
                xml.writeTextElement(QStringLiteral("publisher"), xmlText(publisher));
            if (!book.publisherPlace.isEmpty())
                xml.writeTextElement(publisherPlace, xmlText(book.publisherPlace));
        }
    }
    if (const QString cover = covers.idOfBook.value(book.id); !cover.isEmpty())
        xml.writeTextElement(QStringLiteral("cover"), cover);
    xml.writeEndElement();
}

} // namespace

bool write(const Connection& catalogue, const QString& path, QString* error)
{
    const BookFields::Table fields = BookFields::ofCatalogue(catalogue);
    const QList<Placed> placed = placedFields(fields);
    const Covers covers = coversOf(catalogue);
    FileWriter file(path);
    ZipWriter zip(file);
    bool written = file.open();
    if (written) {
        zip.beginEntry(QString::fromLatin1(entryName));
        EntryDevice device(zip);
        QXmlStreamWriter xml(&device);
        xml.setAutoFormatting(true);
        xml.setAutoFormattingIndent(1);
        xml.writeStartDocument();
        xml.writeDTD(QStringLiteral("<!DOCTYPE tellico PUBLIC \"-//Robby Stephenson/DTD Tellico V11.0//EN\" "
                                    "\"http://periapsis.org/tellico/dtd/v11/tellico.dtd\">"));
        xml.writeDefaultNamespace(QString::fromLatin1(xmlNamespace));
        xml.writeStartElement(QStringLiteral("tellico"));
        xml.writeAttribute(QStringLiteral("syntaxVersion"), QStringLiteral("11"));
        xml.writeStartElement(QStringLiteral("collection"));
        xml.writeAttribute(QStringLiteral("title"),
                           xmlText(QFileInfo(catalogue.databasePath()).completeBaseName()));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("2")); // books
        writeFields(xml, placed);
        BookCsv::forEachBook(catalogue, fields, [&](const BookCsv::Book& book) {
            writeEntry(xml, book, fields, placed, covers);
        });
        writeImageList(xml, covers.inOrder);
        xml.writeEndDocument();
        written = !xml.hasError() && zip.endEntry();
        // The covers after the XML, one at a time.
        for (qsizetype i = 0; written && i < covers.inOrder.size(); ++i) {
            const Cover& cover = covers.inOrder[i];
            zip.beginEntry(QStringLiteral("images/") + cover.id);
            written = zip.write(BookPictures::original(catalogue, cover.picture.id)) && zip.endEntry();
        }
        written = written && zip.finish();
    }
    if (!written || !file.commit()) {
        if (error)
            *error = !file.errorString().isEmpty()  ? file.errorString()
                     : !zip.errorString().isEmpty() ? zip.errorString()
                                                    : QStringLiteral("the books could not be written as XML");
        return false;
    }
    return true;
}

} // namespace TellicoFile
