#pragma once

#include <QString>
#include <QStringList>

class Connection;

// "Books for Goodreads or LibraryThing": the books as the CSV file Goodreads exports, which
// Goodreads' and LibraryThing's imports read (and ours recognises): the title, the authors (the
// first as "Author" and "Author l-f", the others as "Additional Authors"), the ISBN in both forms,
// publisher, binding, pages, year, the topics as shelves and the notes as private notes.
namespace GoodreadsCsv {

const QStringList& header();

// Writes the catalogue's books to `path` (replaced only once the whole file is written). Returns
// false with the reason in `error`. Throws DbError when the catalogue cannot be read.
bool write(const Connection& catalogue, const QString& path, QString* error);

} // namespace GoodreadsCsv
