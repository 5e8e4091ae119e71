/*
 * Qt Test cases that follow a book lookup from raw catalogue text to rows in the database. The
 * lowest tests call the MARC reader, the text helpers, the query builders, the barcode reader and
 * the name splitter directly. Above them, BookLookup puts questions to a LocalHttpServer and the
 * tests wait for its answered signal. One test starts the whole program as a child process with
 * its own settings, and the last applies a proposal to a temporary catalogue. Each test builds its
 * own server, lookup or catalogue, so tests share little beyond what initTestCase() sets up.
 */
#include "LocalHttpServer.h"
#include "LookupTestSupport.h"
#include "TestSupport.h"
#include "catalogue/AuthorName.h"
#include "lookup/Barcode.h"
#include "lookup/BookLookup.h"
#include "lookup/LookupMatch.h"
#include "lookup/LookupSource.h"
#include "lookup/MarcXml.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

// Books looked up in public library catalogues, with a local server standing in for each of
// them: their answers in each service's real format are read into the catalogue's fields, each
// way of failing has its own sentence, and barcodes are read from pictures.
using LookupTestSupport::answer;
using LookupTestSupport::cameraFrame;

// Qt Test finds the private slots through the meta-object. A slot whose name ends in _data fills a
// table, and the slot of the same name without that ending then runs once for each row, so the two
// names have to stay paired.
class TestLookup final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void marcRecordsBecomeFacts_data();
    void marcRecordsBecomeFacts();
    void catalogueTextsAreRead_data();
    void catalogueTextsAreRead();
    void typedTextCannotChangeAQuery_data();
    void typedTextCannotChangeAQuery();
    void eachSourcesAnswerIsRead_data();
    void eachSourcesAnswerIsRead();
    void failuresHaveTheirOwnSentence_data();
    void failuresHaveTheirOwnSentence();
    void aSourceIsAskedOneQuestionAtATime();
    void answersAreKeptAndRequestsNameTheProgram();
    void barcodesAreReadFromPictures_data();
    void barcodesAreReadFromPictures();
    void lookUpCommand_data();
    void lookUpCommand();
    void namesAreSplitAsTheCatalogueKeepsThem_data();
    void namesAreSplitAsTheCatalogueKeepsThem();
    void answersAreMatchedToTheCatalogue();
};

namespace {

// Works from the name of the stored answer, so a name without the .xml ending is served as JSON.
QByteArray contentTypeOf(const QString& name)
{
    return name.endsWith(QLatin1String(".xml")) ? QByteArray("application/xml")
                                                : QByteArray("application/json");
}

// The base address each source is asked at below the local server.
QString basePathOf(const QString& key)
{
    // "GoogleBooks" becomes "/googlebooks". Both the server's routes and the base address given to
    // the lookup are derived from this, which keeps them in step.
    return u'/' + key.toLower();
}

// Where a source's questions arrive below its base.
QString askedPathOf(const QString& key, bool byTitle = false)
{
    // This source has two endpoints, so an ISBN question arrives at "/openlibrary/api/books" and a
    // title question at "/openlibrary/search.json". For the other keys byTitle makes no
    // difference.
    if (key == u"OpenLibrary")
        return basePathOf(key) + (byTitle ? QStringLiteral("/search.json") : QStringLiteral("/api/books"));
    if (key == u"GoogleBooks")
        return basePathOf(key) + QStringLiteral("/volumes");
    // The remaining sources are asked at the base address itself, so the question is carried by
    // the query string alone.
    return basePathOf(key);
}

// The returned base address includes the port of this particular server, so the server has to stay
// alive for as long as questions are asked.
ChosenSource chosen(const LocalHttpServer& server, const QString& key)
{
    return {LookupSources::named(key), server.url(basePathOf(key))};
}

// Asks one source and waits for its answer.
LookupAnswer askIsbn(BookLookup& lookup, const QString& isbn)
{
    // The spy is connected before the question is put, so no answer can slip past it.
    // QSignalSpy::wait() counts only signals emitted while it runs, so this helper depends on
    // answers coming from the event loop, even when the lookup already holds the answer.
    QSignalSpy answers(&lookup, &BookLookup::answered);
    lookup.lookUpIsbn(isbn);
    // After ten seconds without a signal the caller gets a default-constructed answer, and its own
    // checks then decide the test.
    if (!answers.wait(10000))
        return {};
    // The answer is the second argument of the signal. The spy keeps arguments as QVariants, hence
    // the conversion.
    return answers.first().at(1).value<LookupAnswer>();
}

} // namespace

// Allows a LookupAnswer to be stored in a QVariant, which is how the signal spies hand it back.
Q_DECLARE_METATYPE(LookupAnswer)

void TestLookup::initTestCase()
{
    TestSupport::initEnvironment();
    // Qt Test calls this slot before the others, so the type is registered by name before any spy
    // has to record it.
    qRegisterMetaType<LookupAnswer>();
}

