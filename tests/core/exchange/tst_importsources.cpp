// Books brought in from where they live today and sent back out: text decoded as it was written
// (UTF-8, UTF-16, Windows-1252, stray bytes, line ends, separators, files that are no text),
// fields a spreadsheet would run as formulas marked as text and unmarked again.
#include "TestSupport.h"

#include "catalogue/Isbn.h"
#include "exchange/BookCsv.h"
#include "exchange/BookImport.h"
#include "exchange/CatalogueCsv.h"
#include "exchange/CellValues.h"
#include "exchange/Csv.h"
#include "exchange/CsvExchange.h"
#include "exchange/DuplicateBooks.h"
#include "exchange/GoodreadsCsv.h"
#include "exchange/ImportSources.h"
#include "history/History.h"
#include "store/Connection.h"
#include "store/DbError.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

using TestSupport::fileBytes;
using TestSupport::TempCatalogue;
using TestSupport::writeFile;

namespace {

// Builds the path of a sample file from TK_IMPORT_SOURCES, which has to be a string literal set by
// the build because it is joined to the "/" literal at compile time. The name is taken as Latin-1,
// so the sample files need plain ASCII names.
QString sourceFile(const char* name)
{
    return QStringLiteral(TK_IMPORT_SOURCES "/") + QLatin1String(name);
}

// Writes the UTF-16 bytes of a text without a byte order mark; callers that want one put it in
// front. It goes by code unit, so a character beyond U+FFFF is written as its two surrogates, each
// in the byte order asked for. É (U+00C9) gives C9 00 in little endian and 00 C9 in big endian.
QByteArray utf16(const QString& text, bool littleEndian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        // The two-argument form makes an array of one given byte, and the other byte is then
        // appended as a char. Nothing here goes through a C string, so the zero byte that half of
        // an ASCII letter becomes is kept: T gives 54 00, not 54 alone.
        bytes += littleEndian ? QByteArray{1, low} + high : QByteArray{1, high} + low;
    }
    return bytes;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table of
// rows for the slot of the same name, which then runs once for each row. The class has no fields:
// a test that needs a catalogue or a file makes its own, so the tests do not depend on one another
// or on their order. Declaring a test outside the private slots would leave it unrun.
class TestImportSources final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot of this name once, before the first test, so the environment is set
    // before a catalogue is opened or a file is read.
    void initTestCase() { TestSupport::initEnvironment(); }

    void decodesAsWritten_data();
    void decodesAsWritten();
    void decodesPiecesAsTheWhole();
    void tellsCodePagesApart_data();
    void tellsCodePagesApart();
    void readsEveryLineEnd_data();
    void readsEveryLineEnd();
    void findsTheSeparator_data();
    void findsTheSeparator();
    void refusesWhatIsNotText();
    void importsFilesOfEveryEncoding_data();
    void importsFilesOfEveryEncoding();

    void readsAmounts_data();
    void readsAmounts();
    void readsYearsAndPages_data();
    void readsYearsAndPages();
    void unwrapsIsbns_data();
    void unwrapsIsbns();
    void readsPublicationLines_data();
    void readsPublicationLines();
    void readsFlagsAndHtml();
    void keepsWhatCanBeStored();

    void splitsAuthors_data();
    void splitsAuthors();
    void recognisesTheSource_data();
    void recognisesTheSource();
    void importsOtherProgramsFiles_data();
    void importsOtherProgramsFiles();
    void keepsCalibresLongHtmlCommentWhole();
    void takesLibraryThingsPublisherFromItsPublicationLine();
    void keepsTheAuthorsAsWritten();
    void commandLineImportsEachSourceWithoutHelp_data();
    void commandLineImportsEachSourceWithoutHelp();

    void comparesTitles_data();
    void comparesTitles();
    void findsDuplicatesByIsbnThenTitleAndAuthor();
    void fillsInTheEmptyFieldsOfADuplicate();
    void eachDuplicateAsChosen_data();
    void eachDuplicateAsChosen();
    void wantedBooksGoIntoTheWishList();
    void findsLikelyDuplicatesInTheCatalogue();
    void importAndDismissalAreActionsOfTheHistory();

    void goodreadsExportComesBackAsItWent();

    void marksFormulasForSpreadsheets_data();
    void marksFormulasForSpreadsheets();
    void booksCsvShowsNoFormulaAndRoundTripsExactly();
};

// The same German sentence is given in several encodings, and each row expects the identical
// string back. The column names and types have to agree with the QFETCH lines of the test, which
// look the values up by name.
void TestImportSources::decodesAsWritten_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("warnings");
    // Chosen for its quotes, dash, euro sign and Œ. Windows-1252 keeps these between 0x80 and 0x9F
    // (0x84 is „, 0x80 is €, 0x8C is Œ), where Latin-1 has control characters, so reading the
    // bytes as Latin-1 would fail the comparison.
    const QString german = QStringLiteral("„Fünf“ – 3 € ‚x‘ Œuvre");
    QTest::newRow("utf-8") << german.toUtf8() << german << QStringList();
    // The expected text begins with „, not with U+FEFF: the mark tells the encoding and is not
    // part of the text. Left in, it would become the first character of the first header name.
    QTest::newRow("utf-8 with its mark")
        << QByteArray(Csv::byteOrderMark) + german.toUtf8() << german << QStringList();
    QTest::newRow("utf-16le with its mark")
        << QByteArray("\xFF\xFE") + utf16(german, true) << german << QStringList();
    QTest::newRow("utf-16be with its mark")
        << QByteArray("\xFE\xFF") + utf16(german, false) << german << QStringList();
    // Nothing announces the encoding here, so it has to be told from the bytes. Each code unit of
    // this text is below U+0100, which puts a zero in every second byte, and the zero comes
    // second, as little endian writes it.
    QTest::newRow("utf-16le without a mark")
        << utf16(QStringLiteral("Title\r\nÉmile"), true) << QStringLiteral("Title\r\nÉmile") << QStringList();
    // A spreadsheet saved in a German locale: Windows-1252, not Latin-1 (no C1 controls).
    QTest::newRow("windows-1252") << QByteArray("\x84"
                                                "F\xfcnf\x93 \x96 3 \x80 \x82x\x91 \x8cuvre")
                                  << german << QStringList();
    // Letters from 0xA0 upwards have the same byte in Latin-1 and Windows-1252, so é (0xE9) and ï
    // (0xEF) come out right under either name. No warning is expected.
    QTest::newRow("latin-1 letters") << QByteArray("Caf\xe9;Na\xefve") << QStringLiteral("Café;Naïve")
                                     << QStringList();
    // One stray byte in a UTF-8 file: that byte alone is read as Windows-1252, and named.
    QTest::newRow("stray byte in utf-8")
        << QByteArray("Titel\nCrème brûlée\r\nGarc\xed"
                      "a, señor\rÜber")
        << QStringLiteral("Titel\nCrème brûlée\r\nGarcía, señor\rÜber")
        << QStringList{"line 3: the byte 0xed is not UTF-8; it was read as Windows-1252 (í)"};
}

// Reads the same bytes along two paths, in one go through Csv::decode and from a file through
// Csv::FileText, and expects the same text from both. The warnings are checked on the file alone,
// because Csv::decode hands back just the text here.
void TestImportSources::decodesAsWritten()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QStringList, warnings);
    QCOMPARE(Csv::decode(bytes), text);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.csv"));
    writeFile(path, bytes);
    Csv::FileText file;
    QString error;
    QVERIFY2(file.open(path, &error), qPrintable(error));
    QString read;
    // An empty piece means the end of the file, so the loop has to stop at the first one. The
    // pieces are joined in the order they come, and where one ends must not show in the result.
    for (QString piece = file.next(); !piece.isEmpty(); piece = file.next())
        read += piece;
    QCOMPARE(read, text);
    QCOMPARE(file.warnings(), warnings);
}

