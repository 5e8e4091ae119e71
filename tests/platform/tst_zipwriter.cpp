/*
 * Writes archives with a ZipWriter on top of a FileWriter, then reads them back and compares every
 * byte. The bytes go from the test table through write() in pieces, and reach the target path only
 * at the FileWriter's commit(). The order is fixed: open the file, then beginEntry, write and
 * endEntry for each entry, then finish, then commit. The result is read by ZipReading and, where
 * installed, by the system's unzip. A second test stops inside an entry and expects an empty
 * folder.
 */
#include "FileWriter.h"
#include "ZipWriter.h"

#include "TestSupport.h"
#include "ZipReading.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Zip archives written entry by entry: what an unzip program reads back is every entry's bytes
// exactly, whatever their size and however they were handed over.
class TestZipWriter final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }
    void entriesComeBackExactly_data();
    void entriesComeBackExactly();
    void anUnfinishedArchiveLeavesNoFile();
};

using Entries = QList<std::pair<QString, QByteArray>>;
// The alias is needed here: the comma inside std::pair would split the macro's argument in two.
Q_DECLARE_METATYPE(Entries)

void TestZipWriter::entriesComeBackExactly_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<int>("piece"); // the bytes handed to write() at a time
    QByteArray noise(3 << 20, Qt::Uninitialized);
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    QRandomGenerator random(42);
    for (char& byte : noise)
        byte = char(random.bounded(256));
    QTest::newRow("one small text") << Entries{{"tellico.xml", "<?xml version=\"1.0\"?><a/>"}} << 7;
    QTest::newRow("an empty entry") << Entries{{"empty.txt", QByteArray()}} << 1;
    QTest::newRow("a name in UTF-8") << Entries{{QStringLiteral("images/Straße-日本.txt"), "x"}} << 1;
    QTest::newRow("bytes that do not compress")
        << Entries{{"noise.bin", noise}, {"after.txt", "and an entry after it"}} << 100000;
    // The text is 19 bytes, so 7,600,000 in all; a piece of 1 << 30 is larger and hands them over
    // in one call.
    QTest::newRow("much that compresses well, in one write")
        << Entries{{"repeated.txt", QByteArray("Tolkien, J. R. R.; ").repeated(400000)}} << (1 << 30);
}

void TestZipWriter::entriesComeBackExactly()
{
    QFETCH(Entries, entries);
    QFETCH(int, piece);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.zip"));
    FileWriter file(path);
    QVERIFY(file.open());
    ZipWriter zip(file);
    for (const auto& [name, bytes] : std::as_const(entries)) {
        zip.beginEntry(name);
        // The last piece is cut to what is left: 25 bytes by 7 go as 7, 7, 7 and 4. An empty entry
        // makes no call to write() at all.
        for (qsizetype from = 0; from < bytes.size(); from += piece)
            QVERIFY(zip.write(
                QByteArrayView(bytes).sliced(from, std::min<qsizetype>(piece, bytes.size() - from))));
        QVERIFY(zip.endEntry());
    }
    QVERIFY2(zip.finish(), qPrintable(zip.errorString()));
    QVERIFY2(file.commit(), qPrintable(file.errorString()));

    const ZipReading::Archive archive = ZipReading::readFile(path);
    QVERIFY2(archive.error.isEmpty(), qPrintable(archive.error));
    QCOMPARE(archive.entries.size(), entries.size());
    for (const auto& [name, bytes] : std::as_const(entries))
        QVERIFY2(archive.entries.value(name) == bytes, qPrintable(name));

    // And as an unzip program of the system reads it, where one is installed.
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        return;
    QProcess test;
    test.start(unzip, {QStringLiteral("-tq"), path});
    QVERIFY(test.waitForFinished(60000));
    QVERIFY2(test.exitCode() == 0, test.readAllStandardOutput().constData());
    const auto& [first, firstBytes] = entries.first();
    QProcess extract;
    // With -p unzip sends the bare bytes of the entry to its output, so they can be compared
    // directly.
    extract.start(unzip, {QStringLiteral("-p"), path, first});
    QVERIFY(extract.waitForFinished(60000));
    QVERIFY(extract.readAllStandardOutput() == firstBytes);
}

// An archive given up before its end is no file: the target stays as it was.
void TestZipWriter::anUnfinishedArchiveLeavesNoFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.zip"));
    {
        // The inner scope destroys zip first, then file, with the entry still open and nothing
        // committed.
        FileWriter file(path);
        QVERIFY(file.open());
        ZipWriter zip(file);
        zip.beginEntry(QStringLiteral("tellico.xml"));
        QVERIFY(zip.write("<tellico>"));
    }
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestZipWriter)
#include "tst_zipwriter.moc"