// An empty facts list means that no book may come out. An empty problem means that none may be
// reported, and any other text is the beginning of the expected problem. Authors and subjects are
// joined with '|', and a number that was not found is written as an empty text.
void TestLookup::marcRecordsBecomeFacts_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("facts"); // title, authors, publisher, place, year, pages,
                                            // illustrations, subjects, edition, series, isbn
    QTest::addColumn<QString>("problem");

    QTest::newRow("Library of Congress SRU") << answer(QStringLiteral("loc-sru.xml"))
                                             << QStringList{"The hobbit, or, There and back again",
                                                            "Tolkien, J. R. R.|Anderson, Douglas A.",
                                                            "Allen & Unwin",
                                                            "London",
                                                            "1978",
                                                            "285",
                                                            "ill., maps",
                                                            "Middle Earth (Imaginary place)|Fantasy fiction",
                                                            "4th ed.",
                                                            "Unwin paperbacks",
                                                            "0261102214"}
                                             << QString();
    // "dtv; 11821" is put together by the test from the series "dtv" and the series number 11821,
    // which are separate fields of the book.
    QTest::newRow("Deutsche Nationalbibliothek SRU, 264 publication only")
        << answer(QStringLiteral("dnb-sru.xml"))
        << QStringList{"Die Blechtrommel: Roman",
                       "Grass, Günter",
                       "Dt. Taschenbuch-Verl.",
                       "München",
                       "1993",
                       "730",
                       "",
                       "Danzig -- Geschichte",
                       "Ungekürzte Ausg., 12. Aufl.",
                       "dtv; 11821",
                       "9783423118217"}
        << QString();
    // The first record has an author but no field 245, so one book remains. In the second, the
    // title loses its slash and its pair of brackets, "[S.l. :" loses the colon but keeps its
    // unpaired bracket, "[1850?]" gives 1850, and "1 map ;" gives the number 1.
    QTest::newRow("a collection: the record without a title is left out")
        << QByteArray(
               "<collection xmlns=\"http://www.loc.gov/MARC21/slim\">"
               "<record><datafield tag=\"100\"><subfield code=\"a\">Nobody,</subfield></datafield></record>"
               "<record><datafield tag=\"245\"><subfield code=\"a\">[Untitled map] /</subfield></datafield>"
               "<datafield tag=\"260\"><subfield code=\"a\">[S.l. :</subfield><subfield "
               "code=\"c\">[1850?]</subfield>"
               "</datafield><datafield tag=\"300\"><subfield code=\"a\">1 map "
               ";</subfield></datafield></record>"
               "</collection>")
        << QStringList{"Untitled map", "", "", "[S.l.", "1850", "1", "", "", "", "", ""} << QString();
    // The server's own message becomes the problem. This differs from the next row, where an
    // answer without records yields neither a book nor a problem.
    QTest::newRow("a diagnostic") << answer(QStringLiteral("loc-diagnostic.xml")) << QStringList()
                                  << QStringLiteral("Unsupported index: bath.isbnx");
    QTest::newRow("no records") << answer(QStringLiteral("loc-unknown.xml")) << QStringList() << QString();
    // The document ends inside an open field. The reader has to report that and return no
    // half-read book.
    QTest::newRow("cut short")
        << QByteArray("<record xmlns=\"http://www.loc.gov/MARC21/slim\"><datafield tag=\"245\">")
        << QStringList() << QStringLiteral("not a readable XML document");
}

// Compares one book field by field with the row, after turning its fields into texts in the order
// of the facts column.
void TestLookup::marcRecordsBecomeFacts()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, facts);
    QFETCH(QString, problem);
    const FoundBooks found = MarcXml::read(xml);
    // Every text starts with an empty one, so the prefix test alone would let an unexpected
    // problem through. Requiring both to be empty or both to be filled closes that gap, while the
    // prefix leaves room for details the parser adds.
    QVERIFY2(found.problem.startsWith(problem) && found.problem.isEmpty() == problem.isEmpty(),
             qPrintable(found.problem));
    QCOMPARE(found.books.size(), facts.isEmpty() ? 0 : 1);
    // Leaves before first() is called, which must not happen on an empty list.
    if (facts.isEmpty())
        return;
    const BookFacts& book = found.books.first();
    // Zero stands for "not known" in year and pages, so it becomes the empty text used in the
    // table.
    const auto number = [](int value) { return value == 0 ? QString() : QString::number(value); };
    // Gathering everything into one list lets a single comparison cover the whole book and name
    // the first position that differs.
    const QStringList read{book.title,
                           book.authors.join(u'|'),
                           book.publisher,
                           book.place,
                           number(book.year),
                           number(book.pages),
                           book.illustrations,
                           book.subjects.join(u'|'),
                           book.edition,
                           book.seriesNumber > 0 ? book.series + "; " + QString::number(book.seriesNumber)
                                                 : book.series,
                           book.isbn};
    QCOMPARE(read, facts);
}