// A file that is not UTF-8 is read in the code page its bytes tell, and said to be; short Western
// text that uchardet takes for another Latin code page stays Windows-1252.
void TestImportSources::tellsCodePagesApart_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The name the guess has to give, letter for letter. It is also put into the warning the test
    // expects, so a change in how a code page is spelled fails both checks.
    QTest::addColumn<QByteArray>("charset"); // empty: Windows-1252
    // Differs from the next row in one byte. The ą of Książka is 0xB1 here and 0xB9 in
    // Windows-1250, while ł (0xB3), ż (0xBF) and ń (0xF1) are the same in both. The two rows
    // together show that the guess tells the code pages apart on that letter alone.
    QTest::newRow("iso-8859-2, Polish")
        << QByteArray("Tytu\xb3;Autor;Wydawca\x0aPan Tadeusz;Mickiewicz, Adam;Ksi\xb1\xbfka i "
                      "Wiedza\x0aLalka;Prus, Boles\xb3"
                      "aw;Czytelnik\x0aQuo vadis;Sienkiewicz, Henryk;Pa\xf1stwowy Instytut Wydawniczy\x0a")
        << QStringLiteral("Tytuł;Autor;Wydawca\nPan Tadeusz;Mickiewicz, Adam;Książka i Wiedza\nLalka;Prus, "
                          "Bolesław;Czytelnik\nQuo vadis;Sienkiewicz, Henryk;Państwowy Instytut Wydawniczy\n")
        << QByteArray("ISO-8859-2");
    // Read as ISO-8859-2, the byte 0xB9 would be š and the word would come out as Ksišżka. The
    // text is correct only if the guess names this code page and not its neighbour.
    QTest::newRow("windows-1250, Polish")
        << QByteArray("Tytu\xb3;Autor;Wydawca\x0aPan Tadeusz;Mickiewicz, Adam;Ksi\xb9\xbfka i "
                      "Wiedza\x0aLalka;Prus, Boles\xb3"
                      "aw;Czytelnik\x0aQuo vadis;Sienkiewicz, Henryk;Pa\xf1stwowy Instytut Wydawniczy\x0a")
        << QStringLiteral("Tytuł;Autor;Wydawca\nPan Tadeusz;Mickiewicz, Adam;Książka i Wiedza\nLalka;Prus, "
                          "Bolesław;Czytelnik\nQuo vadis;Sienkiewicz, Henryk;Państwowy Instytut Wydawniczy\n")
        << QByteArray("WINDOWS-1250");
    // Holds the same text as the Windows-1251 row. The two code pages use the same upper range but
    // put the letters in different places: the word for "Title" starts with 0xEE here and with
    // 0xCD there. KOI8-R has its small letters at 0xC0 to 0xDF and its capitals above them,
    // Windows-1251 the other way round, so the wrong choice gives letters with cases swapped.
    QTest::newRow("koi8-r, Russian")
        << QByteArray("\xee\xc1\xda\xd7\xc1\xce\xc9\xc5;\xe1\xd7\xd4\xcf\xd2;"
                      "\xe9\xda\xc4\xc1\xd4\xc5\xcc\xd8\xd3\xd4\xd7\xcf\x0a\xf7\xcf\xca\xce\xc1 \xc9 "
                      "\xcd\xc9\xd2;\xf4\xcf\xcc\xd3\xd4\xcf\xca, "
                      "\xec\xc5\xd7;\xe8\xd5\xc4\xcf\xd6\xc5\xd3\xd4\xd7\xc5\xce\xce\xc1\xd1 "
                      "\xcc\xc9\xd4\xc5\xd2\xc1\xd4\xd5\xd2\xc1\x0a\xed\xc1\xd3\xd4\xc5\xd2 \xc9 "
                      "\xed\xc1\xd2\xc7\xc1\xd2\xc9\xd4\xc1;\xe2\xd5\xcc\xc7\xc1\xcb\xcf\xd7, "
                      "\xed\xc9\xc8\xc1\xc9\xcc;\xe1\xda\xc2\xd5\xcb\xc1\x0a")
        << QStringLiteral("Название;Автор;Издательство\nВойна и мир;Толстой, Лев;Художественная "
                          "литература\nМастер и Маргарита;Булгаков, Михаил;Азбука\n")
        << QByteArray("KOI8-R");
    QTest::newRow("windows-1251, Russian")
        << QByteArray("\xcd\xe0\xe7\xe2\xe0\xed\xe8\xe5;\xc0\xe2\xf2\xee\xf0;"
                      "\xc8\xe7\xe4\xe0\xf2\xe5\xeb\xfc\xf1\xf2\xe2\xee\x0a\xc2\xee\xe9\xed\xe0 \xe8 "
                      "\xec\xe8\xf0;\xd2\xee\xeb\xf1\xf2\xee\xe9, "
                      "\xcb\xe5\xe2;\xd5\xf3\xe4\xee\xe6\xe5\xf1\xf2\xe2\xe5\xed\xed\xe0\xff "
                      "\xeb\xe8\xf2\xe5\xf0\xe0\xf2\xf3\xf0\xe0\x0a\xcc\xe0\xf1\xf2\xe5\xf0 \xe8 "
                      "\xcc\xe0\xf0\xe3\xe0\xf0\xe8\xf2\xe0;\xc1\xf3\xeb\xe3\xe0\xea\xee\xe2, "
                      "\xcc\xe8\xf5\xe0\xe8\xeb;\xc0\xe7\xe1\xf3\xea\xe0\x0a")
        << QStringLiteral("Название;Автор;Издательство\nВойна и мир;Толстой, Лев;Художественная "
                          "литература\nМастер и Маргарита;Булгаков, Михаил;Азбука\n")
        << QByteArray("WINDOWS-1251");
    // The second byte of a Shift_JIS character can be an ASCII one: タ is 0x83 followed by ^, and イ
    // is 0x83 followed by C. A decoder that took the bytes one by one would leave stray letters
    // and signs in the text. The literal is broken before that C because C is a hex digit and
    // would be drawn into the escape.
    QTest::newRow("shift_jis, Japanese")
        << QByteArray("\x83^\x83"
                      "C\x83g\x83\x8b,\x92\x98\x8e\xd2,"
                      "\x8fo\x94\xc5\x8e\xd0\x0a\x8c\xe1\x94y\x82\xcd\x94L\x82\xc5\x82\xa0\x82\xe9,"
                      "\x89\xc4\x96\xda\x9f\xf9\x90\xce,\x8a\xe2\x94g\x8f\x91\x93X\x0a\x90\xe1\x8d\x91,"
                      "\x90\xec\x92[\x8dN\x90\xac,\x90V\x92\xaa\x8e\xd0\x0a")
        << QStringLiteral("タイトル,著者,出版社\n吾輩は猫である,夏目漱石,岩波書店\n雪国,川端康成,新潮社\n")
        << QByteArray("SHIFT_JIS");
    // Carries the text of the Shift_JIS row in bytes that are both above 0x7F, タ being A5 BF. Both
    // rows have to give the same string under two different names.
    QTest::newRow("euc-jp, Japanese")
        << QByteArray("\xa5\xbf\xa5\xa4\xa5\xc8\xa5\xeb,\xc3\xf8\xbc\xd4,"
                      "\xbd\xd0\xc8\xc7\xbc\xd2\x0a\xb8\xe3\xc7\xda\xa4\xcf\xc7\xad\xa4\xc7\xa4\xa2\xa4\xeb,"
                      "\xb2\xc6\xcc\xdc\xde\xfb\xc0\xd0,\xb4\xe4\xc7\xc8\xbd\xf1\xc5\xb9\x0a\xc0\xe3\xb9\xf1,"
                      "\xc0\xee\xc3\xbc\xb9\xaf\xc0\xae,\xbf\xb7\xc4\xac\xbc\xd2\x0a")
        << QStringLiteral("タイトル,著者,出版社\n吾輩は猫である,夏目漱石,岩波書店\n雪国,川端康成,新潮社\n")
        << QByteArray("EUC-JP");
    // The two-byte characters here lie in the same range, from 0xA1 up, as those of the EUC-JP
    // row. The range alone therefore does not tell the two apart; which characters the pairs make
    // has to count as well.
    QTest::newRow("gb18030, Chinese")
        << QByteArray("\xca\xe9\xc3\xfb,\xd7\xf7\xd5\xdf,"
                      "\xb3\xf6\xb0\xe6\xc9\xe7\x0a\xba\xec\xc2\xa5\xc3\xce,\xb2\xdc\xd1\xa9\xc7\xdb,"
                      "\xc8\xcb\xc3\xf1\xce\xc4\xd1\xa7\xb3\xf6\xb0\xe6\xc9\xe7\x0a\xce\xf7\xd3\xce\xbc\xc7,"
                      "\xce\xe2\xb3\xd0\xb6\xf7,\xd6\xd0\xbb\xaa\xca\xe9\xbe\xd6\x0a")
        << QStringLiteral("书名,作者,出版社\n红楼梦,曹雪芹,人民文学出版社\n西游记,吴承恩,中华书局\n")
        << QByteArray("GB18030");
    // The first word shows what is at stake if the guess fell back: read as Windows-1252 its bytes
    // D4 DF F4 EB EF F2 would be Ôßôëïò, which decodes without an error and means nothing.
    QTest::newRow("iso-8859-7, Greek")
        << QByteArray("\xd4\xdf\xf4\xeb\xef\xf2;"
                      "\xd3\xf5\xe3\xe3\xf1\xe1\xf6\xdd\xe1\xf2\x0a\xcf\xe4\xfd\xf3\xf3\xe5\xe9\xe1;"
                      "\xbc\xec\xe7\xf1\xef\xf2\x0a\xc6\xef\xf1\xec\xf0\xdc\xf2;"
                      "\xca\xe1\xe6\xe1\xed\xf4\xe6\xdc\xea\xe7\xf2, \xcd\xdf\xea\xef\xf2\x0a")
        << QStringLiteral("Τίτλος;Συγγραφέας\nΟδύσσεια;Όμηρος\nΖορμπάς;Καζαντζάκης, Νίκος\n")
        << QByteArray("ISO-8859-7");
    // With only three letters outside ASCII there is little to guess from, and the answer has to
    // stay with Windows-1252 and give no warning. The breaks in the literal keep the b of "ber"
    // and the c of "cke" out of the hex escapes before them.
    QTest::newRow("short German, still windows-1252")
        << QByteArray("Titel;Autor\x0a\xdc"
                      "ber die Br\xfc"
                      "cke;M\xfcller\x0a")
        << QStringLiteral("Titel;Autor\nÜber die Brücke;Müller\n") << QByteArray("");
    QTest::newRow("short Spanish, still windows-1252")
        << QByteArray("\xd1"
                      "and\xfa;Se\xf1or\x0a"
                      "A\xf1o;Espa\xf1"
                      "a\x0a")
        << QStringLiteral("Ñandú;Señor\nAño;España\n") << QByteArray("");
    QTest::newRow("short French, still windows-1252")
        << QByteArray("Titre,Auteur,\xc9"
                      "diteur\x0aL'\xc9tranger,Camus,Gallimard\x0aLes Mis\xe9rables,Hugo,Lacroix\x0a\xc0 la "
                      "recherche du temps perdu,Proust,Grasset\x0a")
        << QStringLiteral("Titre,Auteur,Éditeur\nL'Étranger,Camus,Gallimard\nLes Misérables,Hugo,Lacroix\nÀ "
                          "la recherche du temps perdu,Proust,Grasset\n")
        << QByteArray("");
}

// Takes each sample through four checks: the guess itself, Csv::decode, which has to come to the
// same answer unaided, a file read in pieces, and a decoder fed in two parts. The four have to
// give one text.
void TestImportSources::tellsCodePagesApart()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QByteArray, charset);
    Csv::EncodingGuess guess;
    guess.add(bytes);
    // A named code page is reported as Detected with its name beside it, while Windows-1252 has a
    // value of its own and leaves the name empty. Code that uses the guess therefore has to pass
    // on both, as the decoder further down is given both.
    QCOMPARE(guess.encoding(), charset.isEmpty() ? Csv::Encoding::Windows1252 : Csv::Encoding::Detected);
    QCOMPARE(guess.charset(), charset);
    QCOMPARE(Csv::decode(bytes), text);

    // A file read a piece at a time, a character of two bytes cut between them.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("books.csv"));
    writeFile(path, bytes);
    Csv::FileText file;
    QString error;
    QVERIFY2(file.open(path, &error), qPrintable(error));
    QString read;
    for (QString piece = file.next(); !piece.isEmpty(); piece = file.next())
        read += piece;
    QCOMPARE(read, text);
    // A file read in a detected code page is expected to give one warning for the whole of it, not
    // one for each byte outside ASCII. Windows-1252 as the fallback is expected to give none.
    const QStringList said =
        charset.isEmpty()
            ? QStringList()
            : QStringList{QStringLiteral("the file is not UTF-8; it was read as %1, as its bytes tell")
                              .arg(QString::fromLatin1(charset))};
    QCOMPARE(file.warnings(), said);
    // The cuts fall at 1, 8, 15 and so on. The step is odd, so they alternate between odd and even
    // offsets, and in the two-byte encodings some land inside a character. The very first cut
    // divides タ of the Shift_JIS sample into 0x83 and ^.
    for (qsizetype cut = 1; cut < bytes.size(); cut += 7) {
        // The encoding is given to the decoder instead of being guessed again, since the first
        // part may be a single byte, too little to tell anything from. A new decoder for each cut
        // keeps what one run held back from reaching the next.
        Csv::Decoder decoder(guess.encoding(), guess.charset());
        QString pieces = decoder.decode(QByteArrayView(bytes).first(cut));
        pieces += decoder.decode(QByteArrayView(bytes).sliced(cut));
        // Called after the last part, so that anything the decoder still holds is added to the
        // text. Without it a character kept back at the end would be missing from the comparison.
        pieces += decoder.finish();
        QCOMPARE(pieces, text);
    }
}

// A character cut between two pieces of the file is read whole, in every encoding.
void TestImportSources::decodesPiecesAsTheWhole()
{
    // Mixes characters of different lengths: in UTF-8 Ä takes two bytes, „ and 日 three and 𝄞 four,
    // and in UTF-16 𝄞 is a pair of surrogates. Cutting at each position therefore divides
    // characters after their first, second and third byte, and between two surrogates.
    const QString text = QStringLiteral("Ärger „ok“ 𝄞 日本 x");
    // Each sample begins with its mark, so the earliest cuts divide the mark itself. After cut 1
    // the UTF-16 decoders have received one byte of the two, and the mark still has to be
    // recognised and left out of the text.
    const QList<std::pair<Csv::Encoding, QByteArray>> files{
        {Csv::Encoding::Utf8, QByteArray(Csv::byteOrderMark) + text.toUtf8()},
        {Csv::Encoding::Utf16LE, QByteArray("\xFF\xFE") + utf16(text, true)},
        {Csv::Encoding::Utf16BE, QByteArray("\xFE\xFF") + utf16(text, false)}};
    for (const auto& [encoding, bytes] : files) {
        // Runs from 1 to size minus 1, so neither part is empty and each inner position is tried
        // once.
        for (qsizetype cut = 1; cut < bytes.size(); ++cut) {
            Csv::Decoder decoder(encoding);
            QString read = decoder.decode(QByteArrayView(bytes).first(cut));
            read += decoder.decode(QByteArrayView(bytes).sliced(cut));
            read += decoder.finish();
            QCOMPARE(read, text);
            // Half a character at the end of the first part looks like a broken byte until the
            // rest arrives. It has to be kept waiting, not read as Windows-1252 and reported.
            QVERIFY(decoder.warnings().isEmpty());
        }
    }
}

// In each row a quoted field holds a CR LF of its own, whatever ends the records. The test
// therefore gives the same three records for all rows, and shows that a line end inside quotes
// neither ends a record nor is rewritten to match the others.
void TestImportSources::readsEveryLineEnd_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("CR LF") << QStringLiteral("Title,Year\r\n\"A\r\nB\",1900\r\nC,1901\r\n");
    QTest::newRow("LF") << QStringLiteral("Title,Year\n\"A\r\nB\",1900\nC,1901\n");
    QTest::newRow("CR alone (older Macs)") << QStringLiteral("Title,Year\r\"A\r\nB\",1900\rC,1901\r");
    QTest::newRow("CR alone, no last one") << QStringLiteral("Title,Year\r\"A\r\nB\",1900\rC,1901");
}

void TestImportSources::readsEveryLineEnd()
{
    QFETCH(QString, text);
    // The null QChar asks the parser to find the separator itself, as the separator test further
    // down does. Here it has a single comma in the header to go by.
    const Csv::Table table = Csv::parse(text, QChar());
    QVERIFY(table.error.isEmpty());
    QCOMPARE(table.records.size(), 3);
    QCOMPARE(table.records[1].texts(), (QStringList{"A\r\nB", "1900"}));
    QCOMPARE(table.records[2].texts(), (QStringList{"C", "1901"}));
    QCOMPARE(table.records[2].line, 4);
}

void TestImportSources::findsTheSeparator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::newRow("comma") << QStringLiteral("Title,Author,Year\n") << QStringLiteral(",");
    QTest::newRow("semicolon") << QStringLiteral("Titel;Autor;Verlag;Jahr;Preis\n") << QStringLiteral(";");
    QTest::newRow("tab") << QStringLiteral("Book Id\tTitle\tPrimary Author\n") << QStringLiteral("\t");
    // A header name may hold another separator: the one that divides the names decides.
    QTest::newRow("tab, a comma in a name")
        << QStringLiteral("Title\tAuthor (Last, First)\tYear\n") << QStringLiteral("\t");
    // Counted without regard to the quotes, this header has two commas and two semicolons, a tie.
    // The commas are inside quoted names and do not divide anything, so the semicolon has to win.
    QTest::newRow("semicolon, commas quoted")
        << QStringLiteral("\"Titel, Untertitel\";\"Autor, Vorname\";Jahr\n") << QStringLiteral(";");
    QTest::newRow("CR alone ends the header")
        << QStringLiteral("Titel;Jahr\rA, B;1900\r") << QStringLiteral(";");
}

void TestImportSources::findsTheSeparator()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QCOMPARE(Csv::parse(text, QChar()).separator, separator.front());
}

