#pragma once

#include <QString>

class Connection;

// "Books as Tellico File": the books as Tellico keeps a book collection, a zip file (.tc)
// holding tellico.xml (Tellico's XML, http://periapsis.org/tellico/, a collection of type 2,
// books). Each field goes where Tellico has a place for it: title, authors, genres (our
// topics), publisher, binding (our cover), pub_year, pur_date (the year bought), pur_price,
// pages, comments (the notes), isbn, series, series_num, edition, signed, location, and cover
// (the book's front cover, under images/ in the zip); every other field, the collector's own
// included, is declared in the file as a field of its own under its caption, so Tellico shows
// it too.
namespace TellicoFile {

// The name of the XML inside the zip.
inline constexpr char entryName[] = "tellico.xml";
// Tellico's XML namespace.
inline constexpr char xmlNamespace[] = "http://periapsis.org/tellico/";

// Writes the catalogue's books to `path` (replaced only once the whole file is written).
// Returns false with the reason in `error`. Throws DbError when the catalogue cannot be read.
bool write(const Connection& catalogue, const QString& path, QString* error);

} // namespace TellicoFile