// The kind column selects the function under test: "year", "pages", or "field" for removing
// closing punctuation. Numbers are expected as text so that the three can share a column, with "0"
// for no number found.
void TestLookup::catalogueTextsAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("year after c") << "year"
                                  << "c1954."
                                  << "1954";
    QTest::newRow("year in brackets") << "year"
                                      << "[2001?]"
                                      << "2001";
    QTest::newRow("year of an ISO date") << "year"
                                         << "2005-03-01"
                                         << "2005";
    QTest::newRow("year of a spelled date") << "year"
                                            << "March 1999"
                                            << "1999";
    QTest::newRow("no year") << "year"
                             << "n.d."
                             << "0";
    // Four digits count as a year only when they stand alone, so neither 1234 nor 3456 may be
    // taken from this text.
    QTest::newRow("year is not part of a longer number") << "year"
                                                         << "123456"
                                                         << "0";
    // The roman "xii" is passed over rather than added: the result is 345, not 357.
    QTest::newRow("pages after roman front matter") << "pages"
                                                    << "xii, 345 p. :"
                                                    << "345";
    QTest::newRow("pages in words") << "pages"
                                    << "1136 pages"
                                    << "1136";
    QTest::newRow("German Seiten") << "pages"
                                   << "730 S."
                                   << "730";
    // Two counts are followed by "p." here. The first is kept, and the 8 plates neither replace it
    // nor raise it to 353.
    QTest::newRow("plates are not pages") << "pages"
                                          << "xii, 345 p., [8] p. of plates"
                                          << "345";
    QTest::newRow("a bare number") << "pages"
                                   << "310"
                                   << "310";
    // Without a word for pages the number in the text is still taken, as in the bare "310" above,
    // so this text gives 1.
    QTest::newRow("no pages") << "pages"
                              << "1 online resource"
                              << "1";
    QTest::newRow("place before publisher") << "field"
                                            << "London :"
                                            << "London";
    QTest::newRow("supplied place") << "field"
                                    << "[New York]"
                                    << "New York";
    // Only the comma goes. The stop after the single letter "R" belongs to the initial, whereas
    // the stop after the whole word "fiction" in the next row is closing punctuation and is
    // removed.
    QTest::newRow("author's initials keep their stop") << "field"
                                                       << "Tolkien, J. R. R.,"
                                                       << "Tolkien, J. R. R.";
    QTest::newRow("closing stop of a word") << "field"
                                            << "Fantasy fiction."
                                            << "Fantasy fiction";
    QTest::newRow("title before responsibility") << "field"
                                                 << "The hobbit /"
                                                 << "The hobbit";
}

// Any kind other than "year" and "pages" ends in the last branch, so a misspelt kind in the table
// would be tested as a field.
void TestLookup::catalogueTextsAreRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    if (kind == u"year")
        QCOMPARE(QString::number(BookFactsText::yearIn(text)), expected);
    else if (kind == u"pages")
        QCOMPARE(QString::number(BookFactsText::pagesIn(text)), expected);
    else
        QCOMPARE(BookFactsText::withoutTrailingPunctuation(text), expected);
}

// The same title and author are put to every source, and each row states how that source's own
// query language has to quote them. The titleQuestion column has the form name=value, because the
// item that carries a title may differ from the one that carries an ISBN.
void TestLookup::typedTextCannotChangeAQuery_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("item");          // the query item that carries the question
    QTest::addColumn<QString>("isbnQuestion");  // its decoded value for ISBN 0-261-10221-4
    QTest::addColumn<QString>("titleQuestion"); // for a title and an author full of delimiters

    // The title has a query item to itself, so it appears as typed, quotes included, and needs no
    // quoting beyond the URL's own encoding.
    QTest::newRow("Open Library") << "OpenLibrary"
                                  << "bibkeys"
                                  << "ISBN:9780261102217"
                                  << "title=C++ & \"Co\" = 100%";
    // Asks for both forms of the ISBN. 0261102214 becomes 978026110221 plus a new check digit: the
    // digits weighted 1 and 3 in turn add up to 73, and 7 more reach 80. In the title a quote gets
    // a backslash before it, and the author's final backslash is doubled, since a single one would
    // escape the closing quote.
    QTest::newRow("Library of Congress")
        << "LibraryOfCongress"
        << "query"
        << "bath.isbn=9780261102217 or bath.isbn=0261102214"
        << "query=bath.title=\"C++ & \\\"Co\\\" = 100%\" and bath.author=\"O'Brien\\\\\"";
    // Here the quotes inside the title are left out instead of escaped, so "Co" turns into a plain
    // Co, and the author's backslash is passed on undoubled.
    QTest::newRow("Google Books") << "GoogleBooks"
                                  << "q"
                                  << "isbn:9780261102217"
                                  << "q=intitle:\"C++ & Co = 100%\" inauthor:\"O'Brien\\\"";
    QTest::newRow("Deutsche Nationalbibliothek")
        << "DNB"
        << "query"
        << "isbn=9780261102217"
        << "query=tit=\"C++ & \\\"Co\\\" = 100%\" and per=\"O'Brien\\\\\"";
}