// Pictures, databases and endless devices are refused as what they are, fast and holding little.
void TestImportSources::refusesWhatIsNotText()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("cover.png"));
    // The length 20 is given because the header of the picture contains zero bytes, and a C string
    // would end at the first of them. It counts 8 bytes of signature, 4 of length, 4 for IHDR and
    // 4 more. The 4000 bytes after it are no text either.
    writeFile(picture, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0", 20) + QByteArray(4000, '\x7f'));
    const QString controls = dir.filePath(QStringLiteral("controls.csv"));
    // Has no zero byte, so it covers the case where control characters alone have to settle the
    // matter. The readable line at the end must not save the file.
    writeFile(controls, QByteArray(400, '\x01') + "Title\n");
    const QString large = dir.filePath(QStringLiteral("large.csv"));
    // Makes 3 MB of plain letters, 3 times 1048576 bytes, plus six for the header line. The file
    // is good text, so its size is the one thing it can be refused for.
    writeFile(large, "Title\n" + QByteArray(3 << 20, 'x'));
    QString error;
    // The device /dev/zero has no end. The refusal has to come from a limited look at the
    // beginning, because a reader that first collected the whole file would not return.
    for (const QString& path : {picture, controls, QStringLiteral("/dev/zero")}) {
        Csv::FileText file;
        QVERIFY2(!file.open(path, &error), qPrintable(path));
        QVERIFY2(error.startsWith(QStringLiteral("The file is not text")), qPrintable(error));
        BookImport::Source source;
        // The same files go through the import, which must pass the refusal on. The check is for
        // the words within the message, not at its start, so the import may put something of its
        // own in front.
        QVERIFY(!BookImport::readFile(path, &source, &error));
        QVERIFY2(error.contains(QStringLiteral("is not text")), qPrintable(error));
    }
    Csv::FileText file;
    // The limit is given in bytes: 2 << 20 is 2097152, less than the file, and the message names
    // it as 2 MB. The same object then opens the file with 4 << 20, so a refused open has to leave
    // it fit for another.
    QVERIFY(!file.open(large, &error, 2 << 20));
    QVERIFY2(error.startsWith(QStringLiteral("The file is larger than 2 MB")), qPrintable(error));
    QVERIFY(file.open(large, &error, 4 << 20));
}

// Each encoding and line end comes in whole through the two passes of the command line's import.
void TestImportSources::importsFilesOfEveryEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("warnings");
    // Each of the three columns has characters outside ASCII. The ř of the author does not exist
    // in Windows-1252, so the row can come in whole only if the file is read in its true encoding.
    const QString text = QStringLiteral("Title;Author;Publisher\r\n„Große“ Reise;Dvořák, Antonín;Œuvres\r\n");
    QTest::newRow("utf-8") << text.toUtf8() << QStringList();
    QTest::newRow("utf-16le") << QByteArray("\xFF\xFE") + utf16(text, true) << QStringList();
    QTest::newRow("utf-16be") << QByteArray("\xFE\xFF") + utf16(text, false) << QStringList();
    // The text is copied first because replace changes the string it is called on, and the rows
    // after this one need the CR LF form.
    QTest::newRow("CR alone") << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\r")).toUtf8()
                              << QStringList();
    QByteArray stray = text.toUtf8();
    // Swaps the two bytes that Œ takes in UTF-8 for its single Windows-1252 byte and leaves the
    // rest as UTF-8. One bad byte must not change how the others are read: the test still expects
    // Dvořák, whose ř is valid UTF-8.
    stray.replace("Œ", "\x8c");
    QTest::newRow("stray byte") << stray
                                << QStringList{
                                       "line 2: the byte 0x8c is not UTF-8; it was read as Windows-1252 (Œ)"};
}

// Follows the two passes in the order they need: open reads the header, check takes a mapping
// guessed from that header, and run is given no mapping, so it relies on the check before it. The
// book is then read back from the catalogue, which shows what was stored and not just what was
// parsed.
void TestImportSources::importsFilesOfEveryEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, warnings);
    TempCatalogue catalogue;
    const QString path = QDir(catalogue.folder()).filePath(QStringLiteral("books.txt"));
    // The name ends in .txt on purpose or not, the import gets no help from it: encoding and
    // separator have to come from the content.
    writeFile(path, bytes);
    BookImport::FileImport import;
    QString error;
    QVERIFY2(import.open(path, &error), qPrintable(error));
    const auto connection = catalogue.connect();
    BookImport::Checked checked;
    QVERIFY2(import.check(*connection, BookImport::guessMapping(import.header()), &checked, &error),
             qPrintable(error));
    QCOMPARE(checked.rows, 1);
    QCOMPARE(checked.warnings, warnings);
    QCOMPARE(import.run(*connection).imported, 1);
    const QList<BookCsv::Book> books = BookCsv::readBooks(*connection);
    // QCOMPARE leaves the test when it fails, so books[0] below is not reached with an empty list.
    // Keep this line before the ones that index.
    QCOMPARE(books.size(), 1);
    QCOMPARE(books[0].title, QStringLiteral("„Große“ Reise"));
    QCOMPARE(books[0].authors.value(0).surname, QStringLiteral("Dvořák"));
    QCOMPARE(books[0].authors.value(0).firstName, QStringLiteral("Antonín"));
    QCOMPARE(books[0].publisher, QStringLiteral("Œuvres"));
}

// The flag names the convention of the file, and it matters where a text can be read two ways. The
// value -1 stands for "no amount", so a row that expects an amount of minus one cannot be written
// here.
void TestImportSources::readsAmounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("decimalComma");
    QTest::addColumn<double>("amount"); // -1: no amount
    // Adds a row named after its text, with " (;)" behind it under the decimal comma. Without the
    // suffix the two rows for 1,250 would have one name and a failure would not tell which
    // convention broke.
    const auto row = [](const char* text, bool comma, double amount) {
        QTest::newRow(qPrintable(QStringLiteral("%1%2").arg(QString::fromUtf8(text), comma ? " (;)" : "")))
            << QString::fromUtf8(text) << comma << amount;
    };
    row("12.50", false, 12.5);
    row("8.4915", false, 8.4915);
    row("12.125", false, 12.125); // our own files: a lone point is decimal
    // Under the point convention a comma can still be decimal. Two digits after it cannot be a
    // group of thousands, so the amount is 3.75 and not 375.
    row("€3,75", false, 3.75);
    row("3,75 €", false, 3.75);
    // When a point and a comma both appear, the last one is the decimal sign. So 1.250,00 is 1250
    // under either convention, and 1,250.00 is as well.
    row("1.250,00", true, 1250);
    row("1.250,00", false, 1250);
    row("1,250.00", false, 1250);
    row("£45.50", false, 45.5);
    row("$1,234.50", false, 1234.5);
    row("¥1,200", false, 1200);
    row("1 250,00 EUR", true, 1250);
    // The blank between the groups and the one before the euro sign are no-break spaces, as
    // spreadsheets write them, and have to count like ordinary blanks. The escape takes exactly
    // four hex digits, so the 250 after it stays text.
    row("1\u00a0250,50\u00a0€", true, 1250.5);
    // The dash stands for "no cents" and is dropped with the sign before it, so 12.- and 12,- are
    // both 12. A dash in front is a minus, as the row for -5 shows.
    row("CHF 12.-", false, 12);
    row("12,-", true, 12);
    // The truly ambiguous text: three digits after a lone comma. Under the point convention they
    // are a group of thousands and give 1250; in the next row, under the comma convention, they
    // are decimals and give 1.25. With one digit after the comma, as in 45,5, there is no group
    // and both readings agree.
    row("1,250", false, 1250);
    row("1,250", true, 1.25);
    row("45,5", false, 45.5);
    row("USD 7", false, 7);
    // A text that does not fit as a whole gives no amount. Reading the leading 12 and dropping the
    // rest would store a price nobody wrote.
    row("12a", false, -1);
    row("1.2.3", false, -1);
    // The commas would have to divide groups of three digits and do not, and two of them cannot
    // both be decimal signs. The text is refused, not repaired.
    row("1,23,4", false, -1);
    row("-5", false, -5);
    // Plain digits and a lone point read alike in either convention.
    row("935.20", true, 935.2);
    row("12", true, 12);
    row("12.", false, 12);
    row(".5", false, 0.5);
    // A point at the end is accepted after plain digits, as in "12.", and one at the start before
    // them, as in ".5". A second point in the same number makes it no amount.
    row("1.2.", false, -1);
}

void TestImportSources::readsAmounts()
{
    QFETCH(QString, text);
    QFETCH(bool, decimalComma);
    QFETCH(double, amount);
    const std::optional<double> read =
        CellValues::amountOf(text, decimalComma ? CellValues::Decimal::Comma : CellValues::Decimal::Point);
    // Comparing doubles for equality is sound here, because -1 is passed through the table
    // unchanged and not computed. The early return keeps the lines below from reading a value that
    // is absent.
    if (amount == -1) {
        QVERIFY2(!read, qPrintable(QString::number(read.value_or(0))));
        return;
    }
    // Has to come before the value is taken out, since dereferencing an empty optional is
    // undefined. The comparison after it is the one Qt Test uses for doubles, which allows for
    // rounding in the last digits.
    QVERIFY(read);
    QCOMPARE(*read, amount);
}

// Each text is read both as a year and as a page count, so a row also says what the other reader
// makes of it. "1954" is a valid answer to both; which one applies is decided by the column, not
// by the cell.
void TestImportSources::readsYearsAndPages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("year");  // -1: no year
    QTest::addColumn<int>("pages"); // -1: no page count
    QTest::addColumn<QString>("introduction");
    QTest::newRow("plain") << "1954" << 1954 << 1954 << "";
    QTest::newRow("iso date") << "1954-07-29" << 1954 << -1 << "";
    QTest::newRow("calibre date") << "2009-05-01T00:00:00+00:00" << 2009 << -1 << "";
    QTest::newRow("goodreads date") << "2022/11/25" << 2022 << -1 << "";
    // A decimal number is neither a year nor a number of pages. It is refused, not cut down to
    // 1923.
    QTest::newRow("decimal") << "1923.5" << -1 << -1 << "";
    QTest::newRow("day first") << "29/07/1954" << 1954 << -1 << "";
    QTest::newRow("circa") << "c1954" << 1954 << -1 << "";
    QTest::newRow("bracketed") << "[1954]" << 1954 << 1954 << "";
    QTest::newRow("doubtful") << "1954?" << 1954 << -1 << "";
    // Two years in one cell leave it open which one is meant, so none is taken. "1954-07-29" looks
    // alike but is a date, and its first part is the year.
    QTest::newRow("two years") << "1954-1955" << -1 << -1 << "";
    QTest::newRow("words") << "the year 1954" << -1 << -1 << "";
    // The introduction keeps its own numbering and comes back as text, while the main count is a
    // number. The whole cell therefore gives 1136 and "xxxviii", not a sum.
    QTest::newRow("librarything") << "xxxviii; 1136" << -1 << 1136 << "xxxviii";
    QTest::newRow("comma and p.") << "xii, 345 p." << -1 << 345 << "xii";
    QTest::newRow("plus") << "xii + 345" << -1 << 345 << "xii";
    QTest::newRow("pages") << "345 pages" << -1 << 345 << "";
    // The brackets around an introduction are dropped, giving "8", and the S. behind the count is
    // passed over like the English p. and "pages".
    QTest::newRow("german") << "[8], 320 S." << -1 << 320 << "8";
    // Here the comma groups thousands and the answer is 1136 with no introduction, while in "xii,
    // 345 p." above it divides the introduction from the count. What stands on either side of the
    // comma makes the difference.
    QTest::newRow("grouped") << "1,136" << -1 << 1136 << "";
    QTest::newRow("unpaged") << "unpaged" << -1 << -1 << "";
}

void TestImportSources::readsYearsAndPages()
{
    QFETCH(QString, text);
    QFETCH(int, year);
    QFETCH(int, pages);
    QFETCH(QString, introduction);
    QCOMPARE(CellValues::yearOf(text).value_or(-1), year);
    const std::optional<CellValues::Pages> read = CellValues::pagesOf(text);
    QCOMPARE(read ? read->pages : -1, pages);
    // The introduction is compared only where a count was read. In rows that expect -1 its column
    // is not looked at, so the empty string there proves nothing.
    if (read)
        QCOMPARE(read->introduction, introduction);
}

// The reader returns a list, since one cell may hold several numbers, and the numbers come back
// bare, in the order they were written. An empty cell and an empty wrapper both give an empty
// list.
void TestImportSources::unwrapsIsbns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("isbns");
    // An equals sign and quotes make a spreadsheet treat the number as text, which keeps the
    // leading zero. Read as a number, 0241951445 would lose it and be one digit short.
    QTest::newRow("goodreads") << "=\"0241951445\"" << QStringList{"0241951445"};
    QTest::newRow("goodreads isbn13") << "=\"9780241951446\"" << QStringList{"9780241951446"};
    QTest::newRow("goodreads empty") << "=\"\"" << QStringList();
    QTest::newRow("librarything") << "[0345339681]" << QStringList{"0345339681"};
    QTest::newRow("calibre list") << "isbn:9780345339683, isbn:0345339681"
                                  << QStringList{"9780345339683", "0345339681"};
    QTest::newRow("hyphens") << "0-345-33968-1" << QStringList{"0345339681"};
    // The blank divides two numbers here, while the hyphens in the row above hold one together.
    // Joining across blanks would make a single run of 23 digits out of the two.
    QTest::newRow("two with a blank")
        << "0345339681 9780345339683" << QStringList{"0345339681", "9780345339683"};
    QTest::newRow("empty") << "" << QStringList();
}

void TestImportSources::unwrapsIsbns()
{
    QFETCH(QString, text);
    QFETCH(QStringList, isbns);
    QCOMPARE(CellValues::isbnsOf(text), isbns);
}

