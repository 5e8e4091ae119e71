#include "CatalogueFile.h"

#include "store/CatalogueShape.h"
#include "store/CurrentCatalogue.h"

#include <QLocale>
#include <QSqlQuery>
#include <QThread>

#include <future>

namespace CatalogueFile {

bool hasCatalogueName(const QString& path)
{
    return path.endsWith(QLatin1String(CurrentCatalogue::catalogueFileName), Qt::CaseSensitive);
}

namespace {

// The shared connection, opened on a thread of its own and checked whole there, then handed
// to `taker`.
std::unique_ptr<Connection> openCheckedWhole(const QString& connectionString, QThread* taker)
{
    auto shared = std::make_unique<Connection>(connectionString);
    shared->open();
    CatalogueShape::checkWhole(*shared);
    shared->handTo(taker);
    return shared;
}

} // namespace

void open(const QString& path, const BeginReads& beginReads, const std::function<void()>& whileChecking)
{
    // Checked before anything changes: a file that is not a catalogue must leave the program
    // with no catalogue open, not with a path and no connection. Its shape is checked as the
    // probe opens; the reads begun then run beside the whole-file check, and go with the
    // probe if it fails. The shared connection opens once the shape is known good (a file
    // that needs upgrading is upgraded by the probe alone) and runs the whole-file check on
    // its own thread, while `whileChecking` runs here.
    const QString connectionString = CurrentCatalogue::connectionStringFor(path);
    auto probe = std::make_unique<Connection>(connectionString);
    probe->open();
    auto reads = std::make_unique<BegunReads>(std::move(probe));
    if (beginReads)
        beginReads(*reads, connectionString);
    std::unique_ptr<Connection> shared;
    {
        // Waited for however this block is left.
        std::future<std::unique_ptr<Connection>> checked =
            std::async(std::launch::async, openCheckedWhole, connectionString, QThread::currentThread());
        if (whileChecking)
            whileChecking();
        shared = checked.get();
    }

    CurrentCatalogue& current = CurrentCatalogue::instance();
    current.setPath(path);
    current.useSharedConnection(std::move(shared));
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