// Builds the addresses without sending anything, then takes them apart again with QUrlQuery, much
// as a receiving server would.
void TestLookup::typedTextCannotChangeAQuery()
{
    QFETCH(QString, key);
    QFETCH(QString, item);
    QFETCH(QString, isbnQuestion);
    QFETCH(QString, titleQuestion);
    const LookupSource* source = LookupSources::named(key);
    QVERIFY(source);
    // The base has a path of its own, so the next check shows that a source extends the configured
    // address and does not replace its path.
    const QUrl base(QStringLiteral("https://mirror.example/base/"));
    const QUrl byIsbn = source->isbnQuery(base, QStringLiteral("0-261-10221-4"));
    QVERIFY(byIsbn.path().startsWith(QLatin1String("/base")));
    // QUrlQuery splits at '&' and '=' before it decodes. An unencoded '&' in a typed title would
    // therefore cut the value short, and the comparison would fail.
    QCOMPARE(QUrlQuery(byIsbn).queryItemValue(item, QUrl::FullyDecoded), isbnQuestion);

    const QUrl byTitle =
        source->titleQuery(base, QStringLiteral("C++ & \"Co\" = 100%"), QStringLiteral("O'Brien\\"));
    // Splits at the first '=' only. For query=bath.title="C++ ..." the name is "query", and
    // everything after that sign, including later '=' characters, is the expected value.
    const QString name = titleQuestion.section(u'=', 0, 0);
    QCOMPARE(QUrlQuery(byTitle).queryItemValue(name, QUrl::FullyDecoded), titleQuestion.section(u'=', 1));
}

// Each row names a stored answer and the six facts expected from its first book. Open Library
// appears twice because its ISBN and title answers come from different endpoints in different
// files.
void TestLookup::eachSourcesAnswerIsRead_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("answerFile");
    QTest::addColumn<bool>("byTitle");
    QTest::addColumn<QStringList>("facts"); // title, first author, publisher, year, pages, first subject

    QTest::newRow("Open Library by ISBN")
        << "OpenLibrary"
        << "openlibrary-isbn.json" << false << QStringList{"The Hobbit: or There and Back Again",
                                                           "J.R.R. Tolkien",
                                                           "HarperCollins",
                                                           "1999",
                                                           "310",
                                                           "Fantasy fiction"};
    QTest::newRow("Open Library by title")
        << "OpenLibrary"
        << "openlibrary-search.json" << true
        << QStringList{"The Hobbit", "J.R.R. Tolkien", "Allen & Unwin", "1937", "310", "Fantasy fiction"};
    QTest::newRow("Google Books") << "GoogleBooks"
                                  << "google-isbn.json" << false
                                  << QStringList{"The Hobbit", "J.R.R. Tolkien", "HarperCollins UK", "2012",
                                                 "310",        "Fiction"};
    QTest::newRow("Library of Congress")
        << "LibraryOfCongress"
        << "loc-sru.xml" << false
        << QStringList{
               "The hobbit, or, There and back again", "Tolkien, J. R. R.", "Allen & Unwin", "1978", "285",
               "Middle Earth (Imaginary place)"};
    QTest::newRow("Deutsche Nationalbibliothek")
        << "DNB"
        << "dnb-sru.xml" << false
        << QStringList{"Die Blechtrommel: Roman", "Grass, Günter", "Dt. Taschenbuch-Verl.", "1993", "730",
                       "Danzig -- Geschichte"};
}

// Takes an answer along the whole way: question, HTTP request, reading in the source's format, and
// the answered signal.
void TestLookup::eachSourcesAnswerIsRead()
{
    QFETCH(QString, key);
    QFETCH(QString, answerFile);
    QFETCH(bool, byTitle);
    QFETCH(QStringList, facts);
    LocalHttpServer server;
    // The route exists only at the path that belongs to this kind of question, so asking at the
    // wrong endpoint does not get the stored answer.
    server.addRoute({askedPathOf(key, byTitle), {}, 200, contentTypeOf(answerFile), answer(answerFile), 0});
    BookLookup lookup({chosen(server, key)});
    QSignalSpy answers(&lookup, &BookLookup::answered);
    if (byTitle)
        lookup.lookUpTitle(QStringLiteral("The Hobbit"), QStringLiteral("Tolkien"));
    else
        lookup.lookUpIsbn(QStringLiteral("978-0-261-10221-7"));
    QVERIFY(answers.wait(10000));
    const LookupAnswer found = answers.first().at(1).value<LookupAnswer>();
    // A failed comparison returns from the test, so first() below is not reached for an answer
    // without books.
    QCOMPARE(found.outcome, LookupAnswer::Found);
    const BookFacts& book = found.books.first();
    QCOMPARE(book.source, LookupSources::named(key)->name());
    // The extra parentheses are needed because the preprocessor would otherwise split the braced
    // list at its commas into several macro arguments. value(0) gives an empty text when there is
    // no author or subject, where first() would need one to exist.
    QCOMPARE((QStringList{book.title, book.authors.value(0), book.publisher, QString::number(book.year),
                          QString::number(book.pages), book.subjects.value(0)}),
             facts);
    // Covers are checked for these two sources only, and their address has to be https although
    // the answer itself came from the local server.
    if (key == u"OpenLibrary" || key == u"GoogleBooks")
        QVERIFY2(book.cover.scheme() == u"https", qPrintable(book.cover.toString()));
}

