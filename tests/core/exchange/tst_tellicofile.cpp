// Books as a Tellico file: a zip holding tellico.xml, read back as Tellico reads it: well-formed
// XML in Tellico's namespace, a book collection whose entries hold only fields Tellico knows or
// the file declares, every field of ours in its place, whatever the text holds.
#include "TestSupport.h"
#include "ZipReading.h"

#include "exchange/CsvExchange.h"
#include "exchange/TellicoFile.h"
#include "pictures/BookPictures.h"
#include "store/Connection.h"
#include "store/OwnFields.h"

#include <QDir>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QtTest>

using TestSupport::TempCatalogue;

namespace {

// The fields of Tellico's book collection (what "_default" declares), and those of them that
// take several values, each written inside a container named by its plural.
const QStringList tellicoBookFields{
    "title",  "subtitle",   "author",     "editor",   "edition",   "cr_year", "pub_year", "isbn",
    "lccn",   "pages",      "translator", "language", "publisher", "binding", "genre",    "keyword",
    "series", "series_num", "condition",  "signed",   "read",      "gift",    "loaned",   "rating",
    "cover",  "plot",       "comments",   "pur_date", "pur_price"};
// A container's name is the name here plus an "s", as in "authors" around "author".
// readTellicoFile gets back to the name by cutting that last letter, so a field whose plural is
// formed another way would need handling there too.
const QStringList severalValues{"author", "editor", "translator", "language", "genre", "keyword"};

// A field the entry has no element for is simply absent from the map, so value() gives an empty
// list. The rows expecting a yes or a number to be left out rely on that.
struct Entry
{
    QMap<QString, QStringList> values; // by field name, each value in order
};

// What readTellicoFile gathers in one pass. It is returned even when something was wrong, so tests
// look at error first and trust the rest only when that is empty.
struct Collection
{
    QString error; // how the file differs from what Tellico reads; empty when it does not
    QString type;
    QStringList images;                   // the ids the collection lists
    QMap<QString, QByteArray> imageFiles; // the zip's images/, by id
    // Tellico's own fields are not recorded here, so looking one up gives an empty title, which is
    // what their test rows expect.
    QMap<QString, QString> declared;      // a declared field's name -> its title
    QList<Entry> entries;
};

// The file as Tellico would read it, with what it would not accept named.
Collection readTellicoFile(const QString& path)
{
    Collection collection;
    const ZipReading::Archive zip = ZipReading::readFile(path);
    // With no readable zip there is nothing to parse, and the zip's own error says more than the
    // XML checks below would.
    if (!zip.error.isEmpty()) {
        collection.error = zip.error;
        return collection;
    }
    // The images are gathered before the XML is parsed, because the check on an image element
    // looks its id up in imageFiles.
    for (auto entry = zip.entries.cbegin(); entry != zip.entries.cend(); ++entry) {
        // "images/" is seven characters long, so mid(7) leaves the bare id: "images/a.png" is kept
        // as "a.png", the form in which the XML refers to it.
        if (entry.key().startsWith(QLatin1String("images/")))
            collection.imageFiles.insert(entry.key().mid(7), entry.value());
        else if (entry.key() != QLatin1String(TellicoFile::entryName))
            collection.error = QStringLiteral("an entry of no use to Tellico: ") + entry.key();
    }
    // If the zip has no such entry, value() gives empty bytes. The parse then finds no DOCTYPE,
    // and the checks after the loop report it.
    QXmlStreamReader xml(zip.entries.value(TellicoFile::entryName));
    const QString ns = QString::fromLatin1(TellicoFile::xmlNamespace);
    // Keeps the first complaint, since later ones often follow from it. The line number is where
    // the reader stands at the call, so fail must be called before reading on.
    const auto fail = [&](const QString& why) {
        if (collection.error.isEmpty())
            collection.error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(why);
    };
    // Whether an element may stand directly in an entry. A bare "author" may not, as it belongs
    // inside "authors". The lambda sees the declarations read so far, so a field must be declared
    // before the entry that uses it.
    const auto known = [&](const QString& name) {
        return (tellicoBookFields.contains(name) && !severalValues.contains(name)) ||
               collection.declared.contains(name);
    };
    bool sawDoctype = false;
    // atEnd() also turns true after a parse error, so malformed XML ends the loop and is reported
    // below it.
    while (!xml.atEnd()) {
        xml.readNext();
        // Both the document type's name and its system id have to match. The v11 in the id goes
        // with the syntaxVersion of 11 checked on the root element.
        if (xml.isDTD())
            sawDoctype = xml.dtdName() == u"tellico" &&
                         xml.dtdSystemId() == u"http://periapsis.org/tellico/dtd/v11/tellico.dtd";
        if (!xml.isStartElement())
            continue;
        if (xml.namespaceUri() != ns)
            fail(QStringLiteral("<%1> is not in Tellico's namespace").arg(xml.name()));
        const QString name = xml.name().toString();
        if (name == u"tellico") {
            if (xml.attributes().value(QStringLiteral("syntaxVersion")) != u"11")
                fail(QStringLiteral("syntax version"));
        } else if (name == u"collection") {
            collection.type = xml.attributes().value(QStringLiteral("type")).toString();
        } else if (name == u"field") {
            const QString field = xml.attributes().value(QStringLiteral("name")).toString();
            // "_default" stands for Tellico's whole set of book fields rather than one field, so
            // it needs none of the attributes below and has no title to record.
            if (field == u"_default")
                continue;
            // The names in tellicoBookFields count as declared already, through "_default".
            // Declaring "title" again is therefore as wrong as declaring one of our own fields
            // twice.
            if (tellicoBookFields.contains(field) || collection.declared.contains(field))
                fail(QStringLiteral("the field %1 is declared twice").arg(field));
            // Only the presence of these attributes is checked here; the title's text is compared
            // later, by the test that asks for it.
            for (const char* attribute : {"title", "type", "flags", "format", "category"}) {
                if (!xml.attributes().hasAttribute(QLatin1String(attribute)))
                    fail(QStringLiteral("the field %1 lacks its %2").arg(field, QLatin1String(attribute)));
            }
            collection.declared.insert(field, xml.attributes().value(QStringLiteral("title")).toString());
        } else if (name == u"image") {
            const QString id = xml.attributes().value(QStringLiteral("id")).toString();
            // Catches an image that is listed but was not packed. The opposite case, a packed
            // image that is not listed, shows when the cover test compares images with imageFiles.
            if (!collection.imageFiles.contains(id))
                fail(QStringLiteral("the image %1 is not in the zip").arg(id));
            collection.images << id;
        } else if (name == u"entry") {
            Entry entry;
            // readNextStartElement() walks the entry's direct children and returns false at its
            // closing tag, so the outer loop carries on just after this entry.
            while (xml.readNextStartElement()) {
                const QString element = xml.name().toString();
                const QString one = element.chopped(1);
                // The final "s" alone does not make a container. "authors" gives "author", which
                // is in the list, but "series" gives "serie" and "pages" gives "page", which are
                // not, so those are read as plain fields.
                if (element.endsWith(u's') && severalValues.contains(one)) {
                    while (xml.readNextStartElement()) {
                        if (xml.name() != one)
                            fail(QStringLiteral("<%1> inside <%2>").arg(xml.name(), element));
                        // operator[] creates the list at the first value and later ones are
                        // appended, so the authors keep the order they have in the file.
                        entry.values[one] << xml.readElementText();
                    }
                } else {
                    if (!known(element))
                        fail(QStringLiteral("<%1> is neither Tellico's nor declared").arg(element));
                    // An element nested in a plain field makes the reader raise an error, which
                    // ends the outer loop and reaches the hasError() check.
                    entry.values[element] << xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                }
            }
            collection.entries << entry;
        }
    }
    // Adds the parser's own message, unless an earlier check has already filled error.
    if (xml.hasError())
        fail(xml.errorString());
    // Can only be judged once parsing is over, since a missing DOCTYPE produces no token to react
    // to.
    if (!sawDoctype)
        fail(QStringLiteral("no Tellico DOCTYPE"));
    return collection;
}

// A book with every kind of field filled, and a field of the collector's own.
int addFullBook(const TempCatalogue& catalogue)
{
    const auto connection = catalogue.connect();
    // The update below puts this field's text in BookOwn1, and the test expects it in the file
    // under the title given here, "Binder".
    OwnFields::add(*connection, QStringLiteral("Binder"), BookFields::Kind::Text);
    const int publisher =
        catalogue.addPublisher(QStringLiteral("Editorial Sudamericana"), QStringLiteral("Buenos Aires"));
    // 45.5 is the price and 1967 the year published; the rows below expect them as "45.50" and
    // "1967".
    const int book = catalogue.addBook(QStringLiteral("Cien años de soledad"), 45.5, 1967);
    // The values differ from one another wherever they are texts or amounts, so one landing in the
    // wrong field shows. Bibliography and maps are left unset on purpose of the rows that expect
    // them to be missing from the entry.
    catalogue.exec(
        QStringLiteral(
            "update tblBook set BookPublisherId = ?, BookCover = 'Paperback', BookCondition = 'Fine',"
            " BookSellPrice = 120, BookWhenPurchased = 1998, BookPagesText = 471, BookPagesInto = 'xii',"
            " Book1stEd = 1, BookNotes = 'First edition, first printing', BookISBN = '9780060883287',"
            " BookSeries = 'Biblioteca', BookSeriesNumber = 3, BookEdition = '1st', BookLocation = 'Shelf 4',"
            " BookSigned = 1, BookAcquiredFrom = 'Oxfam', BookOwn1 = 'Zaehnsdorf' where BookID = ?"),
        {publisher, book});
    const int author = catalogue.addAuthor(QStringLiteral("Gabriel"), QStringLiteral("García Márquez"));
    catalogue.exec(QStringLiteral("insert into tblBookAuthor (BookID, AuthorID) values (?, ?)"),
                   {book, author});
    // Linked through tblBookAuthor just like the author, with no role given, so the file is
    // expected to carry this name as a second author.
    const int translator = catalogue.addAuthor(QStringLiteral("Gregory"), QStringLiteral("Rabassa"));
    catalogue.exec(QStringLiteral("insert into tblBookAuthor (BookID, AuthorID) values (?, ?)"),
                   {book, translator});
    // Added out of alphabetical order; the test sorts the genres it reads before comparing them.
    for (const char* topic : {"Magic realism", "Colombia"})
        catalogue.exec(QStringLiteral("insert into tblBookTopic (BookID, TopicID) values (?, ?)"),
                       {book, catalogue.addTopic(QLatin1String(topic))});
    // A spine first, then the front cover: the cover is the one Tellico gets.
    QImage image(40, 60, QImage::Format_RGB32);
    for (const auto& [kind, colour] : {std::pair{BookPictures::Kind::Spine, Qt::blue},
                                       std::pair{BookPictures::Kind::FrontCover, Qt::red}}) {
        // Different colours give the two pictures different bytes, so the cover test can tell
        // which of them was exported.
        image.fill(colour);
        QString reason;
        const std::optional<BookPictures::Prepared> picture = BookPictures::prepareImage(image, &reason);
        // A picture that cannot be prepared only warns here; the cover test then stops at its
        // count of two pictures.
        if (!picture)
            qWarning() << reason;
        else
            BookPictures::add(*connection, book, *picture, kind);
    }
    return book;
}

} // namespace

