/*
 * Writes the loans and the wishes out as CSV. Each export gathers its whole text in memory, header
 * first, and hands it to the file writer only once the reading is done, so a read that throws
 * leaves an earlier file alone. Headers and values are matched by position alone: a column added
 * to one needs the same place in the other.
 */
#include "LoanCsv.h"

#include "FileWriter.h"
#include "WishList.h"
#include "exchange/BookCsv.h"
#include "exchange/Csv.h"
#include "store/Connection.h"

#include <QSqlQuery>

namespace LoanCsv {
namespace {

// The mark in front lets spreadsheet programs recognise the text as UTF-8.
bool writeText(const QString& path, const QString& text, QString* error)
{
    const QByteArray bytes = QByteArray(Csv::byteOrderMark) + text.toUtf8();
    return FileWriter::writeFile(path, bytes, error);
}

} // namespace

const QStringList& loansHeader()
{
    static const QStringList header{"Book", "BookID", "Borrower", "Contact",
                                    "Lent", "Due",    "Returned", "Notes"};
    return header;
}

const QStringList& wishesHeader()
{
    static const QStringList header{"Title",       "Authors",  "Publisher", "Edition",
                                    "Most To Pay", "Priority", "Notes"};
    return header;
}

bool writeLoans(const Connection& catalogue, const QString& path, QString* error)
{
    QString text = Csv::record(loansHeader());
    // A deleted book's title and a deleted borrower's name are those the loan kept.
    QSqlQuery rows = catalogue.select(QStringLiteral(
        "select coalesce(b.BookDescription, l.LoanBookTitle), l.LoanBookID,"
        " coalesce(r.BorrowerName, l.LoanBorrowerName), r.BorrowerContact, l.LoanLent, l.LoanDue,"
        " l.LoanReturned, l.LoanNotes"
        " from tblLoan l left join tblBook b on b.BookID = l.LoanBookID"
        " left join tblBorrower r on r.BorrowerID = l.LoanBorrowerID"
        " order by l.LoanLent, l.LoanID"));
    while (rows.next()) {
        QStringList fields;
        // The header's length sets how many columns are read; a null, such as the contact of a
        // deleted borrower, becomes an empty field.
        for (int i = 0; i < loansHeader().size(); ++i)
            fields << rows.value(i).toString();
        text += Csv::record(fields);
    }
    // next() gives false on an error too, so without this check half a list would be written as
    // the whole.
    catalogue.throwIfCutShort(rows);
    return writeText(path, text, error);
}

bool writeWishes(const Connection& catalogue, const QString& path, QString* error)
{
    QString text = Csv::record(wishesHeader());
    for (const WishList::Wish& wish : WishList::all(catalogue)) {
        text += Csv::record({wish.title, wish.authors, wish.publisher, wish.edition,
                             wish.maxPrice ? BookCsv::plainMoney(*wish.maxPrice) : QString(),
                             WishList::priorityText(wish.priority), wish.notes});
    }
    return writeText(path, text, error);
}

} // namespace LoanCsv
