// Dated copies of the catalogue: made while it is open, rotated, listed and restored.
#include "TestSupport.h"

#include "CatalogueFile.h"
#include "backup/Backups.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using Backups::Reason;
using TestSupport::TempCatalogue;

namespace {

// A fixed time, handed to the calls that would otherwise depend on the clock, makes file names and
// rotation predictable. Lying in December, it puts the last 12 months at January to December 2026.
const QDateTime now(QDate(2026, 12, 18), QTime(19, 30, 0));

struct Copy
{
    QDateTime made;
    Reason reason;
};

// "a3" = the third automatic copy, "m1" = the first made with Back Up Now.
QString nameOf(const Copy& copy, int index)
{
    // All reasons other than Manual share the letter a and one numbering, because rotation treats
    // them alike.
    return (copy.reason == Reason::Manual ? QStringLiteral("m") : QStringLiteral("a")) +
           QString::number(index);
}

} // namespace

// Lets a list of copies be a column of test data and be fetched again.
Q_DECLARE_METATYPE(QList<Copy>)

class TestBackups final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initEnvironment(); }

    void rotationKeepsNewestAndMonthlyAndManual_data();
    void rotationKeepsNewestAndMonthlyAndManual();
    void copiesTheOpenCatalogue();
    void copiesOfOneSecondGetTheirOwnNames();
    void unwritableFolderIsReported();
    void dailyCopyOncePerDay();
    void replacesTheCatalogueWithACopy();
    void refusesToRestoreWhatIsNotACatalogue();
    void commandLine();
    void damagedCatalogueIsNeverCopied();
    void restoreListMarksADamagedCopy();
    void copiesAreNoMoreOpenThanTheCatalogue();
    void leftoversOfAKilledCopyAreRemoved();
    void restoreKeepsTheFileAndItsLinks();
    void readOnlyCatalogueIsNotRestored();
    void fullDiskLosesNothing();
    void killedRestoreLeavesTheCatalogueAsItWas();
};

void TestBackups::rotationKeepsNewestAndMonthlyAndManual_data()
{
    QTest::addColumn<QList<Copy>>("copies"); // numbered by kind, in this order
    QTest::addColumn<QStringList>("remaining");

    QList<Copy> daily;
    // a25 is 24 hours old, from 17 December, so all 25 share one month. That month's newest is a1,
    // which is kept anyway, so the monthly rule saves none of a21 to a25.
    for (int i = 0; i < 25; ++i)
        daily.append({now.addSecs(-3600 * i), Reason::Daily}); // a1 newest ... a25 oldest
    QStringList newest;
    for (int i = 1; i <= 20; ++i)
        newest << QStringLiteral("a%1").arg(i);
    QTest::newRow("the newest 20 of one month") << daily << newest;

    // Both manual copies are older than a25, one by years and one by hours, so only their kind can
    // save them.
    QList<Copy> withManual = daily;
    withManual.append({now.addYears(-3), Reason::Manual});
    withManual.append({now.addSecs(-3600 * 30), Reason::Manual});
    QTest::newRow("Back Up Now copies are never deleted") << withManual
                                                          << (QStringList(newest) << "m1"
                                                                                  << "m2");

    // 20 copies this month, then three copies in each of the 14 months before.
    QList<Copy> monthly;
    // These take a1 to a20 and fill the newest 20 on their own, so an older copy can stay only
    // through the monthly rule.
    for (int i = 0; i < 20; ++i)
        monthly.append({now.addSecs(-60 * i), Reason::Revaluation});
    // Numbering goes on at a21. Month 1 is November 2026 with a21, a22 and a23 for the 20th, 10th
    // and 1st; month 14 is October 2025.
    for (int month = 1; month <= 14; ++month) {
        for (int day : {20, 10, 1})
            monthly.append({QDateTime(QDate(2026, 12, 1).addMonths(-month).addDays(day - 1), QTime(12, 0)),
                            Reason::Compaction});
    }
    // Each earlier month adds three numbers, and its first is its newest: month 1 gives a21, month
    // 2 gives a24 and month 11, January 2026, gives a51. December is covered by a1, so December
    // 2025 and the two months before it lose all their copies.
    QStringList keptMonthly = newest;
    // The newest copy (the 20th of the month) of each of the 11 months before this one.
    for (int month = 1; month <= 11; ++month)
        keptMonthly << QStringLiteral("a%1").arg(20 + 3 * (month - 1) + 1);
    QTest::newRow("the newest of each of the last 12 months") << monthly << keptMonthly;

    // The second copy is two years old and outside the 12 months, but it is among the newest 20
    // and so stays.
    QTest::newRow("fewer than 20") << QList<Copy>{{now, Reason::Import}, {now.addYears(-2), Reason::Daily}}
                                   << QStringList{"a1", "a2"};
}

