/*
 * Checks ProgramFiles against small folder trees built in temporary directories, where `bin`
 * stands for the program's folder. The table-driven test creates files and compares the folder
 * chosen; the other two call install() for a read-only tree and then look at what
 * prepareUserCatalogues() leaves in the user's folder. No catalogue is opened as a database: the
 * files hold short texts, and these tell an installed copy from the user's own file.
 */
#include "ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Where the open screen's catalogue is, for a program in a build folder and in an installed
// prefix, and the first start of an installed program.
class TestProgramFiles final : public QObject
{
    Q_OBJECT

private slots:
    void catalogueFolderFollowsTheLayout_data();
    void catalogueFolderFollowsTheLayout();
    void firstStartCopiesTheInstalledCatalogues();
    void laterStartsKeepTheUsersCatalogues();
};

namespace {

// Makes the folders on the way and replaces the content of a file already there. A failing open
// marks the test as failed but returns from this helper alone.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString& path)
{
    // A file that cannot be opened reads as empty, which the callers' comparisons with non-empty
    // text then report.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// PREFIX/bin (the program) and PREFIX/share/tomekeep with read-only catalogues, as installed.
void install(const QTemporaryDir& prefix)
{
    QDir().mkpath(prefix.filePath(QStringLiteral("bin")));
    for (const char* name : {"share/tomekeep/Tomekeep2000.mdb", "share/tomekeep/demo/Tomekeep2000.mdb"}) {
        const QString path = prefix.filePath(QLatin1String(name));
        // The text names the file's own path, which tells the two catalogues apart after copying.
        // It is written before the permissions are taken away, as a read-only file could not be
        // opened for writing.
        writeFile(path, QByteArray("installed ") + name);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

} // namespace

void TestProgramFiles::catalogueFolderFollowsTheLayout_data()
{
    QTest::addColumn<QStringList>("files"); // under the prefix
    QTest::addColumn<bool>("userData");     // true: the user's data folder, false: the program's
    QTest::newRow("build folder") << QStringList{"bin/Tomekeep2000.mdb", "bin/demo/Tomekeep2000.mdb"}
                                  << false;
    QTest::newRow("installed prefix") << QStringList{"share/tomekeep/Tomekeep2000.mdb"} << true;
    QTest::newRow("a catalogue beside an installed program wins")
        << QStringList{"bin/Tomekeep2000.mdb", "share/tomekeep/Tomekeep2000.mdb"} << false;
    QTest::newRow("no catalogue anywhere: the program's folder") << QStringList{"bin/readme"} << false;
}

void TestProgramFiles::catalogueFolderFollowsTheLayout()
{
    QFETCH(QStringList, files);
    QFETCH(bool, userData);
    QTemporaryDir prefix;
    for (const QString& file : files)
        writeFile(prefix.filePath(file), "x");
    const QString program = prefix.filePath(QStringLiteral("bin"));
    const QString user = prefix.filePath(QStringLiteral("home/.local/share/Tomekeep"));
    QCOMPARE(ProgramFiles::catalogueFolder(program, user), userData ? user : program);
    // The installed folder is empty wherever the program's folder is used, also where
    // share/tomekeep has a catalogue but the one beside the program wins.
    QCOMPARE(ProgramFiles::installedDataFolder(program).isEmpty(), !userData);
}

void TestProgramFiles::firstStartCopiesTheInstalledCatalogues()
{
    QTemporaryDir prefix;
    install(prefix);
    const QString program = prefix.filePath(QStringLiteral("bin"));
    const QString user = prefix.filePath(QStringLiteral("home/.local/share/Tomekeep"));
    QVERIFY(ProgramFiles::prepareUserCatalogues(program, user));
    for (const char* name : {"Tomekeep2000.mdb", "demo/Tomekeep2000.mdb"}) {
        const QString copy = QDir(user).filePath(QLatin1String(name));
        QCOMPARE(readFile(copy), QByteArray("installed share/tomekeep/") + name);
        // The installed files are read-only, so a copy that kept their permissions could not be
        // changed by the user.
        QVERIFY2(QFileInfo(copy).isWritable(), name);
    }
    QVERIFY(!QFileInfo::exists(QDir(user).filePath(QStringLiteral("Tomekeep2000.mdb.part"))));
}

void TestProgramFiles::laterStartsKeepTheUsersCatalogues()
{
    QTemporaryDir prefix;
    install(prefix);
    const QString program = prefix.filePath(QStringLiteral("bin"));
    const QString user = prefix.filePath(QStringLiteral("home/.local/share/Tomekeep"));
    writeFile(QDir(user).filePath(QStringLiteral("Tomekeep2000.mdb")), "the user's books");
    // A catalogue already in place is no failure: true comes back and its text stays as it was.
    QVERIFY(ProgramFiles::prepareUserCatalogues(program, user));
    QCOMPARE(readFile(QDir(user).filePath(QStringLiteral("Tomekeep2000.mdb"))),
             QByteArray("the user's books"));

    // A build folder copies nothing.
    QTemporaryDir build;
    writeFile(build.filePath(QStringLiteral("bin/Tomekeep2000.mdb")), "x");
    const QString elsewhere = build.filePath(QStringLiteral("home"));
    // True again, though nothing is installed that could be copied, and the user's folder is not
    // even created.
    QVERIFY(ProgramFiles::prepareUserCatalogues(build.filePath(QStringLiteral("bin")), elsewhere));
    QVERIFY(!QFileInfo::exists(elsewhere));
}

QTEST_GUILESS_MAIN(TestProgramFiles)
#include "tst_programfiles.moc"