// A year of 0 means that the line names none, and an empty place likewise. What follows the year,
// such as the binding or the page count, belongs to none of the three parts and has to be dropped.
void TestImportSources::readsPublicationLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("publisher");
    QTest::addColumn<int>("year");
    QTest::newRow("librarything") << "Allen & Unwin (1954), Edition: 1st, Hardcover, 423 pages"
                                  << ""
                                  << "Allen & Unwin" << 1954;
    // The name runs up to the year in brackets, so its own comma stays. With no year to end it, as
    // in "Penguin Books, Paperback" below, the name ends at the comma.
    QTest::newRow("comma in the name") << "Farrar, Straus and Giroux (2005), Paperback"
                                       << ""
                                       << "Farrar, Straus and Giroux" << 2005;
    // Another order of parts: the colon ends the place, the comma before the year ends the
    // publisher, and the full stop that closes the line goes. In "Faber & Faber Ltd. (1961)" the
    // stop belongs to the name and is kept.
    QTest::newRow("place before a colon") << "London: Allen & Unwin, 1954."
                                          << "London"
                                          << "Allen & Unwin" << 1954;
    QTest::newRow("spaced colon, copyright year") << "New York : Ballantine Books (c1965)"
                                                  << "New York"
                                                  << "Ballantine Books" << 1965;
    QTest::newRow("no year") << "Penguin Books, Paperback"
                             << ""
                             << "Penguin Books" << 0;
    QTest::newRow("name ending in a full stop") << "Faber & Faber Ltd. (1961)"
                                                << ""
                                                << "Faber & Faber Ltd." << 1961;
    QTest::newRow("empty") << ""
                           << ""
                           << "" << 0;
}

void TestImportSources::readsPublicationLines()
{
    QFETCH(QString, line);
    const CellValues::Publication publication = CellValues::publicationOf(line);
    // QTEST compares with the column of the given name directly, which is why the test fetches
    // only the line itself.
    QTEST(publication.place, "place");
    QTEST(publication.publisher, "publisher");
    QTEST(publication.year, "year");
}

// Flags have three answers: yes, no and not known. An empty cell counts as a plain no, while a
// word outside the known ones gives no value at all, so the caller can tell "maybe" from "no". The
// words are taken in several languages and without regard to case.
void TestImportSources::readsFlagsAndHtml()
{
    for (const char* yes : {"Yes", "ja", "Oui", "sí", "X", "true", "1"})
        QCOMPARE(CellValues::flagOf(QString::fromUtf8(yes)), std::optional<bool>(true));
    for (const char* no : {"", "No", "nein", "non", "nee", "0", "false"})
        QCOMPARE(CellValues::flagOf(QString::fromUtf8(no)), std::optional<bool>(false));
    QVERIFY(!CellValues::flagOf(QStringLiteral("maybe")));

    // The end of a paragraph and a break become line ends, other tags vanish, and entities turn
    // into their characters: &amp; gives an ampersand and &#8212; a dash. The line end after the
    // opening tag of the block leaves no empty first line.
    QCOMPARE(CellValues::plainTextOf(
                 QStringLiteral("<div>\n<p>First &amp; <b>bold</b>.</p><p>Second&nbsp;one&#8212;"
                                "end<br/>line</p></div>")),
             QStringLiteral("First & bold.\nSecond one—end\nline"));
    // Angle brackets alone do not make a text HTML. Taking "< b and c >" for a tag would cut the
    // middle out of the sentence.
    QCOMPARE(CellValues::plainTextOf(QStringLiteral("a < b and c > d")), QStringLiteral("a < b and c > d"));
}

// A German spreadsheet's row: prices with a decimal comma, pages with their introduction, an
// ISBN wrapped as Goodreads writes it, a note far longer than the book screen's box: all kept.
void TestImportSources::keepsWhatCanBeStored()
{
    // The sentence with its blank has 20 characters, so 40 of them make 800. The last one is a
    // blank, which the import trims; that is why the comparisons below use the trimmed text, 799
    // characters long.
    const QString longNote = QString(QStringLiteral("Ein langer Hinweis. ")).repeated(40);
    const QString text =
        QStringLiteral("Title;Price;Sell Price;Pages;ISBN;Published;Notes\r\n"
                       "Der Zauberberg;45,50;1.250,00;\"xxxviii; 1136\";=\"0241951445\";[1924];%1\r\n"
                       "Zweites Buch;€3,75;;\"xii, 345 p.\";isbn:12345;c1930;\r\n")
            .arg(longNote);
    BookImport::Source source;
    QString error;
    QVERIFY2(BookImport::readText(text, &source, &error), qPrintable(error));
    TempCatalogue catalogue;
    const auto connection = catalogue.connect();
    const BookImport::Plan plan =
        BookImport::plan(*connection, source, BookImport::guessMapping(source.header));
    // The second row holds an ISBN that is none, and still no problem is expected. A value that
    // cannot go into its field is kept in the notes, as the last lines check, and does not hold
    // the row back.
    QVERIFY2(plan.problems().isEmpty(), qPrintable(BookImport::problemLines(plan).join(u'\n')));
    QCOMPARE(plan.rows.size(), 2);
    const BookCsv::Book& first = plan.rows[0].book;
    QCOMPARE(first.price, 45.5);
    QCOMPARE(first.sellPrice, 1250.0);
    QCOMPARE(first.pages, 1136);
    QCOMPARE(first.introductionPages, QStringLiteral("xxxviii"));
    QCOMPARE(first.published, 1924);
    QCOMPARE(first.notes, longNote.trimmed());
    // The header names the fixed columns first, ColumnCount of them, and the added fields after
    // them, while Book::added holds the added ones alone. Subtracting ColumnCount turns a place in
    // the header into an index into added.
    const int isbn =
        int(BookCsv::header(BookFields::builtIn()).indexOf(QStringLiteral("ISBN"))) - BookCsv::ColumnCount;
    QCOMPARE(first.added.value(isbn).toString(), QStringLiteral("0241951445"));
    const BookCsv::Book& second = plan.rows[1].book;
    QCOMPARE(second.price, 3.75);
    QCOMPARE(second.pages, 345);
    QCOMPARE(second.introductionPages, QStringLiteral("xii"));
    QCOMPARE(second.published, 1930);
    // Both halves matter: the field stays empty so that a wrong number is not taken for an ISBN,
    // and the note names the column, the reason and the text, so the user can put it right by
    // hand.
    QVERIFY(second.added.value(isbn).isNull());
    QCOMPARE(second.notes, QStringLiteral("ISBN (not a valid ISBN): 12345"));
    BookImport::run(*connection, plan);
    // Reads the note again after it was written, since the plan alone would not show a text
    // shortened on its way into the table.
    QCOMPARE(BookCsv::readBooks(*connection).value(0).notes, longNote.trimmed());
}

// The origin is part of each row because the same text can mean different things in different
// programs. "Tolkien, J. R. R." in a spreadsheet is one person written last name first; "Ellen
// Blackstone, Emily Poole" in a Goodreads list is two. The expected text has the form "Surname,
// First names", with semicolons between people.
void TestImportSources::splitsAuthors_data()
{
    using O = ImportSources::Origin;
    // The enum is carried through the table as an int and turned back in the test, so the two
    // casts belong together.
    QTest::addColumn<int>("origin");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    const auto row = [](const char* name, O origin, const char* text, const char* stored) {
        QTest::newRow(name) << int(origin) << QString::fromUtf8(text) << QString::fromUtf8(stored);
    };
    row("last, first kept", O::Spreadsheet, "Tolkien, J. R. R.", "Tolkien, J. R. R.");
    row("first last turned", O::Spreadsheet, "Anthony Burgess", "Burgess, Anthony");
    // A name in its natural order has to be turned, and the particle goes with the surname. Taking
    // the last word alone would file him under Beethoven with "Ludwig van" as first names. The
    // next row shows the same for a particle with a capital.
    row("particle", O::Spreadsheet, "Ludwig van Beethoven", "van Beethoven, Ludwig");
    row("capital particle", O::Spreadsheet, "Ursula K. Le Guin", "Le Guin, Ursula K.");
    row("two surnames written last first", O::Spreadsheet, "García Márquez, Gabriel",
        "García Márquez, Gabriel");
    // Three words, and the last two are the surname. Compare "Jorge Luis Borges" below, also three
    // words, where only the last one is. The word count does not decide it, so these rows have to
    // be kept together when the rule is changed.
    row("two surnames turned", O::Spreadsheet, "Gabriel García Márquez", "García Márquez, Gabriel");
    row("two surnames, a father's name first", O::Spreadsheet, "Benito Pérez Galdós", "Pérez Galdós, Benito");
    row("two surnames, unaccented", O::Spreadsheet, "Mario Vargas Llosa", "Vargas Llosa, Mario");
    row("two forenames, one surname", O::Spreadsheet, "Jorge Luis Borges", "Borges, Jorge Luis");
    // Guards against a rule that goes by the ending alone: both the row above about Galdós and
    // this one have a word in -ez, but here it is the single surname, after two first names. The
    // row for Mary Inez Smith does the same for a middle name.
    row("a surname ending in -ez after two forenames", O::Spreadsheet, "Juan Ramón Jiménez",
        "Jiménez, Juan Ramón");
    row("a short middle name ending in -ez", O::Spreadsheet, "Mary Inez Smith", "Smith, Mary Inez");
    // The ampersand divides the people and the comma stays inside each name, so the parts are
    // already in their stored form and must not be turned again.
    row("ampersand", O::Calibre, "Pratchett, Terry & Gaiman, Neil", "Pratchett, Terry; Gaiman, Neil");
    row("and", O::Spreadsheet, "Terry Pratchett and Neil Gaiman", "Pratchett, Terry; Gaiman, Neil");
    row("german und", O::Spreadsheet, "Jacob Grimm und Wilhelm Grimm", "Grimm, Jacob; Grimm, Wilhelm");
    row("semicolons", O::Tellico, "Umberto Eco; William Weaver", "Eco, Umberto; Weaver, William");
    row("comma list", O::Goodreads, "Ellen Blackstone, Emily Poole", "Blackstone, Ellen; Poole, Emily");
    // A person with one name appears as surname and first name at once. The repetition is one
    // author, stored under the single word, and not two authors or "Ryōkan, Ryōkan".
    row("goodreads' one-word name", O::Goodreads, "Ryōkan, Ryōkan", "Ryōkan");
    // The generation is no surname. It moves to a third part behind the first names, so the person
    // is filed under King and not under Jr.
    row("generation", O::Spreadsheet, "Martin Luther King Jr.", "King, Martin Luther, Jr.");
    row("one word", O::Spreadsheet, "Homer", "Homer");
    // Our own file keeps what it wrote: a surname of two words stays one surname.
    row("our own", O::Tomekeep, "Royal Society; Austen, Jane", "Royal Society; Austen, Jane");
}

void TestImportSources::splitsAuthors()
{
    QFETCH(int, origin);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QCOMPARE(BookCsv::authorsText(ImportSources::authorsOf(ImportSources::Origin(origin), text)), stored);
}

// The header tells the program, and its columns are mapped without help.
void TestImportSources::recognisesTheSource_data()
{
    using O = ImportSources::Origin;
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("origin");
    // The list is made from the whole header in the order of the file, so it fails when a column
    // is missing and also when one is mapped that should be left alone. A new column name learnt
    // by the guess shows up here.
    QTest::addColumn<QStringList>("mapped"); // "header name=column name", the columns read
    QTest::newRow("goodreads") << sourceFile("goodreads_library_export.csv") << int(O::Goodreads)
                               << QStringList{"Title=Title",
                                              "Author l-f=Authors",
                                              "ISBN13=ISBN",
                                              "Publisher=Publisher",
                                              "Binding=Cover",
                                              "Number of Pages=Pages",
                                              "Year Published=Published",
                                              "Date Added=Purchased",
                                              "Bookshelves=Topics",
                                              "Private Notes=Notes"};
    QTest::newRow("librarything") << sourceFile("librarything_export.tsv") << int(O::LibraryThing)
                                  << QStringList{"Title=Title",          "Primary Author=Authors",
                                                 "Date=Published",       "Comment=Notes",
                                                 "Media=Cover",          "Page Count=Pages",
                                                 "Acquired=Purchased",   "ISBN=ISBN",
                                                 "Subjects=Topics",      "From Where=Acquired From",
                                                 "Purchase Price=Price", "Condition=Condition"};
    QTest::newRow("calibre") << sourceFile("calibre_catalog.csv") << int(O::Calibre)
                             << QStringList{"author_sort=Authors",
                                            "comments=Notes",
                                            "isbn=ISBN",
                                            "pubdate=Published",
                                            "publisher=Publisher",
                                            "series=Series",
                                            "series_index=Number in Series",
                                            "tags=Topics",
                                            "title=Title"};
    QTest::newRow("tellico") << sourceFile("tellico_export.csv") << int(O::Tellico)
                             << QStringList{"Title=Title",
                                            "Author=Authors",
                                            "Binding=Cover",
                                            "Publisher=Publisher",
                                            "Edition=Edition",
                                            "Publication Year=Published",
                                            "ISBN#=ISBN",
                                            "Pages=Pages",
                                            "Genre=Topics",
                                            "Series=Series",
                                            "Series Number=Number in Series",
                                            "Condition=Condition",
                                            "Signed=Signed",
                                            "Purchase Price=Price",
                                            "Purchase Date=Purchased",
                                            "Comments=Notes"};
    QTest::newRow("german spreadsheet")
        << sourceFile("german_spreadsheet.csv") << int(O::Spreadsheet)
        << QStringList{"Titel=Title",    "Autor=Authors", "Verlag=Publisher", "Ort=Publisher Place",
                       "Jahr=Published", "Preis=Price",   "Seiten=Pages",     "Bemerkungen=Notes"};
}