void TestBackups::rotationKeepsNewestAndMonthlyAndManual()
{
    QFETCH(QList<Copy>, copies);
    QFETCH(QStringList, remaining);
    TempCatalogue catalogue;
    const QDir folder(Backups::folderFor(catalogue.path()));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    // Leads from a real file name back to the short name that the rows use.
    QHash<QString, QString> nameOfFile;
    int automatic = 0;
    int manual = 0;
    for (const Copy& copy : copies) {
        // Empty files will do, because the time and the reason stand in the name. The files' own
        // times are all nearly the same and would tell nothing.
        const QString file = Backups::fileNameOf(copy.made, copy.reason);
        QFile(folder.filePath(file)).open(QIODevice::WriteOnly);
        // Only the chosen branch is evaluated, so just the counter of the copy's own kind goes up.
        nameOfFile.insert(file, nameOf(copy, copy.reason == Reason::Manual ? ++manual : ++automatic));
    }
    // Files of other kinds in the folder are the user's, left alone.
    QFile(folder.filePath(QStringLiteral("my notes.txt"))).open(QIODevice::WriteOnly);

    Backups::rotate(catalogue.path(), now);

    // A file that is not in the table keeps its full name here, so an unexpected one shows in the
    // failed comparison.
    QStringList left;
    for (const QString& file : folder.entryList(QDir::Files)) {
        if (file != u"my notes.txt")
            left << nameOfFile.value(file, file);
    }
    // Sorted as text, a10 comes before a2, but it does so in both lists; only which copies are
    // left matters.
    left.sort();
    remaining.sort();
    QCOMPARE(left, remaining);
    QVERIFY(folder.exists(QStringLiteral("my notes.txt")));
}

void TestBackups::copiesTheOpenCatalogue()
{
    TempCatalogue catalogue;
    catalogue.addBook(QStringLiteral("Emma"));
    const auto connection = catalogue.connect();
    // The catalogue stays open, even with a change under way on its connection.
    connection->execute(
        QStringLiteral("insert into tblBook (BookDescription, BookPublisherId) values ('Persuasion', 1)"));
    const Backups::Outcome outcome = Backups::backUp(*connection, Reason::Revaluation, now);
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    // The name is built from the catalogue's base name, the date, the time with hyphens and the
    // reason in lower case. The listing below reads the time and the reason back from such a copy.
    QCOMPARE(QFileInfo(outcome.path).fileName(),
             QStringLiteral("Tomekeep2000 2026-12-18 19-30-00 revaluation.mdb"));
    QCOMPARE(QFileInfo(outcome.path).absolutePath(),
             QDir(catalogue.folder()).filePath(QStringLiteral("Backups")));
    // Two books: Emma and the one inserted just before through the same connection.
    QCOMPARE(Backups::bookCountOf(outcome.path), std::optional<qlonglong>(2));
    QVERIFY(connection->isOpen());

    const QList<Backups::Entry> entries = Backups::list(catalogue.path());
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].made, now);
    QCOMPARE(entries[0].reason, Reason::Revaluation);
    QCOMPARE(entries[0].size, QFileInfo(outcome.path).size());
    QCOMPARE(QDir(Backups::folderFor(catalogue.path())).entryList(QDir::Files).size(),
             1); // no partial file left
}

void TestBackups::copiesOfOneSecondGetTheirOwnNames()
{
    TempCatalogue catalogue;
    const auto connection = catalogue.connect();
    const Backups::Outcome first = Backups::backUp(*connection, Reason::Import, now);
    // The same time on purpose: without a number of its own this copy would clash with the first
    // one.
    const Backups::Outcome second = Backups::backUp(*connection, Reason::Manual, now);
    QVERIFY(first.ok && second.ok);
    QVERIFY(first.path != second.path);
    const QList<Backups::Entry> entries = Backups::list(catalogue.path());
    QCOMPARE(entries.size(), 2);
    // Both times are equal, so the order is decided by the sequence number, higher first.
    QCOMPARE(entries[0].path, second.path); // newest first
    QCOMPARE(entries[0].sequence, 2);
}