// Qt Test runs the private slots as tests, initTestCase once before the others. A slot ending in
// _data supplies the rows for the slot of the same name, which runs once for each row. The tests
// that need a catalogue make their own, so none depends on what another left behind.
class TestTellicoFile final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }
    void carriesEveryFieldToItsPlace_data();
    void carriesEveryFieldToItsPlace();
    void anyTextStaysWellFormed_data();
    void anyTextStaysWellFormed();
    void carriesTheFrontCover();
    void commandLineWritesIt();
};

// An empty title means the file must not declare the field, because Tellico has it already. An
// empty list of values means the entry must have no element for it.
void TestTellicoFile::carriesEveryFieldToItsPlace_data()
{
    QTest::addColumn<QString>("field"); // the name in the file
    QTest::addColumn<QString>("title"); // its title, for a field the file declares
    QTest::addColumn<QStringList>("values");
    QTest::newRow("title") << "title"
                           << "" << QStringList{"Cien años de soledad"};
    // The names are stored as forename and surname apart and must come out joined, in the order
    // the authors were linked.
    QTest::newRow("authors, forenames first")
        << "author"
        << "" << QStringList{"Gabriel García Márquez", "Gregory Rabassa"};
    QTest::newRow("topics as genres") << "genre"
                                      << "" << QStringList{"Colombia", "Magic realism"};
    QTest::newRow("publisher") << "publisher"
                               << "" << QStringList{"Editorial Sudamericana"};
    QTest::newRow("publisher's place") << "tomekeep-publisherplace"
                                       << "Publisher Place" << QStringList{"Buenos Aires"};
    QTest::newRow("cover as binding") << "binding"
                                      << "" << QStringList{"Paperback"};
    // 45.5 is written with two decimals and no currency sign.
    QTest::newRow("price, a plain number") << "pur_price"
                                           << "" << QStringList{"45.50"};
    QTest::newRow("year published") << "pub_year"
                                    << "" << QStringList{"1967"};
    QTest::newRow("year bought") << "pur_date"
                                 << "" << QStringList{"1998"};
    QTest::newRow("pages") << "pages"
                           << "" << QStringList{"471"};
    QTest::newRow("notes as comments") << "comments"
                                       << "" << QStringList{"First edition, first printing"};
    QTest::newRow("isbn") << "isbn"
                          << "" << QStringList{"9780060883287"};
    QTest::newRow("series") << "series"
                            << "" << QStringList{"Biblioteca"};
    QTest::newRow("number in series") << "series_num"
                                      << "" << QStringList{"3"};
    QTest::newRow("edition") << "edition"
                             << "" << QStringList{"1st"};
    QTest::newRow("signed, a yes") << "signed"
                                   << "" << QStringList{"true"};
    // Tellico's book fields have no location, so the file has to declare one, title included.
    QTest::newRow("location, declared") << "location"
                                        << "Location" << QStringList{"Shelf 4"};
    // Tellico has a "condition" of its own, yet ours goes into a separate declared field, under a
    // prefixed name that cannot clash with it.
    QTest::newRow("condition, ours") << "tomekeep-condition"
                                     << "Condition" << QStringList{"Fine"};
    QTest::newRow("sell price") << "tomekeep-sellprice"
                                << "Sell Price" << QStringList{"120.00"};
    QTest::newRow("introduction pages") << "tomekeep-pagesinto"
                                        << "Introduction Pages" << QStringList{"xii"};
    QTest::newRow("first edition") << "tomekeep-1sted"
                                   << "First Edition" << QStringList{"true"};
    // The declaration must be there even though the entry has no value: the title is still
    // compared, while the list of values must be empty.
    QTest::newRow("a no is left out") << "tomekeep-bibliography"
                                      << "Bibliography" << QStringList{};
    QTest::newRow("a 0 is left out") << "tomekeep-maps"
                                     << "Maps" << QStringList{};
    QTest::newRow("acquired from") << "tomekeep-acquiredfrom"
                                   << "Acquired From" << QStringList{"Oxfam"};
    // The name in the file comes from the field's slot, own1, while the title is what the
    // collector called it.
    QTest::newRow("the collector's own field") << "tomekeep-own1"
                                               << "Binder" << QStringList{"Zaehnsdorf"};
}