// A service that replies properly but has no such book gives NotFound, while an answer that is
// refused, unreadable, late or missing gives Failed. The sentence column holds the beginning of
// the expected sentence.
void TestLookup::failuresHaveTheirOwnSentence_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("sentence");

    // The outcomes are kept as int so that the table column needs no metatype for the enumeration.
    const int notFound = LookupAnswer::NotFound;
    const int failed = LookupAnswer::Failed;
    // The sentence repeats the ISBN in the ten-digit form in which it was asked, even where the
    // request itself uses thirteen digits.
    const QString unknown = QStringLiteral("does not know the ISBN 0261102214.");
    QTest::newRow("Open Library, unknown ISBN") << "OpenLibrary" << 200 << answer("openlibrary-unknown.json")
                                                << 0 << true << notFound << "Open Library " + unknown;
    QTest::newRow("Google Books, unknown ISBN") << "GoogleBooks" << 200 << answer("google-unknown.json") << 0
                                                << true << notFound << "Google Books " + unknown;
    QTest::newRow("Library of Congress, unknown ISBN")
        << "LibraryOfCongress" << 200 << answer("loc-unknown.xml") << 0 << true << notFound
        << "Library of Congress " + unknown;
    QTest::newRow("Google Books, over its quota")
        << "GoogleBooks" << 429 << answer("google-error.json") << 0 << true << failed
        << "Google Books refused the request (HTTP 429, Too Many Requests).";
    // The status decides before the body is considered: a web page with status 503 is reported as
    // a refusal, while a web page with status 200 in the next row is reported as unreadable.
    QTest::newRow("service unavailable")
        << "DNB" << 503 << QByteArray("<html>down</html>") << 0 << true << failed
        << "Deutsche Nationalbibliothek refused the request (HTTP 503, Service "
           "Unavailable).";
    QTest::newRow("a web page instead of JSON")
        << "OpenLibrary" << 200 << QByteArray("<html><body>Maintenance</body></html>") << 0 << true << failed
        << "Open Library sent an answer that could not be read (not a JSON object).";
    QTest::newRow("a diagnostic instead of records")
        << "LibraryOfCongress" << 200 << answer("loc-diagnostic.xml") << 0 << true << failed
        << "Library of Congress sent an answer that could not be read (Unsupported index: bath.isbnx).";
    // The answer itself is good but comes after 3000 ms, well past the 400 ms limit set in the
    // test, which the sentence gives as 0.4 seconds.
    QTest::newRow("too slow") << "OpenLibrary" << 200 << answer("openlibrary-isbn.json") << 3000 << true
                              << failed << "Open Library did not answer within 0.4 seconds.";
    // The expected text stops before the reason, so the wording of the network error is left open.
    QTest::newRow("no network") << "GoogleBooks" << 200 << QByteArray() << 0 << false << failed
                                << "Google Books could not be reached";
}

void TestLookup::failuresHaveTheirOwnSentence()
{
    QFETCH(QString, key);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, delayMs);
    QFETCH(bool, reachable);
    QFETCH(int, outcome);
    QFETCH(QString, sentence);
    LocalHttpServer server;
    // Every body is labelled as JSON, including the XML ones. The Library of Congress rows still
    // expect their XML to be understood, so the format has to follow from the source and not from
    // this header.
    server.addRoute({askedPathOf(key), {}, status, "application/json", body, delayMs});
    ChosenSource source = chosen(server, key);
    if (!reachable) {
        // A port of the loopback address that nothing listens on: refused at once.
        QTcpServer closed;
        // Port 0 lets the system pick a free port. The number is copied into the base address
        // while the socket is still listening, because serverPort() gives 0 afterwards. The end of
        // the block then destroys the server and leaves the port closed.
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        source.base.setPort(closed.serverPort());
    }
    BookLookup lookup({source});
    // Has to lie well below the 3000 ms of the slow row, yet leave the undelayed rows enough time
    // to answer.
    lookup.setTimeout(std::chrono::milliseconds(400));
    const LookupAnswer found = askIsbn(lookup, QStringLiteral("0261102214"));
    QCOMPARE(int(found.outcome), outcome);
    QVERIFY2(found.sentence.startsWith(sentence), qPrintable(found.sentence));
}