void TestBackups::unwritableFolderIsReported()
{
    TempCatalogue catalogue;
    // A file where the folder should be: it cannot be made (as with a read-only folder).
    QFile(Backups::folderFor(catalogue.path())).open(QIODevice::WriteOnly);
    // The temporary connection lives to the end of the whole statement, so the reference stays
    // valid during the copy.
    const Backups::Outcome outcome = Backups::backUp(*catalogue.connect(), Reason::Compaction, now);
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.error.contains(QStringLiteral("cannot be made")), qPrintable(outcome.error));
    // A failed copy gives no path, so a caller cannot take one for a file that exists.
    QVERIFY(outcome.path.isEmpty());
}

void TestBackups::dailyCopyOncePerDay()
{
    TempCatalogue catalogue;
    // Without a copy the daily one is due. A manual copy of the same day does not change that, but
    // a daily one does, still an hour later at 20:30; with the next day it is due again.
    QVERIFY(Backups::dailyCopyDue(catalogue.path(), now));
    QVERIFY(Backups::backUp(*catalogue.connect(), Reason::Manual, now).ok);
    QVERIFY(Backups::dailyCopyDue(catalogue.path(), now));
    QVERIFY(Backups::backUp(*catalogue.connect(), Reason::Daily, now).ok);
    QVERIFY(!Backups::dailyCopyDue(catalogue.path(), now.addSecs(3600)));
    QVERIFY(Backups::dailyCopyDue(catalogue.path(), now.addDays(1)));
}

void TestBackups::replacesTheCatalogueWithACopy()
{
    TempCatalogue catalogue;
    catalogue.addBook(QStringLiteral("Emma"));
    // The loans and the wish list are copied and put back with the books.
    catalogue.exec(QStringLiteral("insert into tblBorrower (BorrowerName) values ('Ann')"));
    // Both keys are 1 because the book and the borrower are the first rows of a new catalogue, so
    // they must be added before this.
    catalogue.exec(QStringLiteral("insert into tblLoan (LoanBookID, LoanBorrowerID, LoanLent) values (1, 1, "
                                  "'2026-03-03')"));
    catalogue.exec(QStringLiteral("insert into tblWish (WishTitle) values ('Sanditon')"));
    // Joins one value from each of the three tables into a single string. If one table came back
    // empty its part would be null and with it the whole result, so the comparison fails for a
    // loss in any of them.
    const QString loans = QStringLiteral("select (select group_concat(BorrowerName) from tblBorrower) || "
                                         "(select group_concat(LoanLent) from tblLoan) || "
                                         "(select group_concat(WishTitle) from tblWish)");
    const Backups::Outcome copy = Backups::backUpFile(catalogue.path(), Reason::Manual, now);
    QVERIFY(copy.ok);
    // The catalogue now differs from the copy both ways, with a book too many and a loan and a
    // wish too few. The restore has to undo both.
    catalogue.addBook(QStringLiteral("Persuasion"));
    catalogue.exec(QStringLiteral("delete from tblLoan"));
    catalogue.exec(QStringLiteral("delete from tblWish"));

    QString error;
    QVERIFY2(Backups::replaceCatalogue(copy.path, catalogue.path(), &error), qPrintable(error));
    QCOMPARE(catalogue.scalar(QStringLiteral("select group_concat(BookDescription) from tblBook")).toString(),
             QStringLiteral("Emma"));
    QCOMPARE(catalogue.scalar(loans).toString(), QStringLiteral("Ann2026-03-03Sanditon"));
    QVERIFY(QFile::exists(copy.path)); // the copy stays, to be restored again
    // The restore must leave neither a journal nor a temporary file beside the catalogue.
    QCOMPARE(QDir(catalogue.folder()).entryList(QDir::Files), QStringList{"Tomekeep2000.mdb"});
    // Still the one copy made above: the restore adds none of its own.
    QCOMPARE(QDir(Backups::folderFor(catalogue.path())).entryList(QDir::Files).size(), 1);
}

