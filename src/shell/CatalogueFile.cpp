#include "CatalogueFile.h"

#include "backup/Backups.h"
#include "catalogue/ScreenStatements.h"
#include "store/BegunReads.h"
#include "store/CatalogueShape.h"
#include "store/CurrentCatalogue.h"
#include "store/KeptThreads.h"

#include <QLocale>
#include <QSqlQuery>
#include <QThread>

#include <exception>
#include <future>

namespace CatalogueFile {

bool hasCatalogueName(const QString& path)
{
    return path.endsWith(QLatin1String(CurrentCatalogue::catalogueFileName), Qt::CaseSensitive);
}

namespace {

// What the file work of an open gives the thread that opened: the shared connection, or what
// failed.
struct OpenedFile
{
    std::unique_ptr<Connection> shared;
    std::exception_ptr failure;
};

// The file work of an open, on a kept thread: the probe opens the file and checks its shape
// (a file that needs upgrading is upgraded by the probe alone) and becomes the watcher of the
// reads begun; then the shared connection opens and checks the whole file. The probe and the
// shared connection are handed to `taker`; a shared connection that failed its check is
// closed here.
OpenedFile openAndCheck(const QString& connectionString, BegunReads& reads, QThread* taker)
{
    OpenedFile opened;
    bool watched = false;
    try {
        auto probe = std::make_unique<Connection>(connectionString);
        probe->open();
        reads.watchWith(std::move(probe));
        watched = true;
        auto shared = std::make_unique<Connection>(connectionString);
        shared->open();
        CatalogueShape::checkWhole(*shared);
        shared->handTo(taker);
        opened.shared = std::move(shared);
    } catch (...) {
        opened.failure = std::current_exception();
        if (!watched)
            reads.giveUp(opened.failure);
    }
    if (watched)
        reads.handToTaker();
    return opened;
}

} // namespace

void open(const QString& path, const BeginReads& beginReads, const std::function<void()>& whileChecking)
{
    // Checked before anything changes: a file that is not a catalogue must leave the program
    // with no catalogue open, not with a path and no connection. The file is opened and
    // checked on a kept thread; the reads begun run beside it (reading once its shape is
    // known good, and going with the open if it fails), while `whileChecking` runs here.
    const QString connectionString = CurrentCatalogue::connectionStringFor(path);
    QThread* const taker = QThread::currentThread();
    auto reads = std::make_unique<BegunReads>(connectionString, taker);
    OpenedFile opened;
    {
        // Waited for however this block is left, before the reads go. Given to the kept
        // threads before the reads, which wait for it there.
        std::future<OpenedFile> checked = KeptThreads::run([connectionString, &reads = *reads, taker] {
            return openAndCheck(connectionString, reads, taker);
        });
        if (beginReads)
            beginReads(*reads, connectionString);
        if (whileChecking)
            whileChecking();
        opened = checked.get();
    }
    if (opened.failure)
        std::rethrow_exception(opened.failure);

    CurrentCatalogue& current = CurrentCatalogue::instance();
    current.setPath(path);
    current.useSharedConnection(std::move(opened.shared));
    current.setReportMoneyFormat(CurrentCatalogue::reportMoneyFormatFor(QLocale()));
    if (!reads->isEmpty())
        current.keepBegunReads(std::move(reads));
    Backups::removeLeftovers(path);
}

QString catalogueName()
{
    const Connection* shared = CurrentCatalogue::instance().sharedConnection();
    if (!shared)
        return {};
    QSqlQuery rows = shared->select(ScreenStatements::catalogueControl);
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