// The 300 ms delay keeps the first question open while the second is put. What the answers contain
// does not matter here; both come from the same stored file.
void TestLookup::aSourceIsAskedOneQuestionAtATime()
{
    LocalHttpServer server;
    server.addRoute(
        {askedPathOf("OpenLibrary"), {}, 200, "application/json", answer("openlibrary-isbn.json"), 300});
    BookLookup lookup({chosen(server, "OpenLibrary")});
    QSignalSpy answers(&lookup, &BookLookup::answered);
    QList<int> requestsAtEachAnswer;
    // Records how many requests the server has seen at the moment of each answer. Had both
    // questions gone out together, the first entry would be 2 rather than 1.
    connect(&lookup, &BookLookup::answered, this,
            [&] { requestsAtEachAnswer << int(server.requests().size()); });
    lookup.lookUpIsbn(QStringLiteral("9780261102217"));
    lookup.lookUpIsbn(QStringLiteral("9780006479888"));
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 2, 10000);
    // The second question went out only once the first was answered.
    QCOMPARE(requestsAtEachAnswer, (QList<int>{1, 2}));
}

// Asks twice through one BookLookup, since the kept answers belong to the same run of questions.
void TestLookup::answersAreKeptAndRequestsNameTheProgram()
{
    LocalHttpServer server;
    server.addRoute({askedPathOf("GoogleBooks"), {}, 200, "application/json", answer("google-isbn.json"), 0});
    BookLookup lookup({chosen(server, "GoogleBooks")});
    QCOMPARE(askIsbn(lookup, QStringLiteral("0261102214")).outcome, LookupAnswer::Found);
    // The same book by its other form is the same question.
    QCOMPARE(askIsbn(lookup, QStringLiteral("978-0-261-10221-7")).outcome, LookupAnswer::Found);
    // Still one request after two answers: 0261102214 and 978-0-261-10221-7 lead to the same
    // thirteen digits, so the second was answered without asking the server.
    QCOMPARE(server.requests().size(), 1);
    QVERIFY2(server.userAgents().first().startsWith(QLatin1String("Tomekeep/")),
             qPrintable(server.userAgents().first()));
}