void TestBackups::refusesToRestoreWhatIsNotACatalogue()
{
    TempCatalogue catalogue;
    catalogue.addBook(QStringLiteral("Emma"));
    QDir().mkpath(Backups::folderFor(catalogue.path()));
    // The file carries the proper name of a daily copy, so it can only be refused for its content.
    const QString bad =
        QDir(Backups::folderFor(catalogue.path())).filePath(Backups::fileNameOf(now, Reason::Daily));
    QFile file(bad);
    file.open(QIODevice::WriteOnly);
    file.write("damaged");
    file.close();
    // No value, as opposed to 0, which would be a readable catalogue without books.
    QCOMPARE(Backups::bookCountOf(bad), std::nullopt);

    QString error;
    QVERIFY(!Backups::replaceCatalogue(bad, catalogue.path(), &error));
    QVERIFY2(error.contains(QStringLiteral("not a catalogue")), qPrintable(error));
    QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblBook")).toInt(), 1);
}

void TestBackups::commandLine()
{
    TempCatalogue catalogue;
    QString errors;
    QTextStream stream(&errors);
    // The exit codes: 2 for a missing argument or a missing file, 0 for a copy made, 1 for a
    // catalogue that is there but could not be copied. A folder is accepted in place of the file.
    QCOMPARE(Backups::backUpCommand({}, stream), 2);
    QCOMPARE(Backups::backUpCommand({catalogue.folder() + "/missing.mdb"}, stream), 2);
    QCOMPARE(Backups::backUpCommand({catalogue.folder()}, stream), 0);
    const QList<Backups::Entry> entries = Backups::list(catalogue.path());
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].reason, Reason::Scheduled);
    // rmdir removes only an empty folder, so the copy has to go first. A plain file then takes the
    // folder's place, and the next copy cannot be stored.
    QFile::remove(entries[0].path);
    QDir().rmdir(Backups::folderFor(catalogue.path()));
    QFile(Backups::folderFor(catalogue.path())).open(QIODevice::WriteOnly);
    QCOMPARE(Backups::backUpCommand({catalogue.path()}, stream), 1);
}

// A damaged catalogue is refused (exit 1, saying to restore), and the good copies stay: no
// damaged copy is stored and nothing is rotated out.
void TestBackups::damagedCatalogueIsNeverCopied()
{
    TempCatalogue catalogue;
    TestSupport::fillBooks(catalogue, 300);
    // Fills the folder up to the number that rotation keeps, so that a copy stored by mistake
    // could push a good one out.
    for (int day = 0; day < Backups::newestKept; ++day)
        QVERIFY(Backups::backUpFile(catalogue.path(), Reason::Scheduled, now.addDays(-day)).ok);
    // Taken before the damage, as the list that must be found unchanged at the end.
    const QStringList good = QDir(Backups::folderFor(catalogue.path())).entryList(QDir::Files);
    TestSupport::damageMiddle(catalogue.path());

    QString errors;
    QTextStream stream(&errors);
    QCOMPARE(Backups::backUpCommand({catalogue.path()}, stream), 1);
    // The stream buffers its text; unflushed, the string could still be empty when it is checked.
    stream.flush();
    QVERIFY2(errors.contains(QStringLiteral("is damaged")) && errors.contains(QStringLiteral("Restore")),
             qPrintable(errors));
    // SQLite's own wording about the damage must not reach the user.
    QVERIFY2(!errors.contains(QStringLiteral("btree")), qPrintable(errors));
    QCOMPARE(QDir(Backups::folderFor(catalogue.path())).entryList(QDir::Files), good);
}

void TestBackups::restoreListMarksADamagedCopy()
{
    TempCatalogue catalogue;
    TestSupport::fillBooks(catalogue, 300);
    const Backups::Outcome copy = Backups::backUpFile(catalogue.path(), Reason::Manual, now);
    QVERIFY(copy.ok);
    // The number of books and the soundness of the file are separate answers, and a good copy must
    // give both.
    QCOMPARE(Backups::checkCopy(copy.path).books, std::optional<qlonglong>(300));
    QVERIFY(Backups::checkCopy(copy.path).whole);
    // Only the copy is damaged. The catalogue stays good and must still have its 300 books after
    // the refused restore.
    TestSupport::damageMiddle(copy.path);
    QVERIFY(!Backups::checkCopy(copy.path).whole);

    // Nor is it restored.
    QString error;
    QVERIFY(!Backups::replaceCatalogue(copy.path, catalogue.path(), &error));
    QVERIFY2(error.contains(QStringLiteral("damaged")), qPrintable(error));
    QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblBook")).toInt(), 300);
}

