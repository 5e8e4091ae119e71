// The loans: the overdue count told at each open, the book screen's loan of the current book,
// the loans window opening and the printed list of loans, on a catalogue with one book in ten
// lent (half of them overdue), beside SQLite's own time for the same queries.
#include "BenchSupport.h"

#include "CatalogueFile.h"
#include "loans/LoanReports.h"
#include "loans/Loans.h"
#include "loans/frmLoans.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"

#include <QApplication>

namespace {

const QDate today(2026, 6, 1);

// One book in ten lent, the first half of them overdue on `today`, and a returned loan each.
void lendEveryTenthBook(const QString& path, int books)
{
    Connection catalogue(CurrentCatalogue::connectionStringFor(path));
    catalogue.open();
    catalogue.inTransaction([&] {
        const qint64 borrower = Loans::addBorrower(catalogue, QStringLiteral("Ann Smith"));
        for (int book = 1; book <= books; book += 10) {
            const bool overdue = book < books / 2;
            const qint64 past = Loans::lend(catalogue, book, borrower, QDate(2025, 1, 1), QDate(2025, 2, 1));
            Loans::giveBack(catalogue, past, QDate(2025, 1, 20));
            Loans::lend(catalogue, book, borrower, QDate(2026, 4, 1),
                        overdue ? QDate(2026, 5, 1) : QDate(2026, 7, 1));
        }
    });
}

void benchLoans(const Bench::Context& context, Bench::Report& report)
{
    const QString copy = context.freshCopy(QStringLiteral("loans"));
    lendEveryTenthBook(copy, context.books);
    Connection catalogue(CurrentCatalogue::connectionStringFor(copy));
    catalogue.open();
    const int runs = Bench::readRunsFor(context.books);
    const QString day = Loans::isoText(today);
    const double overdue = Bench::bestOf(runs, [&] { Loans::overdueCount(catalogue, today); });
    report.add(QStringLiteral("loans: overdue count at open"), context.books, overdue,
               Bench::sqliteTime(copy, QStringLiteral("select count(*) from tblLoan where LoanReturned is "
                                                      "null and LoanDue < '%1'")
                                           .arg(day)),
               1);
    const double current = Bench::bestOf(runs, [&] { Loans::currentLoanOf(catalogue, 11); });
    report.add(QStringLiteral("loans: the current book's loan (book screen)"), context.books, current, -1, 1);
    const double printed = Bench::bestOf(3, [&] { LoanReports::prepareLoans(catalogue, today)->layout(); });
    report.add(QStringLiteral("loans: list of loans laid out"), context.books, printed);
    catalogue.close();

    CatalogueFile::open(copy);
    const double window = Bench::bestOf(3, [] {
        frmLoans loans;
        loans.show();
        QApplication::processEvents();
    });
    CatalogueFile::close();
    report.add(QStringLiteral("loans window open"), context.books, window, -1,
               context.books <= 10000 ? 300 : -1);
}

const Bench::Registrar registrar("loans", benchLoans);

} // namespace