void TestLookup::barcodesAreReadFromPictures_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QString>("isbn");

    const QImage clean = Barcode::ean13Picture(QStringLiteral("9780261102217"), 400, 160);
    // The turned and blurred rows are made from this picture, so the table is abandoned here if it
    // could not be drawn.
    QVERIFY(!clean.isNull());
    QTest::newRow("as printed") << clean << "9780261102217";
    // The bars now run across the picture, so scanning along horizontal lines alone would not find
    // the code.
    QTest::newRow("turned a quarter") << clean.transformed(QTransform().rotate(90)) << "9780261102217";

    // Held at an angle in front of a camera: turned, sheared and set on a grey ground.
    QImage photo(900, 700, QImage::Format_RGB32);
    // The ground is darker than the white of the barcode picture, so the reader cannot count on
    // white all round it.
    photo.fill(QColor(150, 140, 130));
    {
        // QPainter applies the last transformation to the picture first: it is sheared, then
        // turned by 9 degrees, then moved to 250, 200. The inner block ends the painter before the
        // photo is put in the table.
        QPainter painter(&photo);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(250, 200);
        painter.rotate(9);
        painter.shear(0.08, 0.0);
        painter.drawImage(0, 0, Barcode::ean13Picture(QStringLiteral("9783423118217"), 420, 170));
    }
    QTest::newRow("photographed at an angle") << photo << "9783423118217";

    // Out of focus: shrunk and enlarged again, smoothly.
    const QImage blurred = clean.scaled(clean.size() * 0.6, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .scaled(clean.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // At 400 by 160 the picture passes through 240 by 96, which smears the edges of the narrow
    // bars into greys.
    QTest::newRow("blurred") << blurred << "9780261102217";

    // A well-formed EAN-13: its weighted digits add up to 89, and the final 1 makes 90. It begins
    // with neither 978 nor 979, so the result has to be empty, just as for a picture without any
    // barcode.
    QTest::newRow("a grocery barcode is no ISBN")
        << Barcode::ean13Picture(QStringLiteral("4006381333931"), 400, 160) << "";
    QImage blank(300, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QTest::newRow("no barcode") << blank << "";
}

void TestLookup::barcodesAreReadFromPictures()
{
    QFETCH(QImage, picture);
    QFETCH(QString, isbn);
    QCOMPARE(Barcode::isbnIn(picture), isbn);
}

// Exit code 0 means a book was found, 1 that no source knows it, and 2 that the argument could not
// be used. The out column lists lines that must appear among those printed; when it is empty,
// nothing may be printed. The err column is a piece of the error output.
void TestLookup::lookUpCommand_data()
{
    QTest::addColumn<QString>("argument"); // "@barcode" or "@blank": a picture of that
    QTest::addColumn<QString>("openLibraryAnswer");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QString>("err");

    const QStringList hobbit{
        "title: The Hobbit", "authors: J.R.R. Tolkien", "publisher: HarperCollins UK", "year: 2012",
        "pages: 310",        "subjects: Fiction",       "source: Google Books"};
    QTest::newRow("the second source knows it") << "0-261-10221-4"
                                                << "openlibrary-unknown.json" << 0 << hobbit << QString();
    // The local Google Books route knows this ISBN too, so the line "source: Open Library" shows
    // that the order of the sources decides.
    QTest::newRow("the first source that knows it answers")
        << "9780261102217"
        << "openlibrary-isbn.json" << 0
        << QStringList{"title: The Hobbit: or There and Back Again", "place: London", "source: Open Library"}
        << QString();
    QTest::newRow("from a photo of the barcode") << "@barcode"
                                                 << "openlibrary-unknown.json" << 0 << hobbit << QString();
    // With no book found, each source's sentence is printed as an error, in the order in which the
    // sources were asked.
    QTest::newRow("nobody knows it") << "9780006479888"
                                     << "openlibrary-unknown.json" << 1 << QStringList()
                                     << "tomekeep: Open Library does not know the ISBN 9780006479888.\n"
                                        "tomekeep: Google Books does not know the ISBN 9780006479888.\n";
    // The first nine digits, weighted 10 down to 2, add up to 95. The check digit 4 makes 99, a
    // multiple of 11, whereas 5 makes 100.
    QTest::newRow("a wrong check digit")
        << "0261102215"
        << "" << 2 << QStringList() << "tomekeep: The ISBN 0261102215 has a wrong check digit";
    QTest::newRow("a picture without a barcode")
        << "@blank"
        << "" << 2 << QStringList() << "tomekeep: No book barcode (an EAN-13 beginning 978 or 979)";
    // A path is never taken for an ISBN with a wrong number of digits.
    QTest::newRow("a picture that is not there")
        << "/nowhere/back.png"
        << "" << 2 << QStringList() << "tomekeep: /nowhere/back.png does not exist.";
    QTest::newRow("a folder") << "/"
                              << "" << 2 << QStringList()
                              << "tomekeep: / is a folder, not a picture of a barcode.";
}

// Runs the built program as a user would and judges it by its exit code and by what it prints.
void TestLookup::lookUpCommand()
{
    QFETCH(QString, argument);
    QFETCH(QString, openLibraryAnswer);
    QFETCH(int, exitCode);
    QFETCH(QStringList, out);
    QFETCH(QString, err);
    LocalHttpServer server;
    // The rows that must fail on their argument name no answer file, so Open Library has no route
    // for them.
    if (!openLibraryAnswer.isEmpty())
        server.addRoute(
            {askedPathOf("OpenLibrary"), {}, 200, "application/json", answer(openLibraryAnswer), 0});
    // This route is tied to the Hobbit's ISBN, the next one to no particular text. The Hobbit rows
    // expect the first answer, and 9780006479888 expects the second.
    server.addRoute({askedPathOf("GoogleBooks"), "9780261102217", 200, "application/json",
                     answer("google-isbn.json"), 0});
    server.addRoute(
        {askedPathOf("GoogleBooks"), {}, 200, "application/json", answer("google-unknown.json"), 0});

    // The program's settings, in a home of its own: the sources stand at the local server.
    QTemporaryDir home;
    QDir().mkpath(home.path() + QStringLiteral("/config/Tomekeep"));
    QFile settings(home.path() + QStringLiteral("/config/Tomekeep/Tomekeep.conf"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // The Sources line sets the order of asking, on which the expected output relies. The two
    // other entries replace the addresses of the public services with those of the local server.
    settings.write(
        QStringLiteral("[Lookup]\nSources=OpenLibrary,GoogleBooks\nOpenLibrary=%1\nGoogleBooks=%2\n")
            .arg(server.url(basePathOf("OpenLibrary")).toString(),
                 server.url(basePathOf("GoogleBooks")).toString())
            .toUtf8());
    // Closing writes out what is still buffered, so the program finds complete settings when it
    // starts.
    settings.close();

    // Arguments that begin with '@' are replaced by the path of a picture made here. The blank one
    // is saved without any drawing on it.
    if (argument.startsWith(u'@')) {
        QImage picture(500, 300, QImage::Format_RGB32);
        picture.fill(Qt::white);
        if (argument == u"@barcode") {
            QPainter painter(&picture);
            // A code of 400 by 160 placed at 40, 60 in a picture of 500 by 300 keeps a white
            // margin on all four sides, which a barcode needs at its ends.
            painter.drawImage(40, 60, Barcode::ean13Picture(QStringLiteral("9780261102217"), 400, 160));
        }
        argument = home.path() + QStringLiteral("/back.png");
        QVERIFY(picture.save(argument));
    }

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the program at the settings written above instead of those of the person running the
    // tests.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    // Without this variable there is no X display to connect to, so the command has to manage
    // without one.
    environment.remove(QStringLiteral("DISPLAY"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TOMEKEEP_PROGRAM), {QStringLiteral("--look-up"), argument});
    // Blocks without running this thread's event loop, so the local server has to be able to
    // answer without it.
    QVERIFY(program.waitForFinished(60000));
    // Checked first because the exit code means nothing after a crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    const QString printed = QString::fromUtf8(program.readAllStandardOutput());
    const QString complained = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(program.exitCode() == exitCode, qPrintable(complained));
    // Compares whole lines, so "pages: 310" would not be satisfied by a line that merely contains
    // it.
    for (const QString& line : out)
        QVERIFY2(printed.split(u'\n').contains(line), qPrintable(printed));
    if (out.isEmpty())
        QCOMPARE(printed, QString());
    // An empty err is contained in any text, so the rows that succeed make no demand on the error
    // output.
    QVERIFY2(complained.contains(err), qPrintable(complained));
}

// A comma settles the split at once. Without one the last word is the surname, together with any
// particles before it, as the rows with "van" and "de la" show.
void TestLookup::namesAreSplitAsTheCatalogueKeepsThem_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("forenames");

    QTest::newRow("surname first") << "Tolkien, J. R. R."
                                   << "Tolkien"
                                   << "J. R. R.";
    QTest::newRow("forenames first") << "J.R.R. Tolkien"
                                     << "Tolkien"
                                     << "J.R.R.";
    QTest::newRow("a particle") << "Ludwig van Beethoven"
                                << "van Beethoven"
                                << "Ludwig";
    QTest::newRow("two particles") << "Walter de la Mare"
                                   << "de la Mare"
                                   << "Walter";
    // "Jr." is not taken for the surname. It moves behind the forenames after a comma, which
    // leaves "King" as the surname.
    QTest::newRow("a generation") << "Martin Luther King Jr."
                                  << "King"
                                  << "Martin Luther, Jr.";
    QTest::newRow("one word") << "Homer"
                              << "Homer"
                              << "";
    QTest::newRow("extra blanks") << "  Anthony   Burgess "
                                  << "Burgess"
                                  << "Anthony";
}

void TestLookup::namesAreSplitAsTheCatalogueKeepsThem()
{
    QFETCH(QString, written);
    QFETCH(QString, surname);
    QFETCH(QString, forenames);
    const AuthorName name = AuthorName::split(written);
    QCOMPARE(name.surname, surname);
    QCOMPARE(name.forenames, forenames);
}

// Follows one set of facts through both steps: propose() compares them with the catalogue, and
// apply() writes what is missing and links it to the book.
void TestLookup::answersAreMatchedToTheCatalogue()
{
    TestSupport::TempCatalogue catalogue;
    const int tolkien = catalogue.addAuthor(QStringLiteral("John Ronald Reuel"), QStringLiteral("Tolkien"));
    // A second author with the same surname, so that a match on the surname alone would not be
    // enough to pick the right one.
    catalogue.addAuthor(QStringLiteral("Christopher"), QStringLiteral("Tolkien"));
    const int publisher = catalogue.addPublisher(QStringLiteral("HarperCollins"), QStringLiteral("London"));
    const int fantasy = catalogue.addTopic(QStringLiteral("Fantasy Fiction"));
    const int book = catalogue.addBook(QStringLiteral("The Hobbit"));

    BookFacts facts;
    facts.authors = {QStringLiteral("J.R.R. Tolkien"), QStringLiteral("Douglas A. Anderson")};
    // Written in small letters on purpose: it still has to match "HarperCollins", as "Fantasy
    // fiction" has to match "Fantasy Fiction".
    facts.publisher = QStringLiteral("harpercollins");
    facts.subjects = {QStringLiteral("Fantasy fiction"), QStringLiteral("Middle Earth (Imaginary place)")};
    const std::unique_ptr<Connection> connection = catalogue.connect();
    const LookupMatch::Proposal proposal = LookupMatch::propose(*connection, facts);
    QCOMPARE(proposal.authors.size(), 2);
    QCOMPARE(proposal.authors.at(0).id, tolkien); // initials agree with John Ronald Reuel, not Christopher
    // An id of 0 marks an entry the catalogue does not have yet. Its name is already split, ready
    // to be stored.
    QCOMPARE(proposal.authors.at(1).id, 0);
    QCOMPARE(proposal.authors.at(1).name.surname, QStringLiteral("Anderson"));
    QCOMPARE(proposal.publisher.id, publisher);
    QCOMPARE(proposal.topics.at(0).id, fantasy);
    QCOMPARE(proposal.topics.at(1).id, 0);
    // Nothing is written before it is applied.
    QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblAuthor")).toInt(), 2);

    // apply() gives back the id of the publisher, here the existing one.
    QCOMPARE(LookupMatch::apply(*connection, proposal, book), publisher);
    // The second round uses a fresh proposal, which now finds Anderson and the new topic. The
    // counts below therefore stay at three authors, two author links, two topic links and two
    // topics, where a repeated insertion would raise them.
    LookupMatch::apply(*connection, LookupMatch::propose(*connection, facts), book);
    QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblAuthor")).toInt(), 3);
    QCOMPARE(
        catalogue
            .scalar(QStringLiteral("select AuthorFirstName from tblAuthor where AuthorSurname = 'Anderson'"))
            .toString(),
        QStringLiteral("Douglas A."));
    QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblBookAuthor where BookID = ?"), {book})
                 .toInt(),
             2);
    QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblBookTopic where BookID = ?"), {book})
                 .toInt(),
             2);
    QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblTopic")).toInt(), 2);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated
// meta-object code has to be included after it.
QTEST_MAIN(TestLookup)
#include "tst_lookup.moc"