void TestTellicoFile::carriesEveryFieldToItsPlace()
{
    QFETCH(QString, field);
    QFETCH(QString, title);
    QFETCH(QStringList, values);
    TempCatalogue catalogue;
    addFullBook(catalogue);
    const QString path = QDir(catalogue.folder()).filePath(QStringLiteral("books.tc"));
    QString error;
    QVERIFY2(TellicoFile::write(*catalogue.connect(), path, &error), qPrintable(error));
    const Collection collection = readTellicoFile(path);
    QVERIFY2(collection.error.isEmpty(), qPrintable(collection.error));
    QCOMPARE(collection.type, QStringLiteral("2"));
    QCOMPARE(collection.entries.size(), 1);
    // Works in both directions: a declared field must have the right title, and one of Tellico's
    // own, with an empty title, must not turn up among the declarations.
    QCOMPARE(collection.declared.value(field), title);
    QStringList written = collection.entries[0].values.value(field);
    // Topics have no order to keep, so they are sorted to match the row. Authors are compared as
    // written, because their order matters.
    if (field == u"genre")
        written.sort();
    QCOMPARE(written, values);
}

// The book's front cover goes into the zip as Tellico keeps images: named in the entry, listed
// in the collection, its bytes those of the original.
void TestTellicoFile::carriesTheFrontCover()
{
    TempCatalogue catalogue;
    const int book = addFullBook(catalogue);
    const auto connection = catalogue.connect();
    const std::vector<BookPictures::Picture> pictures = BookPictures::ofBook(*connection, book);
    // Must come before pictures[1] is read: a failed QCOMPARE returns from the test, so the index
    // is never out of range.
    QCOMPARE(pictures.size(), size_t(2));
    const BookPictures::Picture& cover = pictures[1];
    QCOMPARE(cover.kind, BookPictures::Kind::FrontCover);
    const QString path = QDir(catalogue.folder()).filePath(QStringLiteral("books.tc"));
    QString error;
    QVERIFY2(TellicoFile::write(*connection, path, &error), qPrintable(error));
    const Collection collection = readTellicoFile(path);
    QVERIFY2(collection.error.isEmpty(), qPrintable(collection.error));
    // The id joins the book's and the picture's ids, so book 1 with picture 2 gives
    // "tomekeep-book1-2.png".
    const QString id = QStringLiteral("tomekeep-book%1-%2.png").arg(book).arg(cover.id);
    QCOMPARE(collection.entries.value(0).values.value(QStringLiteral("cover")), QStringList{id});
    QCOMPARE(collection.images, QStringList{id});
    // Comparing the whole list of keys also proves that the spine was not packed.
    QCOMPARE(collection.imageFiles.keys(), QStringList{id});
    QVERIFY(collection.imageFiles.value(id) == BookPictures::original(*connection, cover.id));
}