void TestImportSources::recognisesTheSource()
{
    QFETCH(QString, file);
    QFETCH(int, origin);
    QFETCH(QStringList, mapped);
    BookImport::Source source;
    QString error;
    QVERIFY2(BookImport::readFile(file, &source, &error), qPrintable(error));
    // The origin has to be known by the time the file is read, because the reading of names and
    // amounts depends on it. It is compared as an int, as it was put into the table.
    QCOMPARE(int(source.conventions.origin), origin);
    const BookImport::Mapping mapping = BookImport::guessMapping(source.header);
    QStringList read;
    // The mapping runs parallel to the header: entry i tells which of the book's columns the
    // file's column i fills, and an entry without a value is a column that is not read.
    for (int i = 0; i < mapping.size(); ++i) {
        if (mapping[i])
            read << source.header[i] + u'=' + BookCsv::columnName(*mapping[i]);
    }
    QCOMPARE(read, mapped);
}

// The column row is the index of a book among those imported, starting at 0, so the files' rows
// and the list read back have to be in the same order. A price or page count of 0 and an empty
// ISBN mean that the file has none for that book.
void TestImportSources::importsOtherProgramsFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("authors");
    QTest::addColumn<QString>("topics");
    QTest::addColumn<QString>("isbn");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("introduction");
    QTest::addColumn<int>("published");
    const QString goodreads = sourceFile("goodreads_library_export.csv");
    QTest::newRow("goodreads, additional author")
        << goodreads << 0
        << "Before the Coffee Gets Cold: Tales from the Café (Before the Coffee Gets Cold, #2)"
        << "Kawaguchi, Toshikazu; Trousselot, Geoffrey"
        << "to-read"
        << "9781529050868" << 0.0 << 192 << "" << 2020;
    QTest::newRow("goodreads, several additional authors, shelves")
        << goodreads << 2
        << "BirdNote: Chirps, Quirks, and Stories of 100 Birds from the Popular Public Radio Show"
        << "BirdNote; Blackstone, Ellen; Poole, Emily"
        << "to-read; nature; birds"
        << "9781632171696" << 0.0 << 224 << "" << 2018;
    // The name is taken from the column that already has the surname first, so it is stored as the
    // file gives it. The particle is not moved to the surname here, unlike in names that the
    // import has to turn itself.
    QTest::newRow("goodreads, particle in l-f") << goodreads << 3 << "The First Christmas Tree"
                                                << "Dyke, Henry Van"
                                                << "to-read; christmas"
                                                << "9781406547146" << 0.0 << 48 << "" << 2007;
    const QString libraryThing = sourceFile("librarything_export.tsv");
    // Several columns meet in this row: the page cell is split into 1136 and "xxxviii", and the
    // topics come from the file's own subjects as well as its shorter tags. The ISBN is kept in
    // its ten-digit form.
    QTest::newRow("librarything, introduction pages")
        << libraryThing << 0 << "The Lord of the Rings"
        << "Tolkien, J. R. R.; Tolkien, Christopher"
        << "Baggins, Frodo (Fictitious character) -- Fiction; Middle Earth (Imaginary place) -- Fiction; "
           "fantasy; "
           "favourites"
        << "0007203543" << 12.5 << 1136 << "xxxviii" << 2005;
    QTest::newRow("librarything, accents and euro") << libraryThing << 1 << "Cien años de soledad"
                                                    << "García Márquez, Gabriel"
                                                    << "Macondo (Imaginary place) -- Fiction"
                                                    << "" << 45.0 << 471 << "" << 1967;
    const QString calibre = sourceFile("calibre_catalog.csv");
    QTest::newRow("calibre, sort form of two authors") << calibre << 0 << "Good Omens"
                                                       << "Pratchett, Terry; Gaiman, Neil"
                                                       << "Fantasy; Humour"
                                                       << "9780060853983" << 0.0 << 0 << "" << 2006;
    QTest::newRow("calibre, particle") << calibre << 1 << "The Left Hand of Darkness"
                                       << "Le Guin, Ursula K."
                                       << "Science Fiction"
                                       << "" << 0.0 << 0 << "" << 1969;
    const QString tellico = sourceFile("tellico_export.csv");
    QTest::newRow("tellico, euro with a comma") << tellico << 0 << "Der Name der Rose"
                                                << "Eco, Umberto"
                                                << "Historical Fiction; Mystery; Mittelalter; Kloster"
                                                << "3446136541" << 3.75 << 656 << "" << 1982;
    QTest::newRow("tellico, two authors") << tellico << 1 << "The Name of the Rose"
                                          << "Eco, Umberto; Weaver, William"
                                          << "Historical Fiction"
                                          << "9780099466031" << 8.99 << 536 << "" << 2004;
    const QString german = sourceFile("german_spreadsheet.csv");
    QTest::newRow("german spreadsheet, windows-1252") << german << 0 << "„Die Blechtrommel“"
                                                      << "Grass, Günter"
                                                      << ""
                                                      << "" << 45.5 << 736 << "xii" << 1959;
    // Written with the decimal comma, so a point in the price groups thousands and the book costs
    // 1250. Misreading the convention would store 1.25.
    QTest::newRow("german spreadsheet, thousands") << german << 1 << "Der Zauberberg"
                                                   << "Mann, Thomas"
                                                   << ""
                                                   << "" << 1250.0 << 1200 << "" << 1924;
}

// Each program's file imports without help, every row in, as the command line imports it.
void TestImportSources::importsOtherProgramsFiles()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(QString, title);
    QFETCH(QString, authors);
    QFETCH(QString, topics);
    QFETCH(QString, isbn);
    QFETCH(double, price);
    QFETCH(int, pages);
    QFETCH(QString, introduction);
    QFETCH(int, published);
    TempCatalogue catalogue;
    const auto connection = catalogue.connect();
    BookImport::FileImport import;
    QString error;
    QVERIFY2(import.open(file, &error), qPrintable(error));
    BookImport::Checked checked;
    QVERIFY2(import.check(*connection, BookImport::guessMapping(import.header()), &checked, &error),
             qPrintable(error));
    // Checked before anything is written, and with the list of problems as the failure text, so a
    // failing sample names its lines.
    QVERIFY2(checked.problems.isEmpty(), qPrintable(BookImport::problemLines(checked.problems).join(u'\n')));
    // Compares with the number of rows the check found, not with a fixed count, so a row lost
    // between the two passes is noticed even if the sample file grows.
    QCOMPARE(import.run(*connection).imported, checked.rows);
    const QList<BookCsv::Book> books = BookCsv::readBooks(*connection);
    QCOMPARE(books.size(), checked.rows);
    const BookCsv::Book& book = books.value(row);
    QCOMPARE(book.title, title);
    // The catalogue gives a book's authors and topics in name order.
    QStringList expectedAuthors = authors.split(QStringLiteral("; "), Qt::SkipEmptyParts);
    expectedAuthors.sort();
    QStringList storedAuthors =
        BookCsv::authorsText(book.authors).split(QStringLiteral("; "), Qt::SkipEmptyParts);
    storedAuthors.sort();
    QCOMPARE(storedAuthors, expectedAuthors);
    QStringList expectedTopics = topics.split(QStringLiteral("; "), Qt::SkipEmptyParts);
    expectedTopics.sort();
    QStringList storedTopics = book.topics;
    storedTopics.sort();
    QCOMPARE(storedTopics, expectedTopics);
    const int isbnAt = int(BookCsv::header().indexOf(QStringLiteral("ISBN"))) - BookCsv::ColumnCount;
    QCOMPARE(book.added.value(isbnAt).toString(), isbn);
    QCOMPARE(book.price, price);
    QCOMPARE(book.pages, pages);
    QCOMPARE(book.introductionPages, introduction);
    QCOMPARE(book.published, published);
}

// A comment of over 700 characters written as HTML comes in whole, as text; the LibraryThing
// file's stray byte is read alone and named with its line.
void TestImportSources::keepsCalibresLongHtmlCommentWhole()
{
    BookImport::Source source;
    QString error;
    QVERIFY2(BookImport::readFile(sourceFile("calibre_catalog.csv"), &source, &error), qPrintable(error));
    TempCatalogue catalogue;
    // The connection is a temporary that this statement lets go of at its end. The plan is used
    // after that, so it has to carry its rows itself.
    const BookImport::Plan plan =
        BookImport::plan(*catalogue.connect(), source, BookImport::guessMapping(source.header));
    QVERIFY(plan.problems().isEmpty());
    const QString notes = plan.rows[0].book.notes;
    // The length guards against a cut, and the first and last words guard against a loss at either
    // end. The last check, for an angle bracket, shows that no tag was left behind.
    QVERIFY2(notes.size() > 700, qPrintable(QString::number(notes.size())));
    QVERIFY(notes.startsWith(QStringLiteral("A tale of the end of the world, told with wit.")));
    QVERIFY(notes.endsWith(QStringLiteral("\nSecond paragraph & more.")));
    QVERIFY(!notes.contains(u'<'));

    // The same Source takes the second file, so what it held from the first has to be replaced and
    // not added to. The exact comparison of the warnings would fail on a leftover.
    QVERIFY2(BookImport::readFile(sourceFile("librarything_export.tsv"), &source, &error), qPrintable(error));
    QCOMPARE(source.warnings,
             QStringList{"line 3: the byte 0xf1 is not UTF-8; it was read as Windows-1252 (ñ)"});
    const BookImport::Plan lt =
        BookImport::plan(*catalogue.connect(), source, BookImport::guessMapping(source.header));
    QCOMPARE(lt.rows[1].book.notes,
             QStringLiteral("Primera edición, leve desgaste (lomo dañado) en el lomo."));
}

// LibraryThing names the publisher only in its "Publication" line; a column of the file's own
// (a publisher the user mapped) wins over it.
void TestImportSources::takesLibraryThingsPublisherFromItsPublicationLine()
{
    BookImport::Source source;
    QString error;
    QVERIFY2(BookImport::readFile(sourceFile("librarything_export.tsv"), &source, &error), qPrintable(error));
    TempCatalogue catalogue;
    const auto connection = catalogue.connect();
    // Not const, because the second half of the test changes it. The first plan uses the mapping
    // as guessed, in which no column fills the publisher.
    BookImport::Mapping mapping = BookImport::guessMapping(source.header);
    BookImport::Plan plan = BookImport::plan(*connection, source, mapping);
    QCOMPARE(plan.rows.size(), 2);
    QCOMPARE(plan.rows[0].book.publisher, QStringLiteral("HarperCollins"));
    QCOMPARE(plan.rows[0].book.published, 2005);
    QCOMPARE(plan.rows[1].book.publisher, QStringLiteral("Editorial Sudamericana"));
    QCOMPARE(plan.rows[1].book.published, 1967);

    // Does what a user does when choosing a target for a column: "Source" now fills the publisher.
    // The cell of the first row alone is given a text, and the plan is made again, since the
    // earlier one knows nothing of either change.
    BookImport::assign(mapping, int(source.header.indexOf(QStringLiteral("Source"))), BookCsv::Publisher);
    source.rows[0].fields[source.header.indexOf(QStringLiteral("Source"))].text = QStringLiteral("Harper");
    plan = BookImport::plan(*connection, source, mapping);
    QCOMPARE(plan.rows[0].book.publisher, QStringLiteral("Harper"));
    // The second row still takes its publisher from the publication line. The choice between the
    // two is made for each row, so mapping a column does not blank the books that gain nothing
    // from it.
    QCOMPARE(plan.rows[1].book.publisher, QStringLiteral("Editorial Sudamericana"));
}

// Each row keeps its authors' cells as the file writes them, for the preview beside the names
// made of them: Goodreads' "Author l-f" and its additional authors.
void TestImportSources::keepsTheAuthorsAsWritten()
{
    BookImport::Source source;
    QString error;
    QVERIFY2(BookImport::readFile(sourceFile("goodreads_library_export.csv"), &source, &error),
             qPrintable(error));
    TempCatalogue catalogue;
    const BookImport::Plan plan =
        BookImport::plan(*catalogue.connect(), source, BookImport::guessMapping(source.header));
    // The two cells are joined with a semicolon but their names are left alone: the first has the
    // surname in front and the second does not. The stored form of the same names would turn the
    // second into "Trousselot, Geoffrey".
    QCOMPARE(plan.rows[0].authorsAsWritten, QStringLiteral("Kawaguchi, Toshikazu; Geoffrey Trousselot"));
    // The preview shows the doubled name as the file has it, while the author made of it is the
    // single word. Both come from the same row of the plan.
    QCOMPARE(plan.rows[1].authorsAsWritten, QStringLiteral("Brom, Brom"));
    QCOMPARE(BookCsv::authorsText(plan.rows[1].book.authors), QStringLiteral("Brom"));
}

