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

void open(const QString& path, const BeginReads& beginReads)
{
    // Checked before anything changes: a file that is not a catalogue must leave the program
    // with no catalogue open, not with a path and no connection. Its shape is checked as the
    // probe opens; the reads begun then run beside the whole-file check, and go with the
    // probe if it fails.
    const QString connectionString = CurrentCatalogue::connectionStringFor(path);
    auto probe = std::make_unique<Connection>(connectionString);
    probe->open();
    auto reads = std::make_unique<BegunReads>(std::move(probe));
    if (beginReads)
        beginReads(*reads, connectionString);
    CatalogueShape::checkWhole(reads->watcher());

    CurrentCatalogue& current = CurrentCatalogue::instance();
    current.setPath(path);
    try {
        current.openSharedConnection();
    } catch (...) {
        current.setPath(QString());
        throw;
    }
    current.setReportMoneyFormat(CurrentCatalogue::reportMoneyFormatFor(QLocale()));
    if (!reads->isEmpty())
        current.keepBegunReads(std::move(reads));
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