void TestTellicoFile::anyTextStaysWellFormed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("read"); // what Tellico reads back
    QTest::newRow("markup") << "<b>Tom & Jerry</b> \"quoted\" 'single' ]]>"
                            << "<b>Tom & Jerry</b> \"quoted\" 'single' ]]>";
    QTest::newRow("lines and tabs") << "one\n\ttwo\nthree"
                                    << "one\n\ttwo\nthree";
    // The book emoji lies above U+FFFF, so a QString holds it as two surrogates, D83D and DCDA.
    // Code that replaces bad characters one unit at a time must let such a pair through.
    QTest::newRow("beyond the basic plane") << "Notes 📚 日本語"
                                            << "Notes 📚 日本語";
    // Below U+0020, XML 1.0 allows just tab, line feed and carriage return; the others come out as
    // U+FFFD, one for one. The literals are split because b and c are hex digits and would
    // otherwise be read as part of the escape before them.
    QTest::newRow("control characters XML has no place for") << QStringLiteral("a\x01"
                                                                               "b\x1F"
                                                                               "c")
                                                             << QStringLiteral("a\uFFFD"
                                                                               "b\uFFFD"
                                                                               "c");
}

void TestTellicoFile::anyTextStaysWellFormed()
{
    QFETCH(QString, text);
    QFETCH(QString, read);
    TempCatalogue catalogue;
    const int book = catalogue.addBook(text);
    // The same text goes into the notes, so both a short field and a long one are tested.
    catalogue.exec(QStringLiteral("update tblBook set BookNotes = ? where BookID = ?"), {text, book});
    const QString path = QDir(catalogue.folder()).filePath(QStringLiteral("books.tc"));
    QString error;
    QVERIFY2(TellicoFile::write(*catalogue.connect(), path, &error), qPrintable(error));
    const Collection collection = readTellicoFile(path);
    QVERIFY2(collection.error.isEmpty(), qPrintable(collection.error));
    QCOMPARE(collection.entries.size(), 1);
    QCOMPARE(collection.entries[0].values.value(QStringLiteral("title")), QStringList{read});
    QCOMPARE(collection.entries[0].values.value(QStringLiteral("comments")), QStringList{read});
}