void TestImportSources::commandLineImportsEachSourceWithoutHelp_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("books");
    QTest::addColumn<QString>("title");     // of the last book
    QTest::addColumn<QString>("authors");   // its authors, in name order
    QTest::addColumn<QString>("publisher"); // and its publisher
    // The rows carry bytes instead of paths, so that samples made in memory can stand beside those
    // read from disk, like the UTF-16 form of the German file below.
    const auto bytesOf = [](const char* name) { return fileBytes(sourceFile(name)); };
    QTest::newRow("goodreads") << bytesOf("goodreads_library_export.csv") << 5
                               << "One Robe, One Bowl: The Zen Poetry of Ryōkan"
                               << "Ryōkan; Stevens, John"
                               << "Weatherhill";
    QTest::newRow("librarything") << bytesOf("librarything_export.tsv") << 2 << "Cien años de soledad"
                                  << "García Márquez, Gabriel"
                                  << "Editorial Sudamericana";
    QTest::newRow("tellico") << bytesOf("tellico_export.csv") << 2 << "The Name of the Rose"
                             << "Eco, Umberto; Weaver, William"
                             << "Vintage";
    QTest::newRow("calibre") << bytesOf("calibre_catalog.csv") << 2 << "The Left Hand of Darkness"
                             << "Le Guin, Ursula K."
                             << "Ace";
    // Read once and used for two rows. The second turns every semicolon of the decoded text into a
    // tab, which is sound only as long as no field of the sample contains a semicolon.
    const QByteArray german = bytesOf("german_spreadsheet.csv");
    QTest::newRow("german spreadsheet") << german << 2 << "Der Zauberberg"
                                        << "Mann, Thomas"
                                        << "S. Fischer";
    // The same saved as a spreadsheet's "Unicode Text": UTF-16 with its mark, tabs between.
    QTest::newRow("german spreadsheet as unicode text")
        << QByteArray("\xFF\xFE") + utf16(Csv::decode(german).replace(u';', u'\t'), true) << 2
        << "Der Zauberberg"
        << "Mann, Thomas"
        << "S. Fischer";
    // A Russian list in KOI8-R.
    QTest::newRow("koi8-r") << QByteArray(
                                   "Title;Author;Publisher\n\xf7\xcf\xca\xce\xc1 \xc9 \xcd\xc9\xd2;"
                                   "\xf4\xcf\xcc\xd3\xd4\xcf\xca, \xec\xc5\xd7;\xe1\xda\xc2\xd5\xcb\xc1\n")
                            << 1 << "Война и мир"
                            << "Толстой, Лев"
                            << "Азбука";
}

// What a collector meets at the command line: each program's file imports without help, every
// book in, its names and publisher right.
void TestImportSources::commandLineImportsEachSourceWithoutHelp()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, books);
    QFETCH(QString, title);
    QFETCH(QString, authors);
    QFETCH(QString, publisher);
    TempCatalogue catalogue;
    const QString file = QDir(catalogue.folder()).filePath(QStringLiteral("books.txt"));
    writeFile(file, bytes);
    // Counted beforehand, so the check further down holds whether or not a new catalogue starts
    // with actions of its own.
    const qsizetype actionsBefore = History::actions(*catalogue.connect()).size();
    QString messages;
    QTextStream errors(&messages);
    // Goes through the entry point of the command line, which gets paths and opens the catalogue
    // itself. A result of 0 means success, and the stream has to stay empty, for the samples that
    // are not valid UTF-8 as well.
    QCOMPARE(CsvExchange::importCsv({file, catalogue.path()}, errors), 0);
    QVERIFY2(messages.isEmpty(), qPrintable(messages));
    // The whole import is one action of the catalogue's history, undone as one.
    const QList<History::Action> actions = History::actions(*catalogue.connect());
    QCOMPARE(actions.size(), actionsBefore + 1);
    // The list starts with the newest action, so first() is the import just made. If the order
    // were changed, this would look at an older one.
    QCOMPARE(actions.first().kind, History::Kind::Import);
    const QList<BookCsv::Book> read = BookCsv::readBooks(*catalogue.connect());
    QCOMPARE(read.size(), books);
    QCOMPARE(read.last().title, title);
    QCOMPARE(BookCsv::authorsText(read.last().authors), authors);
    QCOMPARE(read.last().publisher, publisher);
}

// The second column is the key two titles are compared by, not a text anybody sees. Titles are the
// same when their keys are equal, so each row fixes what may differ: case, accents, punctuation,
// blanks and an article at the start or after a closing comma.
void TestImportSources::comparesTitles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("compared");
    QTest::newRow("case and punctuation") << "The Lord of the Rings: Part I"
                                          << "lord of the rings part i";
    // Gives the same key as "The Lord of the Rings" would. Just the outer article goes; the "the"
    // in the middle stays, since dropping it could make different titles equal.
    QTest::newRow("article after") << "Lord of the Rings, The"
                                   << "lord of the rings";
    QTest::newRow("accents") << "Cien años de soledad"
                             << "cien anos de soledad";
    QTest::newRow("german article") << "Der Zauberberg"
                                    << "zauberberg";
    QTest::newRow("french elision") << "L'Étranger"
                                    << "etranger";
    // A title that is nothing but an article keeps it. Otherwise the key would be empty and tell
    // nothing about the book.
    QTest::newRow("article alone") << "The"
                                   << "the";
    QTest::newRow("blanks and marks around") << "  --The  Hobbit!! "
                                             << "hobbit";
    // Without the comma the last word is taken as part of the title. The comma is what marks an
    // article as moved behind.
    QTest::newRow("article after, no comma") << "Hobbit the"
                                             << "hobbit the";
    // One article is dropped and the other is left as the title. Taking off both would leave an
    // empty key.
    QTest::newRow("articles both ends") << "A, The"
                                        << "the";
    // A title made of marks has an empty key. Two such titles are not thereby the same book, so
    // whoever compares keys has to treat the empty one apart.
    QTest::newRow("marks alone") << "?!"
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestImportSources::comparesTitles()
{
    QFETCH(QString, title);
    QFETCH(QString, compared);
    QCOMPARE(BookImport::comparableTitle(title), compared);
}

// A book the catalogue holds is found by its ISBN in either form, else by its title and an
// author written otherwise; within the file likewise.
void TestImportSources::findsDuplicatesByIsbnThenTitleAndAuthor()
{
    TempCatalogue catalogue;
    // The arguments are the title, the price and the year. The book gets a ten-digit ISBN below,
    // and the file names it with thirteen digits, so the match needs both brought to one form.
    const int rings = catalogue.addBook(QStringLiteral("The Lord of the Rings"), 12, 1954);
    catalogue.exec(QStringLiteral("update tblBook set BookISBN = '0007203543' where BookID = ?"), {rings});
    const int tolkien = catalogue.addAuthor(QStringLiteral("J. R. R."), QStringLiteral("Tolkien"));
    catalogue.exec(QStringLiteral("insert into tblBookAuthor values (?, ?)"), {rings, tolkien});
    const int hobbit = catalogue.addBook(QStringLiteral("Der kleine Hobbit"), 5, 1957);
    // Both books share the one author, so the author alone cannot identify either. It takes the
    // title too.
    catalogue.exec(QStringLiteral("insert into tblBookAuthor values (?, ?)"), {hobbit, tolkien});

    const QString text =
        QStringLiteral("Title,Author,ISBN,Year\n"
                       "Herr der Ringe,Someone Else,9780007203543,2001\n" // ISBN-13 of the same book
                       "\"Kleine Hobbit, Der\",J.R.R. Tolkien,,1998\n"    // title and author
                       "The Hobbit,J. R. R. Tolkien,,1937\n"              // a new book
                       "Hobbit,Tolkien,,1966\n"                           // the row above again
                       "Smith Papers,,0306406152,1990\n"
                       "Smith Papers Again,,978-0-306-40615-7,1991\n");
    BookImport::Source source;
    QString error;
    QVERIFY2(BookImport::readText(text, &source, &error), qPrintable(error));
    const BookImport::Plan plan =
        BookImport::plan(*catalogue.connect(), source, BookImport::guessMapping(source.header));
    QCOMPARE(plan.rows.size(), 6);
    using D = BookImport::Duplicate;
    using M = BookImport::DuplicateMatch;
    // This row's title and author both differ from the catalogue's, so the ISBN alone has to find
    // the book. It is asked first: where it matches, the reason given is Isbn.
    QCOMPARE(plan.rows[0].duplicate, D::InCatalogue);
    QCOMPARE(plan.rows[0].matchedBy, M::Isbn);
    QCOMPARE(plan.rows[0].sameAsBook, qlonglong(rings));
    // "Kleine Hobbit, Der" and "Der kleine Hobbit" have the same key, "kleine hobbit", and the
    // author matches although his initials are written without blanks. The ISBN cell is empty, so
    // the title and author decide.
    QCOMPARE(plan.rows[1].duplicate, D::InCatalogue);
    QCOMPARE(plan.rows[1].matchedBy, M::TitleAndAuthor);
    QCOMPARE(plan.rows[1].sameAsBook, qlonglong(hobbit));
    QCOMPARE(plan.rows[2].duplicate, D::None);
    QCOMPARE(plan.rows[3].duplicate, D::InFile);
    QCOMPARE(plan.rows[3].sameAsLine, 4);
    QCOMPARE(plan.rows[3].matchedBy, M::TitleAndAuthor);
    QCOMPARE(plan.rows[4].duplicate, D::None);
    // These two rows have no author and different titles, so nothing but the ISBN can join them:
    // 0306406152 and 978-0-306-40615-7 are the two forms of one number.
    QCOMPARE(plan.rows[5].duplicate, D::InFile);
    QCOMPARE(plan.rows[5].matchedBy, M::Isbn);
    QCOMPARE(BookImport::problemLines(plan).value(0),
             QStringLiteral("line 2: 'Herr der Ringe' is in the catalogue already (same ISBN)"));
    QCOMPARE(BookImport::problemLines(plan).value(2),
             QStringLiteral("line 5: 'Hobbit' is the same book as line 4 (same title and author)"));
}

// The books written for Goodreads or LibraryThing are in Goodreads' own form: read back, the file
// is recognised as Goodreads' and gives every book its title, authors, ISBN, topics and notes.
void TestImportSources::goodreadsExportComesBackAsItWent()
{
    TempCatalogue demo(TempCatalogue::Demo);
    const auto connection = demo.connect();
    // Gives the first demo book a valid ISBN, so the comparison of ISBNs below has a number to
    // follow through the export and back.
    connection->execute(QStringLiteral("update tblBook set BookISBN = '0306406152' where BookID = 1"));
    const QString path = QDir(demo.folder()).filePath(QStringLiteral("goodreads.csv"));
    QString error;
    QVERIFY2(GoodreadsCsv::write(*connection, path, &error), qPrintable(error));

    BookImport::Source source;
    QVERIFY2(BookImport::readFile(path, &source, &error), qPrintable(error));
    QCOMPARE(source.header, GoodreadsCsv::header());
    QCOMPARE(source.conventions.origin, ImportSources::Origin::Goodreads);
    // The file is planned against a catalogue without these books. Against the one it came from,
    // the rows would be duplicates.
    TempCatalogue empty;
    const BookImport::Plan plan =
        BookImport::plan(*empty.connect(), source, BookImport::guessMapping(source.header));
    const QList<BookCsv::Book> books = BookCsv::readBooks(*connection);
    // The loop below pairs books and rows by position, so the counts have to agree first. The
    // export must also keep the order of readBooks.
    QCOMPARE(plan.rows.size(), books.size());
    const auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    const int isbnAt = int(BookCsv::header().indexOf(QStringLiteral("ISBN"))) - BookCsv::ColumnCount;
    for (qsizetype i = 0; i < books.size(); ++i) {
        const BookCsv::Book& before = books[i];
        const BookCsv::Book& after = plan.rows[i].book;
        QVERIFY2(!plan.rows[i].isRefused(), qPrintable(plan.rows[i].reasons.join(u';')));
        QCOMPARE(after.title, before.title);
        // The order of authors may change on the way, so both lists are sorted. A book without
        // authors gives a list with one empty string on either side, and these are equal.
        QCOMPARE(sorted(BookCsv::authorsText(after.authors).split(QStringLiteral("; "))),
                 sorted(BookCsv::authorsText(before.authors).split(QStringLiteral("; "))));
        QCOMPARE(sorted(after.topics), sorted(before.topics));
        QCOMPARE(after.published, before.published);
        QCOMPARE(after.pages, before.pages);
        QCOMPARE(after.notes, before.notes);
        // Both sides are brought to thirteen digits, because the form may change between the
        // catalogue and the file and still be the same number.
        QCOMPARE(Isbn::toIsbn13(after.added.value(isbnAt).toString()),
                 Isbn::toIsbn13(before.added.value(isbnAt).toString()));
    }
}

// Asked to, an import gives a book the catalogue holds the row's values for the fields it lacks,
// keeps those it has, and adds no second book.
void TestImportSources::fillsInTheEmptyFieldsOfADuplicate()
{
    TempCatalogue catalogue;
    // The price is set and the year is 0, which counts as lacking. The book thus has fields of
    // both kinds, some to be kept and some to be filled.
    const int book = catalogue.addBook(QStringLiteral("Emma"), 12.5, 0);
    catalogue.exec(
        QStringLiteral("update tblBook set BookISBN = '0306406152', BookNotes = 'Mine' where BookID = ?"),
        {book});
    const QString text = QStringLiteral("Title,ISBN,Price,Year,Pages,Notes,Series,Cover\n"
                                        "Emma,9780306406157,99,1816,474,Theirs,Penguin Classics,Cloth\n"
                                        "Persuasion,,5,1817,,,,\n");
    BookImport::Source source;
    QString error;
    QVERIFY2(BookImport::readText(text, &source, &error), qPrintable(error));
    const auto connection = catalogue.connect();
    const BookImport::Plan plan =
        BookImport::plan(*connection, source, BookImport::guessMapping(source.header));
    QCOMPARE(plan.rows[0].sameAsBook, qlonglong(book));
    BookImport::Options options;
    options.fillEmptyFields = true;
    const BookImport::Result result = BookImport::run(*connection, plan, options);
    // Imported counts new books alone, here Persuasion. Emma is counted under booksFilledIn, so
    // the two numbers add up to the rows that were used.
    QCOMPARE(result.imported, 1);
    QCOMPARE(result.booksFilledIn, 1);
    QVERIFY2(BookImport::summary(result).contains(QStringLiteral("filled in the empty fields of 1 book")),
             qPrintable(BookImport::summary(result)));
    QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblBook")).toInt(), 2);
    QSqlQuery emma = connection->select(
        QStringLiteral(
            "select BookPrice, BookWhenPublished, BookPagesText, BookNotes, BookSeries, BookCover, BookISBN"
            " from tblBook where BookID = ?"),
        {book});
    // A query stands before its first row, and next() has to step onto it before a value can be
    // read. It also fails here if the book is gone.
    QVERIFY(emma.next());
    QCOMPARE(emma.value(0).toDouble(), 12.5);                   // kept
    QCOMPARE(emma.value(1).toInt(), 1816);                      // filled
    QCOMPARE(emma.value(2).toInt(), 100);                       // kept: the pages addBook gives
    QCOMPARE(emma.value(3).toString(), QStringLiteral("Mine")); // kept
    QCOMPARE(emma.value(4).toString(), QStringLiteral("Penguin Classics"));
    QCOMPARE(emma.value(5).toString(), QStringLiteral("Soft Back"));  // kept
    QCOMPARE(emma.value(6).toString(), QStringLiteral("0306406152")); // kept in its own form
}