namespace {

// Gives the nine permission bits. stat follows links, so for a link the answer is about the file
// behind it.
mode_t unixModeOf(const QString& path)
{
    // Zeroed first, so that a failed stat gives mode 0, which matches none of the modes expected
    // below.
    struct stat status
    {
    };
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 0777;
}

} // namespace

void TestBackups::copiesAreNoMoreOpenThanTheCatalogue()
{
    TempCatalogue catalogue;
    // The file and its folder get different modes, so the test can tell that a copy follows the
    // file and the Backups folder follows the catalogue's folder.
    QVERIFY(::chmod(QFile::encodeName(catalogue.path()).constData(), 0600) == 0);
    QVERIFY(::chmod(QFile::encodeName(catalogue.folder()).constData(), 0700) == 0);
    const Backups::Outcome copy = Backups::backUpFile(catalogue.path(), Reason::Manual, now);
    QVERIFY(copy.ok);
    QCOMPARE(unixModeOf(copy.path), mode_t(0600));
    QCOMPARE(unixModeOf(Backups::folderFor(catalogue.path())), mode_t(0700));

    // A folder made open before is closed as far as the catalogue's.
    QVERIFY(::chmod(QFile::encodeName(Backups::folderFor(catalogue.path())).constData(), 0755) == 0);
    // The next copy must take the mode the catalogue has now, not the one of the earlier copy.
    // Meanwhile the folder has to go back from 0755 to 0700.
    QVERIFY(::chmod(QFile::encodeName(catalogue.path()).constData(), 0640) == 0);
    const Backups::Outcome second = Backups::backUpFile(catalogue.path(), Reason::Manual, now);
    QVERIFY(second.ok);
    QCOMPARE(unixModeOf(second.path), mode_t(0640));
    QCOMPARE(unixModeOf(Backups::folderFor(catalogue.path())), mode_t(0700));
}

void TestBackups::leftoversOfAKilledCopyAreRemoved()
{
    TempCatalogue catalogue;
    const QString folder = Backups::folderFor(catalogue.path());
    QVERIFY(QDir().mkpath(folder));
    // Writes three leftovers of a copy that was cut short: the unfinished file, its SQLite
    // journal, and one with an extra piece in its name before the ending.
    const auto leaveParts = [&] {
        for (const char* name : {"Tomekeep2000 2026-12-18 19-00-00 scheduled.mdb.part",
                                 "Tomekeep2000 2026-12-18 19-00-00 scheduled.mdb.part-journal",
                                 "Tomekeep2000 2026-12-18 19-10-00 daily.mdb.Xy12ab.part"}) {
            QFile file(QDir(folder).filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(100000, 'p'));
        }
    };
    // The next open removes them,
    leaveParts();
    // Opening does the removal; closing again leaves the catalogue free for the copy made further
    // down.
    CatalogueFile::open(catalogue.path());
    CatalogueFile::close();
    // Hidden files are listed too, so that a leftover cannot go unnoticed.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    // and so does the next copy.
    leaveParts();
    const Backups::Outcome copy = Backups::backUpFile(catalogue.path(), Reason::Manual, now);
    QVERIFY(copy.ok);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(copy.path).fileName()});
}