// --export-csv tellico writes the same file; a target that cannot be written is a failure and
// leaves nothing.
void TestTellicoFile::commandLineWritesIt()
{
    TempCatalogue catalogue(TempCatalogue::Demo);
    const QString path = QDir(catalogue.folder()).filePath(QStringLiteral("books.tc"));
    QString messages;
    QTextStream errors(&messages);
    // The arguments are the format, the catalogue and the target file; the result is the exit
    // code, 0 for success.
    QCOMPARE(CsvExchange::exportCsv({QStringLiteral("tellico"), catalogue.path(), path}, errors), 0);
    const Collection collection = readTellicoFile(path);
    QVERIFY2(collection.error.isEmpty(), qPrintable(collection.error));
    QCOMPARE(collection.entries.size(),
             catalogue.scalar(QStringLiteral("select count(*) from tblBook")).toInt());
    // Without this, an empty demo catalogue would pass the comparison above as 0 against 0.
    QVERIFY(!collection.entries.isEmpty());

    // The folder "missing" does not exist, so the file cannot be created in it. The last check
    // makes sure that the failed export did not create the folder either.
    const QString nowhere = QDir(catalogue.folder()).filePath(QStringLiteral("missing/books.tc"));
    QCOMPARE(CsvExchange::exportCsv({QStringLiteral("tellico"), catalogue.path(), nowhere}, errors), 1);
    QVERIFY2(messages.contains(QStringLiteral("cannot write")), qPrintable(messages));
    QVERIFY(!QFileInfo::exists(QDir(catalogue.folder()).filePath(QStringLiteral("missing"))));
}

// A QCoreApplication is enough here, since QImage needs no window system. The .moc include below
// is needed because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestTellicoFile)
#include "tst_tellicofile.moc"
