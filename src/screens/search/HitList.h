#pragma once

#include <QString>

class Connection;
class QWidget;

// The hand-over from the search and browse screens to the book screen: they write book
// numbers into tblCriteriaHits, set FilterPending and open the book screen again, whose
// load then shows only those books.
namespace HitList {

// The number of books a search's select finds, stepping through its rows once. Throws DbError.
int count(Connection& connection, const QString& selectStatement);

// Replaces the hit list by the books `selectStatement` (a select of book numbers) finds.
// Both statements run in one transaction, so a failure leaves the old hit list. Throws DbError.
void fill(Connection& connection, const QString& selectStatement);

// Replaces the hit list by one book, on a connection of its own to the current catalogue.
// Throws DbError.
void fillWithBook(qint64 bookId);

// Sets FilterPending, closes the book screen if it is loaded and shows it again, so that
// its load runs filtered. When the book screen refuses to close (the user keeps an unsaved
// edit) nothing else happens and FilterPending is cleared again: a later, ordinary opening
// of the book screen must not come up filtered. False then.
bool showInBookScreen();

// fillWithBook, then showInBookScreen; a database error is shown to the user (titled
// `title`) and gives false.
bool showBook(QWidget* parent, qint64 bookId, const QString& title);

} // namespace HitList