namespace {

using Choices = QHash<int, BookImport::DuplicateChoice>;

// Each book of the catalogue as "title|year|notes", in the order they were added.
QStringList booksOf(const TempCatalogue& catalogue)
{
    // Opens a connection of its own, so the list shows what was written to the file of the
    // catalogue and not something another connection still holds. The connection is declared
    // before the query and so outlives it.
    QStringList books;
    const auto connection = catalogue.connect();
    QSqlQuery rows = connection->select(QStringLiteral(
        "select BookDescription, BookWhenPublished, ifnull(BookNotes, '') from tblBook order by BookID"));
    while (rows.next())
        books << QStringLiteral("%1|%2|%3")
                     .arg(rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString());
    return books;
}

} // namespace

// A row gives the two settings for the whole import, the choices for single lines, and the books
// expected afterwards in the order of their ids. The first two books are the catalogue's own, and
// imported ones follow in the order of the file.
void TestImportSources::eachDuplicateAsChosen_data()
{
    QTest::addColumn<bool>("importAll");
    QTest::addColumn<bool>("fillAll");
    // The key of a choice is the line in the file, so 2 is Emma and 5 is the second Persuasion. A
    // line that is not in the map goes by the settings for every row.
    QTest::addColumn<Choices>("choices");
    QTest::addColumn<QStringList>("books");
    using C = BookImport::DuplicateChoice;
    // The catalogue holds Emma (ISBN, no year, notes "Mine") and Sanditon (no notes). The file:
    // line 2 Emma by its ISBN, line 3 Sanditon by title and author, line 4 Persuasion (new),
    // line 5 Persuasion again.
    const QString emma = QStringLiteral("Emma|0|Mine");
    const QString emmaFilled = QStringLiteral("Emma|1816|Mine");
    const QString emmaAgain = QStringLiteral("Emma|1816|Theirs");
    const QString sanditon = QStringLiteral("Sanditon|0|");
    // Sanditon lacks both the year and the notes, so filling it gives the same text as importing
    // it anew. The two outcomes differ in the number of entries: a filled book takes the place of
    // the old one, an imported one is listed besides it.
    const QString sanditonFilled = QStringLiteral("Sanditon|1925|Unfinished");
    const QString sanditonAgain = QStringLiteral("Sanditon|1925|Unfinished");
    const QString persuasion = QStringLiteral("Persuasion|1817|");
    QTest::newRow("every one skipped, as before")
        << false << false << Choices{} << QStringList{emma, sanditon, persuasion};
    QTest::newRow("every one imported")
        << true << false << Choices{}
        << QStringList{emma, sanditon, emmaAgain, sanditonAgain, persuasion, persuasion};
    // A duplicate within the file has no catalogue's book to fill: it is skipped.
    QTest::newRow("every one filled in")
        << false << true << Choices{} << QStringList{emmaFilled, sanditonFilled, persuasion};
    // Sets all three choices against each other while both settings are off. Emma is filled but
    // keeps her note, Sanditon is there twice, and the second Persuasion is left out.
    QTest::newRow("one of each") << false << false
                                 << Choices{{2, C::FillEmptyFields}, {3, C::ImportAnyway}, {5, C::Skip}}
                                 << QStringList{emmaFilled, sanditon, sanditonAgain, persuasion};
    QTest::newRow("a row's own choice before every row's")
        << true << false << Choices{{2, C::Skip}, {3, C::FillEmptyFields}}
        << QStringList{emma, sanditonFilled, persuasion, persuasion};
    QTest::newRow("filling asked of a duplicate in the file skips it")
        << false << false << Choices{{5, C::FillEmptyFields}} << QStringList{emma, sanditon, persuasion};
}

// What becomes of each duplicate is the row's own choice, or else the one for every row; the
// window's plan and the file read twice (the command line's) carry the choices out alike.
void TestImportSources::eachDuplicateAsChosen()
{
    QFETCH(bool, importAll);
    QFETCH(bool, fillAll);
    QFETCH(Choices, choices);
    QFETCH(QStringList, books);
    const QByteArray text = "Title,Author,ISBN,Year,Notes\n"
                            "Emma,Jane Austen,9780306406157,1816,Theirs\n"
                            "Sanditon,\"Austen, J.\",,1925,Unfinished\n"
                            "Persuasion,Jane Austen,,1817,\n"
                            "Persuasion,Jane Austen,,1817,\n";
    BookImport::Options options;
    options.importDuplicates = importAll;
    options.fillEmptyFields = fillAll;
    options.choices = choices;
    // Runs the whole case twice, once with a plan held in memory and once with a file read in two
    // passes. Each run has a new catalogue, because the first import changes what the second would
    // find.
    for (const bool twoPasses : {false, true}) {
        TempCatalogue catalogue;
        const int emma = catalogue.addBook(QStringLiteral("Emma"));
        catalogue.exec(
            QStringLiteral("update tblBook set BookISBN = '0306406152', BookNotes = 'Mine' where BookID = ?"),
            {emma});
        const int sanditon = catalogue.addBook(QStringLiteral("Sanditon"));
        const int austen = catalogue.addAuthor(QStringLiteral("Jane"), QStringLiteral("Austen"));
        // Sanditon has an author and no ISBN, Emma an ISBN and no author, so each can be found in
        // one way alone. The file writes the author as "Austen, J.", and the initial has to match
        // the full first name.
        catalogue.exec(QStringLiteral("insert into tblBookAuthor values (?, ?)"), {sanditon, austen});
        const auto connection = catalogue.connect();
        QString error;
        if (twoPasses) {
            const QString path = QDir(catalogue.folder()).filePath(QStringLiteral("books.csv"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
            // Closed before the import opens it, since text still in the buffer of this object
            // would be missing from what the import reads.
            file.close();
            BookImport::FileImport import;
            QVERIFY2(import.open(path, &error), qPrintable(error));
            BookImport::Checked checked;
            QVERIFY2(import.check(*connection, BookImport::guessMapping(import.header()), &checked, &error),
                     qPrintable(error));
            QCOMPARE(checked.duplicates, 3);
            import.run(*connection, options);
        } else {
            BookImport::Source source;
            QVERIFY2(BookImport::readText(QString::fromUtf8(text), &source, &error), qPrintable(error));
            const BookImport::Plan plan =
                BookImport::plan(*connection, source, BookImport::guessMapping(source.header));
            QCOMPARE(plan.duplicates(), 3);
            BookImport::run(*connection, plan, options);
        }
        QCOMPARE(booksOf(catalogue), books);
    }
}

// Offered a Goodreads file, the import puts the books on its "to-read" shelf into the wish list
// and the others among the books; imported again, no wish is listed twice. Not asked to, every
// row is a book.
void TestImportSources::wantedBooksGoIntoTheWishList()
{
    // The first header names make the file Goodreads' own, which is what gives "Exclusive Shelf"
    // its meaning. The last row writes the shelf with capitals and has to be treated as the one
    // above it.
    const QByteArray text = "Book Id,Title,Author,Author l-f,Additional Authors,Publisher,Exclusive Shelf\n"
                            "1,Matilda,Roald Dahl,\"Dahl, Roald\",,Puffin,read\n"
                            "2,Middlemarch,George Eliot,\"Eliot, George\",,,to-read\n"
                            "3,The BFG,Roald Dahl,\"Dahl, Roald\",Quentin Blake,Cape,To-Read\n";
    for (const bool twoPasses : {false, true}) {
        TempCatalogue catalogue;
        const auto connection = catalogue.connect();
        const QString path = QDir(catalogue.folder()).filePath(QStringLiteral("goodreads.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        // Reads the file again at each call, so the duplicates are looked up in the catalogue as
        // it then is. The later calls depend on this: they expect to find what the first one
        // stored.
        const auto import = [&](bool intoWishList) {
            BookImport::Options options;
            options.wantedIntoWishList = intoWishList;
            QString error;
            if (twoPasses) {
                BookImport::FileImport read;
                // The lambda returns a result, and the checking macros of Qt Test return nothing
                // from the function they are in, so they cannot be used here. A file that does not
                // open ends the program instead.
                if (!read.open(path, &error))
                    qFatal("%s", qPrintable(error));
                BookImport::Checked checked;
                read.check(*connection, BookImport::guessMapping(read.header()), &checked, &error);
                return read.run(*connection, options);
            }
            BookImport::Source source;
            BookImport::readFile(path, &source, &error);
            return BookImport::run(
                *connection, BookImport::plan(*connection, source, BookImport::guessMapping(source.header)),
                options);
        };
        BookImport::Result result = import(true);
        QCOMPARE(result.imported, 1);
        QCOMPARE(result.wishesAdded, 2);
        QVERIFY2(BookImport::summary(result).contains(QStringLiteral("2 books put into the wish list")),
                 qPrintable(BookImport::summary(result)));
        QCOMPARE(booksOf(catalogue), QStringList{"Matilda|0|"});
        QSqlQuery wishes = connection->select(QStringLiteral(
            "select WishTitle, WishAuthors, ifnull(WishPublisher, '') from tblWish order by WishID"));
        QStringList listed;
        while (wishes.next())
            listed << QStringLiteral("%1|%2|%3")
                          .arg(wishes.value(0).toString(), wishes.value(1).toString(),
                               wishes.value(2).toString());
        // The wish keeps its authors as one text in the stored form, the additional author turned
        // and put behind the first. Middlemarch has no publisher, which leaves the last part
        // empty.
        QCOMPARE(listed,
                 (QStringList{"Middlemarch|Eliot, George|", "The BFG|Dahl, Roald; Blake, Quentin|Cape"}));

        // A wish linked to its author is the same wish.
        const int eliot = catalogue.addAuthor(QStringLiteral("George"), QStringLiteral("Eliot"));
        catalogue.exec(
            QStringLiteral("update tblWish set WishAuthors = null, WishAuthorID = ? where WishTitle = "
                           "'Middlemarch'"),
            {eliot});
        result = import(true);
        // The first import's two wishes are recognised, one by the text of its authors and one by
        // the author it is now linked to. They are counted as listed, and the table still has two
        // rows.
        QCOMPARE(result.wishesAdded, 0);
        QCOMPARE(result.wishesListed, 2);
        QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblWish")).toInt(), 2);

        // Without the option the shelf is not looked at and the two wanted books become ordinary
        // ones. Matilda is in the catalogue since the first call, which leaves two to import.
        result = import(false); // Matilda is skipped as a duplicate now
        QCOMPARE(result.imported, 2);
        // The wishes stay when their books come into the catalogue: this import neither adds to
        // the list nor takes anything off it.
        QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblWish")).toInt(), 2);
    }
}

// The catalogue's likely duplicates are its pairs of books of one ISBN (either form) or of one
// title and author written otherwise; a pair dismissed stays dismissed, and goes with its book.
void TestImportSources::findsLikelyDuplicatesInTheCatalogue()
{
    TempCatalogue catalogue;
    // Adds a book and returns its id. An empty surname or ISBN leaves that part out, so a book can
    // be set up to match in one way alone. A new author is entered for each call, which lets the
    // same person appear in several spellings.
    const auto book = [&](const char* title, const char* surname, const char* isbn = "") {
        const int id = catalogue.addBook(QString::fromUtf8(title));
        if (*isbn)
            catalogue.exec(QStringLiteral("update tblBook set BookISBN = ? where BookID = ?"),
                           {QString::fromLatin1(isbn), id});
        if (*surname) {
            const int author = catalogue.addAuthor(QString(), QString::fromUtf8(surname));
            catalogue.exec(QStringLiteral("insert into tblBookAuthor values (?, ?)"), {id, author});
        }
        return qlonglong(id);
    };
    const qlonglong rings = book("The Lord of the Rings", "Tolkien", "0007203543");
    const qlonglong ringsAgain = book("Lord of the rings, The", "TOLKIEN");
    // Has no author and a title of its own, so the ISBN is its one link to the first book. It is
    // not expected to pair with the second, which has no ISBN: being alike is not passed on from
    // one pair to another.
    const qlonglong herr = book("Der Herr der Ringe", "", "978-0-00-720354-3");
    const qlonglong soledad = book("Cien años de soledad", "García Márquez");
    const qlonglong soledadAgain = book("Cien Anos de Soledad!", "Garcia Marquez");
    book("Emma", "Austen");
    book("Emma", "Tennant"); // another author: another book
    book("Persuasion", "Austen");

    using M = DuplicateBooks::Match;
    const auto connection = catalogue.connect();
    // The order counts as well, since the comparison goes by position: the smaller id comes first
    // within a pair, and the pairs follow the ids. Each has the reason it was found by.
    QList<DuplicateBooks::Pair> expected{{rings, ringsAgain, M::TitleAndAuthor},
                                         {rings, herr, M::Isbn},
                                         {soledad, soledadAgain, M::TitleAndAuthor}};
    const auto pairsMatch = [](const QList<DuplicateBooks::Pair>& found,
                               const QList<DuplicateBooks::Pair>& wanted) {
        if (found.size() != wanted.size())
            return false;
        for (qsizetype i = 0; i < found.size(); ++i) {
            // The reason is compared on its own besides the pair, so the check holds whether or
            // not the equality of pairs takes it in.
            if (!(found[i] == wanted[i]) || found[i].matchedBy != wanted[i].matchedBy)
                return false;
        }
        return true;
    };
    QVERIFY(pairsMatch(DuplicateBooks::likelyPairs(*connection), expected));

    DuplicateBooks::dismiss(*connection, {ringsAgain, rings, M::TitleAndAuthor}); // either order
    DuplicateBooks::dismiss(*connection, {rings, ringsAgain, M::TitleAndAuthor}); // twice is once
    // The two dismissals name the same books in opposite order and count as one. Stored twice, the
    // pair would need two steps to bring back.
    QCOMPARE(DuplicateBooks::dismissedCount(*connection), 1);
    // Takes the dismissed pair out of the expectation. The first book's other pair, found by ISBN,
    // has to remain: what is dismissed is the pair and not the book.
    expected.removeFirst();
    QVERIFY(pairsMatch(DuplicateBooks::likelyPairs(*catalogue.connect()), expected));
    // A pair of one book is no pair.
    QVERIFY_THROWS_EXCEPTION(DbError, DuplicateBooks::dismiss(*connection, {rings, rings, M::Isbn}));

    catalogue.exec(QStringLiteral("delete from tblBook where BookID = ?"), {ringsAgain});
    // Removing a book takes its dismissals with it. An entry left behind would refer to a book
    // that no longer exists.
    QCOMPARE(DuplicateBooks::dismissedCount(*connection), 0);

    // A catalogue opened read-only before the table came has none: it lists its pairs, has
    // dismissed none, and its whole-catalogue export leaves the table's file out.
    catalogue.exec(QStringLiteral("drop table tblDismissedDuplicate"));
    // Connected after the table was dropped, so this connection meets a catalogue without it from
    // the start. The three calls that follow have to manage without the table and not fail with an
    // error from the database.
    const auto older = catalogue.connect();
    QVERIFY(pairsMatch(DuplicateBooks::likelyPairs(*older), expected));
    QCOMPARE(DuplicateBooks::dismissedCount(*older), 0);
    const QString folder = QDir(catalogue.folder()).filePath(QStringLiteral("csv"));
    QString error;
    QVERIFY2(CatalogueCsv::exportTo(*older, folder, &error), qPrintable(error));
    // The missing table gives no file at all, not an empty one, and the file for the books shows
    // that the export did run.
    QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("tblDismissedDuplicate.csv"))));
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("tblBook.csv"))));
}