// The restore writes into the catalogue's own file: a link to it, a second name of it, its
// owner and mode all stay.
void TestBackups::restoreKeepsTheFileAndItsLinks()
{
    TempCatalogue catalogue;
    catalogue.addBook(QStringLiteral("Emma"));
    const Backups::Outcome copy = Backups::backUpFile(catalogue.path(), Reason::Manual, now);
    QVERIFY(copy.ok);
    catalogue.addBook(QStringLiteral("Persuasion"));

    // The catalogue is reached through a link to a file elsewhere, and has a second name.
    const QString real = QDir(catalogue.folder()).filePath(QStringLiteral("real/Tomekeep2000.mdb"));
    QVERIFY(QDir().mkpath(QFileInfo(real).absolutePath()));
    // Moves the catalogue itself, so that the symbolic link made next can take its old path.
    QVERIFY(QFile::rename(catalogue.path(), real));
    QVERIFY(QFile::link(real, catalogue.path()));
    const QString second = QDir(catalogue.folder()).filePath(QStringLiteral("real/second.mdb"));
    // A hard link: a second name for the same file, which goes on showing the old content if the
    // restore puts a new file in place of the old.
    QCOMPARE(::link(QFile::encodeName(real).constData(), QFile::encodeName(second).constData()), 0);
    QCOMPARE(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    // Only the superuser may give a file away. For other users the owner stays as it is and the
    // comparison below still holds.
    if (::geteuid() == 0)
        QCOMPARE(::chown(QFile::encodeName(real).constData(), 65534, 65534), 0);
    struct stat before
    {
    };
    // Taken after the mode and owner are set, because this is the state that has to survive.
    QCOMPARE(::stat(QFile::encodeName(real).constData(), &before), 0);

    QString error;
    QVERIFY2(Backups::replaceCatalogue(copy.path, catalogue.path(), &error), qPrintable(error));
    struct stat after
    {
    };
    QCOMPARE(::stat(QFile::encodeName(real).constData(), &after), 0);
    QVERIFY(QFileInfo(catalogue.path()).isSymLink());
    // The same inode shows that the restore wrote into the existing file. A new file renamed over
    // it would have another inode and only one name.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_nlink, nlink_t(2));
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
    QCOMPARE(catalogue.scalar(QStringLiteral("select group_concat(BookDescription) from tblBook")).toString(),
             QStringLiteral("Emma"));
}

void TestBackups::readOnlyCatalogueIsNotRestored()
{
    TempCatalogue catalogue;
    const Backups::Outcome copy = Backups::backUpFile(catalogue.path(), Reason::Manual, now);
    QVERIFY(copy.ok);
    // Makes the catalogue differ from the copy, so a restore that did go through would change the
    // checksum. It has to come before the file is made read-only.
    catalogue.addBook(QStringLiteral("Persuasion"));
    const TestSupport::ReadOnlyFile readOnly(catalogue.path());
    if (!readOnly.isReadOnly())
        QSKIP("This system cannot make a file read-only for this user.");
    // A checksum of the whole file also notices a change that a query for the books would miss.
    const QByteArray before = TestSupport::fileChecksum(catalogue.path());
    QString error;
    QVERIFY(!Backups::replaceCatalogue(copy.path, catalogue.path(), &error));
    QVERIFY2(error.contains(QStringLiteral("read-only")), qPrintable(error));
    QCOMPARE(TestSupport::fileChecksum(catalogue.path()), before);
}

// On a full disk a copy fails with the system's reason and rotates nothing out, and a restore
// fails with the catalogue as it was; neither leaves a part of a file behind.
void TestBackups::fullDiskLosesNothing()
{
    TestSupport::SmallDisk disk(16 * 1024 * 1024);
    if (!disk.isMounted())
        QSKIP("a small file system cannot be mounted here (needs the superuser)");
    const QString path = disk.filePath(QStringLiteral("Tomekeep2000.mdb"));
    {
        // Built in the usual temporary folder and then copied over, so that of this only the
        // finished catalogue takes room on the small disk. The block's end removes the original.
        TempCatalogue made;
        TestSupport::fillBooks(made, 50);
        QVERIFY(QFile::copy(made.path(), path));
    }
    // One more than rotation keeps, all of one month: a copy made now would rotate one out.
    for (int day = 0; day <= Backups::newestKept; ++day)
        QVERIFY(Backups::backUpFile(path, Reason::Scheduled, now.addSecs(-3600 * (day + 1))).ok);
    // Read after the loop, so the comparison starts from whatever rotation has left by then.
    const QStringList copies = QDir(Backups::folderFor(path)).entryList(QDir::Files | QDir::Hidden);
    {
        // The block closes the connection before the disk is filled, so the deletion is finished
        // by then. It makes the catalogue differ from its copies, and a restore that wrote part of
        // one would show in the checksum.
        Connection catalogue(CurrentCatalogue::connectionStringFor(path));
        catalogue.open();
        catalogue.execute(QStringLiteral("delete from tblBook where BookID > 10"));
    }
    // From here on there is no room for new data, so whatever the test itself has to write must
    // come before.
    disk.fill();

    const Backups::Outcome copy = Backups::backUpFile(path, Reason::Scheduled, now);
    QVERIFY(!copy.ok);
    // In the system's words, or SQLite's ("database or disk is full").
    QVERIFY2(copy.error.contains(QStringLiteral("full")) ||
                 copy.error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
             qPrintable(copy.error));
    // The same names as before: the failed copy left no unfinished file and cost no older copy.
    QCOMPARE(QDir(Backups::folderFor(path)).entryList(QDir::Files | QDir::Hidden), copies);

    const QByteArray before = TestSupport::fileChecksum(path);
    QString error;
    // The list has the newest copy first, so this tries to restore the latest good one.
    QVERIFY(!Backups::replaceCatalogue(Backups::list(path).first().path, path, &error));
    QVERIFY2(!error.isEmpty(), "the failure says why");
    QCOMPARE(TestSupport::fileChecksum(path), before);
    // QDir sorts by name without regard to case, which puts "filler" first. Only the catalogue may
    // stand beside it, with no journal left over.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"filler", "Tomekeep2000.mdb"}));
}

// The restore stopped dead half way, as kill -9 or a power cut stops it: the catalogue's
// journal gives it back as it was, whole; a restore made after that succeeds.
void TestBackups::killedRestoreLeavesTheCatalogueAsItWas()
{
    // More pages than SQLite keeps in memory, so that the copy reaches the file before the end.
    TempCatalogue catalogue;
    TestSupport::fillBooks(catalogue, 12000);
    const Backups::Outcome copy = Backups::backUpFile(catalogue.path(), Reason::Manual, now);
    QVERIFY(copy.ok);
    // With BookID running from 1 to 12000 this removes 4000 books and leaves 8000, a count that
    // tells the catalogue from the copy.
    catalogue.exec(QStringLiteral("delete from tblBook where BookID % 3 = 0"));
    // Rewrites the file without the freed pages, so that its bytes and its length differ from the
    // copy's.
    catalogue.exec(QStringLiteral("vacuum"));
    // Count and checksum are both taken after the vacuum: this is the state the journal must bring
    // back.
    const int before = catalogue.scalar(QStringLiteral("select count(*) from tblBook")).toInt();
    const QByteArray bytesBefore = TestSupport::fileChecksum(catalogue.path());

    // This test program again, doing nothing but the restore, stopped after its first step.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TOMEKEEP_TEST_REPLACE_STOP"), QStringLiteral("8"));
    environment.insert(QStringLiteral("TK_RESTORE_COPY"), copy.path);
    environment.insert(QStringLiteral("TK_RESTORE_CATALOGUE"), catalogue.path());
    child.setProcessEnvironment(environment);
    // Starts this same executable; main sees TK_RESTORE_COPY in the environment and does the
    // restore instead of the tests.
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60000));
    // A normal exit would mean that the restore ran to its end or gave up, and then there would be
    // nothing to recover.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // This check and the next must come before any query: opening the database rolls the journal
    // back and removes the traces they look for. Without both, the recovery below would prove
    // nothing.
    QVERIFY2(QFile::exists(catalogue.path() + QStringLiteral("-journal")), "stopped inside the copy");
    QVERIFY2(TestSupport::fileChecksum(catalogue.path()) != bytesBefore, "the copy had reached the file");

    // The first query after the kill. SQLite finds the journal, writes the old pages back and only
    // then answers.
    QCOMPARE(catalogue.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblBook")).toInt(), before);
    // A journal that remained would be applied again to whatever is written later.
    QVERIFY(!QFile::exists(catalogue.path() + QStringLiteral("-journal")));
    QString error;
    QVERIFY2(Backups::replaceCatalogue(copy.path, catalogue.path(), &error), qPrintable(error));
    // All 12000 books of the copy are back, including the third deleted after it was made.
    QCOMPARE(catalogue.scalar(QStringLiteral("select count(*) from tblBook")).toInt(), 12000);
}

// Run with TK_RESTORE_COPY and TK_RESTORE_CATALOGUE, the program only restores (the kill test's
// child); otherwise it runs the tests.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Comes before the tests, since otherwise the child would run the whole suite and start a
    // child of its own.
    if (qEnvironmentVariableIsSet("TK_RESTORE_COPY")) {
        QString error;
        // The exit code alone tells whether the restore went through; the error text is not
        // printed.
        return Backups::replaceCatalogue(qEnvironmentVariable("TK_RESTORE_COPY"),
                                         qEnvironmentVariable("TK_RESTORE_CATALOGUE"), &error)
                   ? 0
                   : 1;
    }
    TestBackups tests;
    // Tells Qt Test where the sources are, which its own main macros would do if this program did
    // not need a main of its own.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tests, argc, argv);
}
#include "tst_backups.moc"
