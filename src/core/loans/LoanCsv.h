#pragma once

#include <QString>
#include <QStringList>

class Connection;

// The loans and the wish list as CSV files, for spreadsheets (as "Books as CSV", UTF-8 with a
// header row): every loan, past and present, with its borrower's contact details, and every
// wish. Days are written ISO (2026-03-03), amounts as plain numbers with a point.
namespace LoanCsv {

// "Book", "BookID", "Borrower", "Contact", "Lent", "Due", "Returned", "Notes".
const QStringList& loansHeader();
// "Title", "Authors", "Publisher", "Edition", "Most To Pay", "Priority", "Notes".
const QStringList& wishesHeader();

// Write the file `path` whole (or leave it as it was); false with the reason. Throw DbError
// when the catalogue cannot be read.
bool writeLoans(const Connection& catalogue, const QString& path, QString* error);
bool writeWishes(const Connection& catalogue, const QString& path, QString* error);

} // namespace LoanCsv
