// Borrowers, loans and the wish list as data: the store's rules (one open loan a book, dates in
// order, the history kept when a book or borrower goes), overdue on a fixed day, the loan in
// plain words, and the wish list kept out of the collection's figures.
#include "TestSupport.h"
#include "catalogue/CollectionCharts.h"
#include "catalogue/CollectionFigures.h"
#include "catalogue/ReportExport.h"
#include "exchange/CsvExchange.h"
#include "loans/Loans.h"
#include "loans/Today.h"
#include "loans/WishList.h"
#include "store/DbError.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using TestSupport::TempCatalogue;

namespace {

// Text that is not a real ISO day gives an invalid QDate rather than an error, and tests rely on
// it: day("") stands for a loan with no day due. A mistyped literal therefore turns silently into
// no date at all.
QDate day(const char* iso)
{
    return QDate::fromString(QLatin1String(iso), Qt::ISODate);
}

// The store's error for a statement, or 0 when it ran.
int refusal(Connection& connection, const QString& statement, const QVariantList& values = {})
{
    // Only DbError is turned into a number; an exception of another type passes through and fails
    // the calling test.
    try {
        connection.execute(statement, values);
    } catch (const DbError& error) {
        // An error that carries the number 0 comes back as -1, because 0 is kept for a statement
        // that ran. Without this, a refusal with no number would look like success.
        return error.number == 0 ? -1 : error.number;
    }
    return 0;
}

} // namespace

