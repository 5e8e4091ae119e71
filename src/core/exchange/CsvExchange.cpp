/*
 * Runs the export and import of a catalogue from the command line, each call returning the
 * process's exit code. Both entry points check their arguments before anything is opened, then
 * open the catalogue and hand the work to the writer or reader for the chosen format. An import
 * goes one of two ways: a folder is taken as a whole catalogue, a file as a list of books. Either
 * way a copy of the catalogue is made before the first write. A DbError thrown while reading or
 * writing is caught at the entry points and turned into an exit code there.
 */
#include "CsvExchange.h"

#include "BookCsv.h"
#include "BookImport.h"
#include "CatalogueCsv.h"
#include "GoodreadsCsv.h"
#include "TellicoFile.h"
#include "backup/Backups.h"
#include "loans/LoanCsv.h"
#include "store/CommandLineCatalogue.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/DbError.h"

#include <QFileInfo>
#include <QTextStream>

namespace CsvExchange {
namespace {

const char* exportUsage =
    "usage: tomekeep --export-csv books|all|loans|wishlist|goodreads|tellico CATALOGUE OUT\n"
    "  books: the books as one CSV file OUT; all: every table as CSV files in the folder OUT;\n"
    "  loans: every loan with its borrower as one CSV file OUT; wishlist: the books wanted;\n"
    "  goodreads: the books as Goodreads' CSV, for Goodreads or LibraryThing;\n"
    "  tellico: the books as a Tellico file (.tc, a zip holding Tellico's XML) OUT";
const char* importUsage = "usage: tomekeep --import-csv FILE CATALOGUE\n"
                          "  FILE: books as CSV, or a folder written by --export-csv all";

// Every import starts from a copy of the catalogue; without one nothing is imported.
bool backedUpBeforeImport(Connection& catalogue, QTextStream& errors)
{
    const Backups::Outcome backup = Backups::backUp(catalogue, Backups::Reason::Import);
    if (!backup.ok)
        errors
            << "tomekeep: no copy of the catalogue could be made before the import, so nothing was imported: "
            << backup.error << Qt::endl;
    return backup.ok;
}

// The file is read twice, first to check every row, then to write them: it is never held whole.
int importBooks(Connection& catalogue, const QString& file, QTextStream& out, QTextStream& errors)
{
    // The steps depend on each other: open() gives the header the mapping is guessed from, check()
    // needs that mapping, and run() comes only after a check that refused no row. The copy is made
    // between check() and run(), so a file that is turned down costs no backup.
    BookImport::FileImport import;
    QString error;
    if (!import.open(file, &error)) {
        errors << "tomekeep: " << file << ": " << error << Qt::endl;
        return 1;
    }
    const BookImport::Mapping mapping =
        BookImport::guessMapping(import.header(), BookFields::ofCatalogue(catalogue));
    if (const QString problem = BookImport::mappingProblem(mapping); !problem.isEmpty()) {
        errors << "tomekeep: " << file << ": " << problem << Qt::endl;
        return 1;
    }
    BookImport::Checked checked;
    if (!import.check(catalogue, mapping, &checked, &error)) {
        errors << "tomekeep: " << file << ": " << error << Qt::endl;
        return 1;
    }
    out << "Recognised as " << ImportSources::nameOf(import.conventions().origin) << "." << Qt::endl;
    out << "Read " << checked.rows << " rows from " << file << "." << Qt::endl;
    for (const QString& warning : checked.warnings)
        out << "  warning: " << warning << Qt::endl;
    // Printed before the refusal below, so that the user sees which rows stand in the way as well
    // as how many.
    for (const QString& line : BookImport::problemLines(checked.problems))
        out << "  " << line << Qt::endl;
    // One refused row is enough to stop: with 1 of 200 refused, the other 199 are not imported
    // either.
    if (checked.refused > 0) {
        errors << "tomekeep: " << checked.refused << " of the rows cannot be stored; nothing was imported."
               << Qt::endl;
        return 1;
    }
    if (!backedUpBeforeImport(catalogue, errors))
        return 1;
    out << BookImport::summary(import.run(catalogue)) << Qt::endl;
    return 0;
}

int importCatalogue(Connection& catalogue, const QString& folder, QTextStream& out, QTextStream& errors)
{
    // Unlike a file of books, a folder has no separate check here: importFrom() is a single call,
    // so the copy has to come before it.
    if (!backedUpBeforeImport(catalogue, errors))
        return 1;
    QString error;
    if (!CatalogueCsv::importFrom(catalogue, folder, &error)) {
        errors << "tomekeep: nothing was imported: " << error << Qt::endl;
        return 1;
    }
    out << "Imported the whole catalogue from " << folder << "." << Qt::endl;
    return 0;
}

} // namespace

int exportCsv(const QStringList& arguments, QTextStream& errors)
{
    // value(0) gives an empty string when there are no arguments, so this line may run before the
    // count is checked; arguments[1] and arguments[2] may not.
    const QString what = arguments.value(0).trimmed().toLower();
    if (arguments.size() != 3 ||
        !QStringList{"books", "all", "loans", "wishlist", "goodreads", "tellico"}.contains(what)) {
        errors << exportUsage << Qt::endl;
        return 2;
    }
    const QString path = CurrentCatalogue::catalogueFileFor(arguments[1]);
    const QString out = arguments[2];
    Connection catalogue;
    if (const int failed = CommandLineCatalogue::open(catalogue, path, errors))
        return failed;
    QString error;
    try {
        // The last branch takes whatever is left, which is "all" because the list above let
        // nothing else through. A new format needs an entry in that list and a branch here; with
        // the list alone it would export the whole catalogue.
        const bool written = what == u"books"       ? BookCsv::write(catalogue, out, &error)
                             : what == u"goodreads" ? GoodreadsCsv::write(catalogue, out, &error)
                             : what == u"tellico"   ? TellicoFile::write(catalogue, out, &error)
                             : what == u"loans"     ? LoanCsv::writeLoans(catalogue, out, &error)
                             : what == u"wishlist"  ? LoanCsv::writeWishes(catalogue, out, &error)
                                                    : CatalogueCsv::exportTo(catalogue, out, &error);
        if (!written) {
            errors << "tomekeep: cannot write " << out << ": " << error << Qt::endl;
            return 1;
        }
    } catch (const DbError& failure) {
        return CommandLineCatalogue::failed(failure, path, errors);
    }
    return 0;
}

int importCsv(const QStringList& arguments, QTextStream& errors)
{
    if (arguments.size() != 2) {
        errors << importUsage << Qt::endl;
        return 2;
    }
    // The file comes first and the catalogue second, the other way round from an export.
    const QString file = arguments[0];
    const QString path = CurrentCatalogue::catalogueFileFor(arguments[1]);
    if (!QFileInfo::exists(file)) {
        errors << "tomekeep: " << file << " does not exist." << Qt::endl;
        return 2;
    }
    Connection catalogue;
    if (const int failed = CommandLineCatalogue::open(catalogue, path, errors))
        return failed;
    // Progress and warnings go to standard output, while failures go to the caller's stream, so a
    // script can separate the two.
    QTextStream out(stdout);
    try {
        if (QFileInfo(file).isDir()) {
            // Tested before importCatalogue(), so a folder of some other kind ends with code 2 and
            // no backup is made.
            if (!CatalogueCsv::isExportFolder(file)) {
                errors << "tomekeep: the folder " << file << " holds no catalogue written as CSV files."
                       << Qt::endl;
                return 2;
            }
            return importCatalogue(catalogue, file, out, errors);
        }
        return importBooks(catalogue, file, out, errors);
    } catch (const DbError& failure) {
        errors << "tomekeep: the import failed, nothing was written." << Qt::endl;
        return CommandLineCatalogue::failed(failure, path, errors);
    }
}

} // namespace CsvExchange