// An import, its books written, a duplicate's book filled in and a wish listed, is one action of
// the history, undone at once; a dismissed pair is one too, and its undo lists the pair again.
void TestImportSources::importAndDismissalAreActionsOfTheHistory()
{
    TempCatalogue catalogue;
    const int emma = catalogue.addBook(QStringLiteral("Emma"));
    const int austen = catalogue.addAuthor(QStringLiteral("Jane"), QStringLiteral("Austen"));
    catalogue.exec(QStringLiteral("insert into tblBookAuthor values (?, ?)"), {emma, austen});
    const auto connection = catalogue.connect();
    // Taken after the setup and before the import, this is the state the undo has to bring back.
    const QStringList before = booksOf(catalogue);
    const int actionsBefore = int(History::actions(*connection).size());

    // Each line takes a different way: Emma is a duplicate by title and author and is filled in,
    // Persuasion is new, and Sanditon is on the "to-read" shelf and becomes a wish. One import
    // thus writes to the books and to the wishes.
    const QString text = QStringLiteral("Book Id,Title,Author,Author l-f,Year Published,Exclusive Shelf\n"
                                        "1,Emma,Jane Austen,\"Austen, Jane\",1816,read\n"
                                        "2,Persuasion,Jane Austen,\"Austen, Jane\",1817,read\n"
                                        "3,Sanditon,Jane Austen,\"Austen, Jane\",1925,to-read\n");
    BookImport::Source source;
    QString error;
    QVERIFY2(BookImport::readText(text, &source, &error), qPrintable(error));
    const BookImport::Plan plan =
        BookImport::plan(*connection, source, BookImport::guessMapping(source.header));
    BookImport::Options options;
    options.choices.insert(2, BookImport::DuplicateChoice::FillEmptyFields);
    options.wantedIntoWishList = true;
    const BookImport::Result result = BookImport::run(*connection, plan, options);
    QCOMPARE(result.imported, 1);
    QCOMPARE(result.booksFilledIn, 1);
    QCOMPARE(result.wishesAdded, 1);
    QCOMPARE(booksOf(catalogue), (QStringList{"Emma|1816|", "Persuasion|1817|"}));

    // Three kinds of change add a single entry to the history. Had each been written as an action
    // of its own, undoing the import would take several steps and could stop halfway.
    QCOMPARE(int(History::actions(*connection).size()), actionsBefore + 1);
    const std::optional<History::Action> import = History::nextUndo(*connection);
    QVERIFY(import);
    QCOMPARE(import->kind, History::Kind::Import);
    QCOMPARE(import->description, QStringLiteral("Imported 1 book, filled in 1 book and added 1 wish"));
    History::undo(*connection, import->id);
    // Covers both effects on the books: Persuasion is gone, and Emma has lost the year that was
    // filled in. The next line checks the wish, which is in another table.
    QCOMPARE(booksOf(catalogue), before);
    QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblWish")).toInt(), 0);

    // Two books of one title and author, said to be two books, and that undone.
    const int again = catalogue.addBook(QStringLiteral("Emma"));
    // The author was entered before the import and so is still there after the undo. Linking the
    // new book to the same author makes it a pair with the first Emma.
    catalogue.exec(QStringLiteral("insert into tblBookAuthor values (?, ?)"), {again, austen});
    QCOMPARE(DuplicateBooks::likelyPairs(*connection).size(), 1);
    // The pair is looked up again and passed on as found, with its reason, as a caller working
    // from the list would do.
    DuplicateBooks::dismiss(*connection, DuplicateBooks::likelyPairs(*connection).constFirst());
    QVERIFY(DuplicateBooks::likelyPairs(*connection).isEmpty());
    const std::optional<History::Action> dismissal = History::nextUndo(*connection);
    QVERIFY(dismissal);
    QCOMPARE(dismissal->name, QStringLiteral("Not Duplicates 'Emma' and 'Emma'"));
    // The action is tied to one book of the two, the one with the smaller id. Its name gives both
    // titles, which are alike here.
    QCOMPARE(dismissal->bookId, qint64(emma));
    History::undo(*connection, dismissal->id);
    // The pair is worked out anew from the books, so undoing the dismissal is enough to list it
    // again.
    QCOMPARE(DuplicateBooks::likelyPairs(*connection).size(), 1);
    QCOMPARE(DuplicateBooks::dismissedCount(*connection), 0);
}

// The mark is an apostrophe in front. It goes before a text that begins with =, +, -, @, a tab or
// a carriage return, and before one that begins with apostrophes followed by such a character.
// Other texts are written as they are.
void TestImportSources::marksFormulasForSpreadsheets_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    const auto row = [](const char* name, const QString& value, const QString& written) {
        QTest::newRow(name) << value << written;
    };
    row("hyperlink", "=HYPERLINK(\"http://x\",\"click me\")", "'=HYPERLINK(\"http://x\",\"click me\")");
    row("sum", "=1+1", "'=1+1");
    row("plus", "+44 20 7946", "'+44 20 7946");
    row("minus", "-5", "'-5");
    row("at", "@SUM(A1)", "'@SUM(A1)");
    row("tab", "\tindented", "'\tindented");
    row("carriage return", "\rx", "'\rx");
    // Text that already looks marked takes one more mark, so the import's unmarking is exact.
    row("looks marked", "'=x", "''=x");
    row("looks marked twice", "''-x", "'''-x");
    // The apostrophe here is followed by a letter, so the text does not look marked and is left
    // alone. If it were unmarked on reading, the title would lose a character that belongs to it.
    row("apostrophe alone", "'Tis Pity", "'Tis Pity");
    row("plain", "Emma", "Emma");
    row("inner equals", "a=b", "a=b");
    row("empty", "", "");
}

void TestImportSources::marksFormulasForSpreadsheets()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(Csv::markedForSpreadsheets(value), written);
    bool marked = false;
    // Goes the way back with the text as it was written. For "''=x" one mark comes off and "'=x"
    // remains, the value it started from, so adding and removing a mark cancel out.
    QCOMPARE(Csv::unmarked(written, &marked), value);
    // The flag has to say whether a mark was in fact removed, and that is so exactly where the
    // written text differs from the value.
    QCOMPARE(marked, written != value);
}

// A books export opened in a spreadsheet shows every field as text; read back, each field is the
// same as before, blanks that begin a marked field included.
void TestImportSources::booksCsvShowsNoFormulaAndRoundTripsExactly()
{
    TempCatalogue catalogue;
    // The first argument is the publisher's name and the second the place. Both begin like
    // formulas, so the columns that come from another table are covered along with the book's own.
    const int publisher = catalogue.addPublisher(QStringLiteral("-Minus Press"), QStringLiteral("=1+1"));
    const auto connection = catalogue.connect();
    // The values are bound and not written into the statement, so quotes, tabs and line ends reach
    // the table as they stand. Between them they have a formula, outer blanks, a tab, a line end
    // inside the text and one value that looks marked already.
    connection->execute(QStringLiteral("insert into tblBook (BookDescription, BookPublisherId, BookPagesInto,"
                                       " BookNotes, BookCondition) values (?, ?, ?, ?, ?)"),
                        {QStringLiteral("=HYPERLINK(\"http://example.org\",\"click me\")"), publisher,
                         QStringLiteral("  -ii-  "),
                         QStringLiteral("\tA note begun with a tab\n  and blanks  "),
                         QStringLiteral("'=already marked")});
    const int author = catalogue.addAuthor(QStringLiteral("Ann"), QStringLiteral("@Handle"));
    const int topic = catalogue.addTopic(QStringLiteral("+Plus"));
    // The catalogue is new, so the book just inserted has the id 1, and the author and topic are
    // linked to that.
    connection->execute(QStringLiteral("insert into tblBookAuthor values (1, ?)"), {author});
    connection->execute(QStringLiteral("insert into tblBookTopic values (1, ?)"), {topic});

    const QString path = QDir(catalogue.folder()).filePath(QStringLiteral("books.csv"));
    QString error;
    QVERIFY2(BookCsv::write(*connection, path, &error), qPrintable(error));
    const Csv::Table table = Csv::parse(Csv::decode(fileBytes(path)));
    // One record for the header and one for the book. The note contains a line end, and if it were
    // not quoted in the file it would make a third.
    QCOMPARE(table.records.size(), 2);
    // No field of the file begins as a formula would.
    for (const Csv::Record& record : table.records) {
        for (const QString& field : record.texts()) {
            // The empty field is ruled out first, because front() must not be called on an empty
            // string. The check covers the header names too.
            QVERIFY2(field.isEmpty() || !QStringLiteral("=+-@\t\r").contains(field.front()),
                     qPrintable(field));
        }
    }
    const QStringList fields = table.records[1].texts();
    QCOMPARE(fields[BookCsv::Title], QStringLiteral("'=HYPERLINK(\"http://example.org\",\"click me\")"));
    QCOMPARE(fields[BookCsv::PublisherPlace], QStringLiteral("'=1+1"));
    // This value already had an apostrophe before its equals sign and gets a second. With one
    // only, reading it back would take the value's own apostrophe for the mark and drop it.
    QCOMPARE(fields[BookCsv::Condition], QStringLiteral("''=already marked"));

    // The file is imported into another, empty catalogue, so the book is new there and each field
    // can come from nowhere but the file.
    TempCatalogue other;
    const auto target = other.connect();
    BookImport::Source source;
    QVERIFY2(BookImport::readFile(path, &source, &error), qPrintable(error));
    const BookImport::Plan plan = BookImport::plan(*target, source, BookImport::guessMapping(source.header));
    QVERIFY2(plan.problems().isEmpty(), qPrintable(BookImport::problemLines(plan).join(u'\n')));
    BookImport::run(*target, plan);
    const QList<BookCsv::Book> before = BookCsv::readBooks(*connection);
    const QList<BookCsv::Book> after = BookCsv::readBooks(*target);
    QCOMPARE(after.size(), 1);
    // Compares the books field by field in the form the export uses, after unmarking and storing.
    // The blanks around "-ii-" and at the end of the note have to be there, which a trimming
    // import would have lost.
    QCOMPARE(BookCsv::fieldsOf(after[0]), BookCsv::fieldsOf(before[0]));
}

// Makes a main function without a graphical application, so the tests run where there is no
// display. The moc output is included after it because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestImportSources)
#include "tst_importsources.moc"
