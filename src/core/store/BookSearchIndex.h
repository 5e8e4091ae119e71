#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class Connection;

// The word index behind the quick filter: one row per book (SQLite FTS5, table
// tblBookSearch, rowid = BookID) holding the words of its title, authors, publisher, topics,
// notes, ISBN, series and location. Triggers on the tables those words come from keep it up to date, so no
// write of the store can leave it behind; the words of one book are gathered by the stored query
// qryBookSearchText.
namespace BookSearchIndex {

inline constexpr const char* tableName = "tblBookSearch";

// The index, its stored query, its triggers, and its rows for the books already there: the
// statements of the migration step that brings it into a catalogue.
QStringList createStatements();

// Whether the catalogue holds the index (a read-only catalogue of an older version does not).
bool isPresent(const Connection& connection);
// Whether the index holds one row for every book, and no other.
bool isComplete(const Connection& connection);
// Fills the index afresh from the books, in one transaction.
void rebuild(Connection& connection);
// For a connection to a catalogue that lacks the index and cannot be written: a temporary
// index of the connection's own (gone when it closes), read under the same name.
void buildTemporary(Connection& connection);

// Makes sure `connection` can search: rebuilds an index that is incomplete (when the file
// can be written), or builds a temporary one where there is none.
void prepareForSearch(Connection& connection);

// Writes of many rows at once (imports, generated catalogues) set the triggers aside and
// rebuild the index once at the end, inside their own transaction: several times faster
// than keeping it up to date row by row. setAside returns the triggers' statements, for
// restore to make them again. A catalogue without the index gives nothing and gets nothing.
QStringList setAside(Connection& connection);
void restore(Connection& connection, const QStringList& triggers);
// Likewise for a write of many rows that changed the words of some books only: indexes again
// the books the SELECT `books` (of BookIDs, with its bound `values`) gives, not every book.
void restoreFor(Connection& connection, const QStringList& triggers, const QString& books,
                const QVariantList& values);
// For a writer that makes a catalogue from Schema::createStatements() itself (the Jet
// conversion): the index's triggers, held back until the rows are in. The index is then
// filled at the first search.
bool isTrigger(const QString& statement);

// The forms in which the index may hold a word a user typed (an ISBN kept in its other
// form); one of them must begin a word of the book's.
using WordForms = std::function<QStringList(const QString& word)>;

// The index's query for what a user typed: every word (letters and digits, as the index
// splits them; digits joined by hyphens, as in an ISBN, are one), or one of its forms, must
// begin a word of the book's; empty when nothing was typed.
QString matchExpression(const QString& typed, const WordForms& formsOf = {});

} // namespace BookSearchIndex
