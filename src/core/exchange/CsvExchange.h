#pragma once

#include <QStringList>

class QTextStream;

// The CSV exchange without a window, for scripts:
//   tomekeep --export-csv books|all|loans|wishlist|goodreads|tellico CATALOGUE OUT
//   tomekeep --import-csv FILE CATALOGUE
// "books" writes Books as CSV into the file OUT, "all" the whole catalogue as CSV files into
// the folder OUT, "loans" every loan with its borrower and "wishlist" the books wanted, each
// into the file OUT, "goodreads" the books as Goodreads' CSV (GoodreadsCsv) into the file OUT, "tellico"
// the books as a Tellico file (TellicoFile: a .tc zip of XML, not CSV) into the file OUT. An import
// reads Books as CSV from a file, or a whole catalogue from a folder written by "--export-csv all" (into an
// empty catalogue only); it is all or nothing: a row that cannot be stored refuses the whole file. A copy of
// the catalogue is made first. Exit codes: 0 done, 1 the work failed or rows were refused, 2 bad arguments or
// a file that is missing or is not a catalogue.
namespace CsvExchange {

constexpr const char* exportOption = "--export-csv";
constexpr const char* importOption = "--import-csv";

int exportCsv(const QStringList& arguments, QTextStream& errors);
int importCsv(const QStringList& arguments, QTextStream& errors);

} // namespace CsvExchange
