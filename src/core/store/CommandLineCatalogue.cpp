/*
 * Opens a catalogue for a command and turns any DbError into one line of text and an exit code.
 * open passes its errors to failed, which takes the number from exitCodeOf; a command whose later
 * work fails can call failed itself and so keep to the same codes.
 */
#include "CommandLineCatalogue.h"

#include "CatalogueShape.h"
#include "Connection.h"
#include "CurrentCatalogue.h"
#include "DbError.h"

#include <QTextStream>

namespace CommandLineCatalogue {

int exitCodeOf(const DbError& error)
{
    return error.isNoCatalogue() ? 2 : 1;
}

int failed(const DbError& error, const QString& path, QTextStream& errors)
{
    // A catalogue that cannot be used says so in its own words, naming the file.
    if (error.isUnusableCatalogue())
        errors << "tomekeep: " << error.description << Qt::endl;
    else if (error.isNoCatalogue())
        errors << "tomekeep: cannot open the catalogue " << path << ": " << error.description << Qt::endl;
    else
        errors << "tomekeep: the work on " << path << " failed: " << error.description << Qt::endl;
    return exitCodeOf(error);
}

int open(Connection& catalogue, const QString& path, QTextStream& errors, Check check)
{
    try {
        catalogue.setConnectionString(CurrentCatalogue::connectionStringFor(path));
        catalogue.open();
        if (check == Whole)
            CatalogueShape::checkWhole(catalogue);
        return 0;
    } catch (const DbError& error) {
        // The check may fail after the file has opened, so the connection is closed before
        // reporting.
        catalogue.close();
        return failed(error, path, errors);
    }
}

} // namespace CommandLineCatalogue