// Qt Test runs the private slots one by one. A slot whose name ends in _data fills a table, and
// the slot of the same name then runs once for each row. Each test that needs a store makes its
// own TempCatalogue, so no test depends on rows left by another and they can be run singly.
class tst_loans final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name, once, before the first test.
    void initTestCase() { TestSupport::initEnvironment(); }

    // The whole road: lent to a new borrower with a day due, overdue after it, returned, lent
    // again; the history holds both loans.
    void lentOverdueReturnedAndLentAgain()
    {
        // The catalogue is declared before the connection, so the connection is destroyed first,
        // while the catalogue still exists. Keep that order in each test.
        TempCatalogue catalogue;
        const int book = catalogue.addBook("Emma");
        const auto connection = catalogue.connect();
        const qint64 ann = Loans::addBorrower(*connection, "Ann Smith", "ann@example.org");
        Loans::lend(*connection, book, ann, day("2026-03-03"), day("2026-04-03"), "signed copy");

        const auto open = Loans::currentLoanOf(*connection, book);
        QVERIFY(open);
        QCOMPARE(open->borrowerName, QString("Ann Smith"));
        QCOMPARE(open->title, QString("Emma"));
        // The day due itself is not yet overdue: with 3 April due, the count is 0 on 3 April and 1
        // on 4 April.
        QCOMPARE(Loans::overdueCount(*connection, day("2026-04-03")), 0);
        QCOMPARE(Loans::overdueCount(*connection, day("2026-04-04")), 1);
        {
            // Today::date() is read only while this object lives, so the checks do not depend on
            // the clock of the machine. The block ends its life before the steps that follow.
            const Today::FixedDay fixed(day("2026-05-01"));
            QVERIFY(open->isOverdueOn(Today::date()));
            QCOMPARE(Loans::overdueCount(*connection, Today::date()), 1);
        }
        // The column is read directly rather than through Loans, to check the form in which the
        // day is stored.
        QCOMPARE(catalogue.scalar("select LoanLent from tblLoan").toString(), QString("2026-03-03"));

        Loans::giveBack(*connection, open->id, day("2026-04-10"));
        QVERIFY(!Loans::currentLoanOf(*connection, book));
        // The same 1 May that counted one overdue loan above now counts none, as a returned loan
        // is no longer overdue however late it came back.
        QCOMPARE(Loans::overdueCount(*connection, day("2026-05-01")), 0);
        const qint64 bob = Loans::addBorrower(*connection, "Bob Jones");
        // An invalid QDate as the last day means no day due. This second loan is accepted only
        // because the first was given back.
        Loans::lend(*connection, book, bob, day("2026-06-01"), QDate());

        const QList<Loans::Loan> loans = Loans::loansOfBook(*connection, book);
        QCOMPARE(loans.size(), 2);
        // The loans of a book come latest first: Bob's of 1 June stands before Ann's of 3 March.
        QCOMPARE(loans[0].borrowerName, QString("Bob Jones"));
        QVERIFY(loans[0].isOpen());
        QCOMPARE(loans[1].returned, day("2026-04-10"));
        // By borrower the order is the reverse of the one above, Ann before Bob, which shows that
        // the sort asked for is applied.
        QCOMPARE(Loans::history(*connection, Loans::HistoryOrder::ByBorrower).first().borrowerName,
                 QString("Ann Smith"));
        QCOMPARE(Loans::loansOfBorrower(*connection, ann).size(), 1);
    }

    // A book is on one loan at a time: the store refuses a second open loan however it is
    // written, and the program says so in words.
    void oneOpenLoanABook()
    {
        TempCatalogue catalogue;
        const int book = catalogue.addBook("Emma");
        const auto connection = catalogue.connect();
        const qint64 ann = Loans::addBorrower(*connection, "Ann");
        const qint64 bob = Loans::addBorrower(*connection, "Bob");
        Loans::lend(*connection, book, ann, day("2026-03-03"), QDate());
        // The error is caught by hand because its wording is checked as well as its type. QFAIL
        // leaves the test at once if the second loan goes through.
        try {
            Loans::lend(*connection, book, bob, day("2026-03-04"), QDate());
            QFAIL("a book on loan was lent again");
        } catch (const DbError& error) {
            QVERIFY2(error.description.contains("on loan already"), qPrintable(error.description));
        }
        // This insert goes round Loans::lend. It sets no LoanReturned, so the row would be a
        // second open loan of the same book, and the store itself must refuse it as a duplicate
        // key.
        QCOMPARE(
            refusal(*connection,
                    "insert into tblLoan (LoanBookID, LoanBorrowerID, LoanLent) values (?, ?, '2026-03-05')",
                    {book, bob}),
            int(DbError::DuplicateKey));
        // Only Ann's loan is there, so neither refused attempt left a row behind.
        QCOMPARE(catalogue.scalar("select count(*) from tblLoan").toInt(), 1);
    }

    // Dates: real days only, the day due and the day returned never before the day lent.
    void datesInOrder_data()
    {
        // All three days are text, with an empty string for a day that is not set; stored tells
        // whether the store should accept the row.
        QTest::addColumn<QString>("lent");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("returned");
        QTest::addColumn<bool>("stored");
        // Equal days are the limit that is still allowed; the row with the day due one day earlier
        // is refused.
        QTest::newRow("due the same day") << "2026-03-03"
                                          << "2026-03-03"
                                          << "" << true;
        QTest::newRow("no day due") << "2026-03-03"
                                    << ""
                                    << "" << true;
        QTest::newRow("due before lent") << "2026-03-03"
                                         << "2026-03-02"
                                         << "" << false;
        QTest::newRow("returned before lent") << "2026-03-03"
                                              << ""
                                              << "2026-03-01" << false;
        // The form is right but February has no 30th, so a check of the pattern alone would let
        // this through. The next row is the opposite case, a real day in the wrong form.
        QTest::newRow("not a day") << "2026-02-30"
                                   << ""
                                   << "" << false;
        QTest::newRow("not ISO") << "03/03/2026"
                                 << ""
                                 << "" << false;
    }
    void datesInOrder()
    {
        QFETCH(QString, lent);
        QFETCH(QString, due);
        QFETCH(QString, returned);
        QFETCH(bool, stored);
        TempCatalogue catalogue;
        const int book = catalogue.addBook("Emma");
        const auto connection = catalogue.connect();
        const qint64 ann = Loans::addBorrower(*connection, "Ann");
        // A day that is not set must reach the store as null. An empty string would be a value,
        // and one that is not a day.
        const auto orNull = [](const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); };
        // The days are bound as raw text and not passed through day(), which would turn
        // "2026-02-30" into an invalid date before the store could judge it.
        const int refused = refusal(*connection,
                                    "insert into tblLoan (LoanBookID, LoanBorrowerID, LoanLent, LoanDue, "
                                    "LoanReturned) values (?, ?, ?, ?, ?)",
                                    {book, ann, lent, orNull(due), orNull(returned)});
        // Only acceptance or refusal is compared, so a row does not say which rule turned it down.
        QCOMPARE(refused == 0, stored);
    }

    // The program's own check speaks before the store refuses.
    void dueBeforeLentIsRefusedWithAMessage()
    {
        // An empty answer from checkLend means that the loan may be made; otherwise the answer is
        // the sentence for the user. The same day and no day due both pass.
        QVERIFY(Loans::checkLend(day("2026-03-03"), day("2026-03-03")).isEmpty());
        QVERIFY(Loans::checkLend(day("2026-03-03"), QDate()).isEmpty());
        QCOMPARE(Loans::checkLend(day("2026-03-03"), day("2026-03-01")),
                 QString("The day due cannot be before the day the book is lent."));
        TempCatalogue catalogue;
        const int book = catalogue.addBook("Emma");
        const auto connection = catalogue.connect();
        const qint64 ann = Loans::addBorrower(*connection, "Ann");
        // lend must refuse the same dates by throwing, and the count below shows that no row was
        // written.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 Loans::lend(*connection, book, ann, day("2026-03-03"), day("2026-03-01")));
        QCOMPARE(catalogue.scalar("select count(*) from tblLoan").toInt(), 0);
    }

    // A deleted book's loans stay, with its title; a borrower with a book out is kept, one
    // whose books are back goes and leaves their name in the history.
    void historyOutlivesBooksAndBorrowers()
    {
        TempCatalogue catalogue;
        const int emma = catalogue.addBook("Emma");
        const int persuasion = catalogue.addBook("Persuasion");
        const auto connection = catalogue.connect();
        const qint64 ann = Loans::addBorrower(*connection, "Ann");
        const qint64 bob = Loans::addBorrower(*connection, "Bob");
        // Three loans are set up: Emma to Ann and returned, then Emma and Persuasion to Bob, both
        // still out.
        const qint64 first = Loans::lend(*connection, emma, ann, day("2026-01-01"), QDate());
        Loans::giveBack(*connection, first, day("2026-01-20"));
        Loans::lend(*connection, emma, bob, day("2026-02-01"), day("2026-02-10"));
        Loans::lend(*connection, persuasion, bob, day("2026-02-01"), QDate());

        // Deleting the book empties LoanBookID in both of Emma's loans, the returned one and the
        // open one, but removes neither row.
        connection->execute("delete from tblBook where BookID = ?", {emma});
        QCOMPARE(catalogue.scalar("select count(*) from tblLoan where LoanBookID is null").toInt(), 2);
        const QList<Loans::Loan> byBook = Loans::history(*connection, Loans::HistoryOrder::ByBook);
        QCOMPARE(byBook.size(), 3);
        // Emma sorts before Persuasion, and the title is still known although the loan no longer
        // points to a book.
        QCOMPARE(byBook[0].title, QString("Emma"));
        QVERIFY(!byBook[0].bookId);

        QString reason;
        // deleteBorrower answers false and fills in the reason when it refuses. The two books it
        // names include Emma, whose loan is still open although the book's own record is gone.
        QVERIFY(!Loans::deleteBorrower(*connection, bob, &reason));
        QVERIFY2(reason.contains("2 books on loan"), qPrintable(reason));
        // A plain delete that goes round Loans is refused too, so the rule does not rest on
        // deleteBorrower alone.
        QVERIFY(refusal(*connection, "delete from tblBorrower where BorrowerID = ?", {bob}) != 0);
        // Ann's one loan has been returned, so she can go. The history still has three loans, hers
        // under her name.
        QVERIFY(Loans::deleteBorrower(*connection, ann, &reason));
        const QList<Loans::Loan> afterwards = Loans::history(*connection, Loans::HistoryOrder::ByBorrower);
        QCOMPARE(afterwards.size(), 3);
        QCOMPARE(afterwards[0].borrowerName, QString("Ann"));
        QCOMPARE(Loans::borrowers(*connection).size(), 1);
        QCOMPARE(Loans::borrowers(*connection).first().booksOnLoan, 2);
    }

    // Current loans: the overdue first, the longest overdue first, then by the day due, those
    // without one last.
    void currentLoansOverdueFirst()
    {
        TempCatalogue catalogue;
        const auto connection = catalogue.connect();
        const qint64 ann = Loans::addBorrower(*connection, "Ann");
        // The loans are entered in an order that differs from the expected one, so the result
        // cannot come from the order of entry. On 1 April, "Later" is 22 days late, "Late" is 12,
        // and "Due later" has a month to go.
        const struct
        {
            const char* title;
            const char* due;
        } loans[]{
            {"No day", ""}, {"Due later", "2026-05-01"}, {"Late", "2026-03-20"}, {"Later", "2026-03-10"}};
        for (const auto& loan : loans)
            Loans::lend(*connection, catalogue.addBook(loan.title), ann, day("2026-03-01"), day(loan.due));
        QStringList order;
        // The "!" is added by isOverdueOn, so the comparison checks the order of the list and the
        // overdue test of each loan together.
        for (const Loans::Loan& loan : Loans::currentLoans(*connection, day("2026-04-01")))
            order << loan.title + (loan.isOverdueOn(day("2026-04-01")) ? "!" : "");
        QCOMPARE(order, (QStringList{"Later!", "Late!", "Due later", "No day"}));
        // The notice changes noun and verb for a single loan, and is empty when nothing is
        // overdue.
        QCOMPARE(Loans::overdueNotice(2), QString("2 loans are overdue (Edit > Loans)."));
        QCOMPARE(Loans::overdueNotice(1), QString("1 loan is overdue (Edit > Loans)."));
        QVERIFY(Loans::overdueNotice(0).isEmpty());
    }

    // The book is lent on 3 March 2026 in each row; today decides between "due" and "overdue
    // since".
    void loanInPlainWords_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("returned");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("words");
        QTest::newRow("due") << "2026-04-03"
                             << ""
                             << "2026-03-10"
                             << "Lent on 3 March 2026 to Ann Smith, due 3 April";
        QTest::newRow("no day due") << ""
                                    << ""
                                    << "2026-03-10"
                                    << "Lent on 3 March 2026 to Ann Smith";
        // The day due carries its year here because 2027 differs from 2026, the year of both the
        // loan and today. In the rows due on 3 April 2026 the year is left out.
        QTest::newRow("due next year") << "2027-01-05"
                                       << ""
                                       << "2026-03-10"
                                       << "Lent on 3 March 2026 to Ann Smith, due 5 January 2027";
        // Today is one day after the day due, the first day on which the wording changes.
        QTest::newRow("overdue") << "2026-04-03"
                                 << ""
                                 << "2026-04-04"
                                 << "Lent on 3 March 2026 to Ann Smith, overdue since 3 April";
        // A return outweighs the day due: the book came back a week late and today is later still,
        // yet the words speak only of the return, with its year.
        QTest::newRow("returned") << "2026-04-03"
                                  << "2026-04-10"
                                  << "2026-05-01"
                                  << "Lent on 3 March 2026 to Ann Smith, returned on 10 April 2026";
    }
    void loanInPlainWords()
    {
        QFETCH(QString, due);
        QFETCH(QString, returned);
        QFETCH(QString, today);
        QFETCH(QString, words);
        // The loan is filled in by hand, so describe is tested without a store. An empty due or
        // returned becomes an invalid date, which is how a Loan shows that the day is not set.
        Loans::Loan loan;
        loan.borrowerName = "Ann Smith";
        loan.lent = day("2026-03-03");
        loan.due = QDate::fromString(due, Qt::ISODate);
        loan.returned = QDate::fromString(returned, Qt::ISODate);
        QCOMPARE(Loans::describe(loan, QDate::fromString(today, Qt::ISODate)), words);
    }

    // Wishes: stored and read back whole, linked to an author or typed, and refused without a
    // title.
    void wishesStoredAndRead()
    {
        TempCatalogue catalogue;
        const int austen = catalogue.addAuthor("Jane", "Austen");
        const auto connection = catalogue.connect();
        WishList::Wish linked;
        linked.title = "Sanditon";
        // This wish names its author by id alone and leaves authors unset; the second wish does
        // the opposite.
        linked.authorId = austen;
        linked.publisher = "Clarendon";
        linked.edition = "First";
        linked.maxPrice = 250.5;
        linked.priority = WishList::High;
        linked.notes = "fine copy only";
        const qint64 id = WishList::save(*connection, linked);
        WishList::Wish typed;
        typed.title = "The Watsons";
        typed.authors = "J. Austen";
        typed.priority = WishList::Low;
        WishList::save(*connection, typed);

        const QList<WishList::Wish> wishes = WishList::all(*connection);
        QCOMPARE(wishes.size(), 2);
        QCOMPARE(wishes[0].id, id);
        // The name was never set on the wish, so it must have been read from the linked author's
        // record.
        QCOMPARE(wishes[0].authors, QString("Jane Austen"));
        // value_or turns a missing price into a failed comparison, as 0 is not 250.5.
        QCOMPARE(wishes[0].maxPrice.value_or(0), 250.5);
        QCOMPARE(wishes[1].authors, QString("J. Austen"));
        QVERIFY(!wishes[1].maxPrice);

        WishList::Wish untitled;
        // The title is blanks rather than empty, so blanks must count as no title.
        untitled.title = "  ";
        QVERIFY_THROWS_EXCEPTION(DbError, WishList::save(*connection, untitled));
        // The author's deletion leaves the wish, no longer linked.
        connection->execute("delete from tblAuthor where AuthorID = ?", {austen});
        QVERIFY(!WishList::find(*connection, id)->authorId);
        WishList::remove(*connection, id);
        // Of the two wishes saved, only the typed one is left; the refused one added nothing.
        QCOMPARE(WishList::count(*connection), 1);
    }

    // The wish list is not part of the collection: the statistics, the value and the charts'
    // figures are the same with and without wishes.
    void wishesLeaveTheCollectionsFiguresAlone()
    {
        TempCatalogue catalogue(TempCatalogue::Demo);
        const auto connection = catalogue.connect();
        // Each call reads all the figures afresh and flattens them into one list of text, so a
        // single comparison covers them all. A figure added here is checked before and after
        // without further change.
        const auto figures = [&] {
            const CollectionFigures::Statistics s = CollectionFigures::readStatistics(*connection);
            QStringList all{QString::number(s.books),
                            QString::number(s.totalValue, 'f', 4),
                            QString::number(s.averageCost, 'f', 4),
                            QString::number(s.expensive),
                            QString::number(s.cheapest),
                            QString::number(s.oldest.value_or(0)),
                            QString::number(CollectionFigures::totalValue(*connection), 'f', 4),
                            QString::number(CollectionCharts::bookCount(*connection))};
            // The label goes in with the value, so a topic that appears, disappears or moves also
            // shows as a difference.
            for (const auto& topic : CollectionCharts::valueByTopic(*connection).topics)
                all << topic.label + "=" + QString::number(topic.value);
            // The views behind the reports and labels are compared by number of rows only, not by
            // content.
            for (const char* view : {"qryReport01", "qryReport02", "qryReport03", "qryBookLabel01"})
                all << catalogue.scalar(QString("select count(*) from %1").arg(view)).toString();
            return all;
        };
        const QStringList before = figures();
        // The wishes carry prices from 1000 to 1004, 5010 in all, so wishes counted into the total
        // value would change it visibly.
        for (int i = 0; i < 5; ++i) {
            WishList::Wish wish;
            wish.title = QString("Wanted %1").arg(i);
            wish.maxPrice = 1000 + i;
            WishList::save(*connection, wish);
        }
        QCOMPARE(figures(), before);
    }

    // --export-pdf loans|wishlist|wishlist-pocket: a PDF each, one page saying so when there
    // is nothing to list, exit 0; a report name not known is refused with 2.
    void listsExportedFromTheCommandLine_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<int>("code");
        // Each report gets two rows, one with something to list and one without, and both must
        // exit with 0: an empty list is not an error.
        for (const char* report : {"loans", "wishlist", "wishlist-pocket"}) {
            QTest::addRow("%s", report) << QString(report) << true << 0;
            QTest::addRow("%s, nothing to list", report) << QString(report) << false << 0;
        }
        QTest::newRow("not a report") << "wishes" << true << 2;
    }
    void listsExportedFromTheCommandLine()
    {
        QFETCH(QString, report);
        QFETCH(bool, filled);
        QFETCH(int, code);
        TempCatalogue catalogue;
        if (filled) {
            const int book = catalogue.addBook("Emma");
            // The connection lives only in this block, so it is gone before exportPdf is given the
            // catalogue's folder.
            const auto connection = catalogue.connect();
            Loans::lend(*connection, book, Loans::addBorrower(*connection, "Ann"), day("2026-03-03"),
                        QDate());
            WishList::Wish wish;
            wish.title = "Sanditon";
            WishList::save(*connection, wish);
        }
        QTemporaryDir out;
        const QString pdf = out.filePath("list.pdf");
        QString messages;
        QTextStream errors(&messages);
        QCOMPARE(ReportExport::exportPdf({report, catalogue.folder(), pdf}, errors), code);
        // A refused report name has nothing more to check, as there is no PDF to read.
        if (code != 0)
            return;
        QProcess text;
        // pdftotext must be installed for this test. The last "-" sends the text to standard
        // output, and the wait below fails if the program cannot start or takes more than a
        // minute.
        text.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(text.waitForFinished(60000));
        const QString pages = QString::fromUtf8(text.readAllStandardOutput());
        // pdftotext ends each page with a form feed, so one form feed means one page.
        QCOMPARE(pages.count(u'\f'), 1);
        const bool saysNothing = pages.contains("no loans to list") || pages.contains("no books wanted");
        // The message and the title exclude each other: a filled list shows its title and no
        // message, an empty one the reverse.
        QCOMPARE(saysNothing, !filled);
        QCOMPARE(pages.contains(report == "loans" ? "Emma" : "Sanditon"), filled);
    }

    // --export-csv loans|wishlist: every loan with its borrower (a deleted book under the
    // title kept), every wish, days ISO and amounts with a point.
    void listsExportedAsCsv()
    {
        TempCatalogue catalogue;
        // Emma must be added first, because the expected line below gives its BookID as 1.
        const int emma = catalogue.addBook("Emma");
        const int gone = catalogue.addBook("Persuasion");
        {
            const auto connection = catalogue.connect();
            // The comma in the name is there to make the export put the field in quotes.
            const qint64 ann = Loans::addBorrower(*connection, "Ann, Smith", "ann@example.org");
            const qint64 first = Loans::lend(*connection, emma, ann, day("2026-01-02"), day("2026-02-01"));
            Loans::giveBack(*connection, first, day("2026-01-20"));
            Loans::lend(*connection, gone, ann, day("2026-03-03"), QDate(), "signed");
            // The book is deleted while on loan, so its line in the CSV keeps the title but has an
            // empty BookID.
            connection->execute("delete from tblBook where BookID = ?", {gone});
            WishList::Wish wish;
            wish.title = "Sanditon";
            wish.maxPrice = 250.5;
            wish.priority = WishList::High;
            WishList::save(*connection, wish);
        }
        QTemporaryDir out;
        const auto exported = [&](const QString& what) {
            QString messages;
            QTextStream errors(&messages);
            const QString path = out.filePath(what + ".csv");
            // On failure the messages are returned as the only line, so the failed comparison
            // shows what the export said.
            if (CsvExchange::exportCsv({what, catalogue.folder(), path}, errors) != 0)
                return QStringList{messages};
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            // The first three bytes, the place of a UTF-8 byte order mark, are dropped before
            // decoding; otherwise the header line would not match. SkipEmptyParts removes the
            // empty piece after the last line end.
            return QString::fromUtf8(file.readAll().mid(3)).split("\r\n", Qt::SkipEmptyParts);
        };
        QCOMPARE(exported("loans"),
                 (QStringList{"Book,BookID,Borrower,Contact,Lent,Due,Returned,Notes",
                              "Emma,1,\"Ann, Smith\",ann@example.org,2026-01-02,2026-02-01,"
                              "2026-01-20,",
                              "Persuasion,,\"Ann, Smith\",ann@example.org,2026-03-03,,,signed"}));
        // The price 250.5 is written with two decimals as 250.50, and fields that were never set
        // stay empty between their commas.
        QCOMPARE(exported("wishlist"),
                 (QStringList{"Title,Authors,Publisher,Edition,Most To Pay,Priority,Notes",
                              "Sanditon,,,,250.50,High,"}));
    }
};

// The macro supplies main. The moc file is included after it because the class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_MAIN(tst_loans)
#include "tst_loans.moc"
