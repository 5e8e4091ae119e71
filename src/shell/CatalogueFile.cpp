#include "CatalogueFile.h"

#include "store/CatalogueShape.h"
#include "store/CurrentCatalogue.h"

#include <QLocale>
#include <QSqlQuery>

namespace CatalogueFile {

bool hasCatalogueName(const QString& path)
{
    return path.endsWith(QLatin1String(CurrentCatalogue::catalogueFileName), Qt::CaseSensitive);
}

void open(const QString& path)
{
    {
        // Checked before anything changes: a file that is not a catalogue must leave the
        // program with no catalogue open, not with a path and no connection.
        Connection probe(CurrentCatalogue::connectionStringFor(path));
        probe.open();
        CatalogueShape::checkWhole(probe);
    }
    CurrentCatalogue& current = CurrentCatalogue::instance();
    current.setPath(path);
    try {
        current.openSharedConnection();
    } catch (...) {
        current.setPath(QString());
        throw;
    }
    current.setReportMoneyFormat(CurrentCatalogue::reportMoneyFormatFor(QLocale()));
}

QString catalogueName()
{
    const Connection* shared = CurrentCatalogue::instance().sharedConnection();
    if (!shared)
        return {};
    QSqlQuery rows = shared->select(QStringLiteral("select * from tblCatalogueControl"));
    if (!rows.next())
        return {};
    return rows.value(0).toString();
}

void close()
{
    CurrentCatalogue& current = CurrentCatalogue::instance();
    current.closeSharedConnection();
    current.setPath(QString());
}

} // namespace CatalogueFile
