#pragma once

#include "report/ReportDocument.h"

#include <QDate>

#include <memory>

class Connection;

// The printed lists of the loans and of the wish list. Neither is part of the catalogue's
// listings: they read tblLoan and tblWish alone. With nothing to list, each is one page that
// says so.
namespace LoanReports {

// The report names, as the report windows and the export know them.
inline constexpr const char* loansName = "rptLoans";
inline constexpr const char* wishListName = "rptWishList";

enum class PageSize
{
    A4,
    Pocket // A6, to carry round a book fair
};

// The books on loan, overdue first and marked, then those returned, latest first; `today`
// decides what is overdue. Throws DbError.
std::unique_ptr<Report::ReportDocument> prepareLoans(const Connection& catalogue, const QDate& today);
// The books wanted, by priority then title. Throws DbError.
std::unique_ptr<Report::ReportDocument> prepareWishList(const Connection& catalogue,
                                                        PageSize size = PageSize::A4);

// The layouts alone, for a list of `rows` rows (none: the page that says so).
Report::Definition loansDefinition(bool empty);
Report::Definition wishListDefinition(PageSize size, bool empty);

} // namespace LoanReports
