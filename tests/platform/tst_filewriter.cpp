#include "FileWriter.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The one writer of whole files: a file takes its target's place only when every byte reached
// the disk; otherwise the target stays as it was and nothing is left beside it.
class TestFileWriter final : public QObject
{
    Q_OBJECT

private slots:
    void streamsChunksIntoPlace();
    void failureKeepsTheEarlierFile_data();
    void failureKeepsTheEarlierFile();
    void keepsModesAndLinks();
    void leftoversOfAKilledWriterAreRemoved();
};

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

unsigned modeOf(const QString& path)
{
    struct stat status
    {
    };
    ::stat(QFile::encodeName(path).constData(), &status);
    return unsigned(status.st_mode & 0777);
}

} // namespace

void TestFileWriter::streamsChunksIntoPlace()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.csv"));
    QByteArray expected;
    {
        FileWriter file(target);
        QVERIFY(file.open());
        // Many small chunks and one larger than the buffer.
        for (int i = 0; i < 20000; ++i) {
            const QByteArray row = "row " + QByteArray::number(i) + "\r\n";
            QVERIFY(file.write(row));
            expected += row;
        }
        const QByteArray large(1024 * 1024, 'L');
        QVERIFY(file.write(large));
        expected += large;
        QVERIFY(file.write(QStringLiteral("é\r\n")));
        expected += "\xC3\xA9\r\n";
        // Nothing is in place until the file is whole.
        QVERIFY(!QFile::exists(target));
        QVERIFY(file.commit());
    }
    QCOMPARE(bytesOf(target), expected);
    QCOMPARE(filesIn(dir.path()), QStringList{"out.csv"});

    // A writer dropped uncommitted leaves the file as it was.
    {
        FileWriter file(target);
        QVERIFY(file.open());
        QVERIFY(file.write("something else"));
    }
    QCOMPARE(bytesOf(target), expected);
    QCOMPARE(filesIn(dir.path()), QStringList{"out.csv"});
}

void TestFileWriter::failureKeepsTheEarlierFile_data()
{
    QTest::addColumn<qint64>("free");
    QTest::addColumn<qint64>("size");
    QTest::newRow("disk full") << qint64(0) << qint64(100);
    QTest::newRow("8 KB free, 100 KB written") << qint64(8192) << qint64(100 * 1024);
    QTest::newRow("8 KB free, 1 MB written") << qint64(8192) << qint64(1024 * 1024);
}

void TestFileWriter::failureKeepsTheEarlierFile()
{
    QFETCH(qint64, free);
    QFETCH(qint64, size);
    TestSupport::SmallDisk disk(256 * 1024);
    if (!disk.isMounted())
        QSKIP("a small file system cannot be mounted here (needs the superuser)");
    const QString target = disk.filePath(QStringLiteral("out.csv"));
    QVERIFY(FileWriter::writeFile(target, "the earlier file", nullptr));
    disk.fill(free);

    FileWriter file(target);
    // The writes may all fit in the buffer; the failure then shows at the commit.
    if (file.open()) {
        const QByteArray chunk(1000, 'x');
        for (qint64 written = 0; written < size && file.write(chunk); written += chunk.size()) {
        }
        QVERIFY(!file.commit());
    }
    QCOMPARE(file.errorString(), QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QCOMPARE(bytesOf(target), QByteArray("the earlier file"));
    QCOMPARE(filesIn(disk.path()), (QStringList{"filler", "out.csv"}));
}

void TestFileWriter::keepsModesAndLinks()
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.csv"));
    QVERIFY(FileWriter::writeFile(real, "first", nullptr));
    QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    QVERIFY(QFile::link(real, link));

    // Through the link: the file it names is replaced and keeps its mode; the link stays.
    QVERIFY(FileWriter::writeFile(link, "second", nullptr));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(bytesOf(real), QByteArray("second"));
    QCOMPARE(modeOf(real), 0640u);

    // A mode asked for is the file's from the start.
    const QString secret = dir.filePath(QStringLiteral("secret.mdb"));
    FileWriter file(secret);
    file.setPermissions(0600);
    QVERIFY(file.open());
    QCOMPARE(modeOf(file.temporaryPath()), 0600u);
    QVERIFY(file.commit());
    QCOMPARE(modeOf(secret), 0600u);
}

void TestFileWriter::leftoversOfAKilledWriterAreRemoved()
{
    QTemporaryDir dir;
    const QString killed = dir.filePath(QStringLiteral("copy.mdb.a1b2c3.part"));
    QVERIFY(FileWriter::writeFile(killed, "half a copy", nullptr));
    QVERIFY(FileWriter::writeFile(killed + "-journal", "its journal", nullptr));
    QVERIFY(FileWriter::writeFile(dir.filePath(QStringLiteral("old.mdb.part-journal")), "journal", nullptr));
    QVERIFY(FileWriter::writeFile(dir.filePath(QStringLiteral("kept.mdb")), "a copy", nullptr));

    FileWriter atWork(dir.filePath(QStringLiteral("new.mdb")));
    QVERIFY(atWork.open());
    QCOMPARE(FileWriter::removeLeftovers(dir.path()), 3);
    QCOMPARE(filesIn(dir.path()), (QStringList{"kept.mdb", QFileInfo(atWork.temporaryPath()).fileName()}));
    QVERIFY(atWork.commit());
}

QTEST_GUILESS_MAIN(TestFileWriter)
#include "tst_filewriter.moc"
