#include "CatalogueFile.h"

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

// What the file work of an open gives the thread that opened: the reads begun, also when
// the open failed (they are the opener's to wait for and let go), and what failed.
struct OpenedFile
{
    std::unique_ptr<BegunReads> reads;
    std::unique_ptr<Connection> shared;
    std::exception_ptr failure;
};

// The file work of an open, on a kept thread: the probe opens the file and checks its
// shape (a file that needs upgrading is upgraded by the probe alone); the reads are begun,
// measured against the probe; then the shared connection opens and checks the whole file.
// The probe and the shared connection are handed to `taker`; a shared connection that failed
// its check is closed here.
OpenedFile openAndCheck(const QString& connectionString, const BeginReads& beginReads, QThread* taker)
{
    OpenedFile opened;
    try {
        auto probe = std::make_unique<Connection>(connectionString);
        probe->open();
        opened.reads = std::make_unique<BegunReads>(std::move(probe), taker);
        if (beginReads)
            beginReads(*opened.reads, connectionString);
        auto shared = std::make_unique<Connection>(connectionString);
        shared->open();
        CatalogueShape::checkWhole(*shared);
        shared->handTo(taker);
        opened.shared = std::move(shared);
    } catch (...) {
        opened.failure = std::current_exception();
    }
    if (opened.reads)
        opened.reads->handToTaker();
    return opened;
}

} // namespace

void open(const QString& path, const BeginReads& beginReads, const std::function<void()>& whileChecking)
{
    // Checked before anything changes: a file that is not a catalogue must leave the program
    // with no catalogue open, not with a path and no connection. The file is opened and
    // checked on a kept thread, with the reads begun there running beside the whole-file
    // check (they go with the open if it fails), while `whileChecking` runs here.
    const QString connectionString = CurrentCatalogue::connectionStringFor(path);
    OpenedFile opened;
    {
        // Waited for however this block is left.
        QThread* const taker = QThread::currentThread();
        std::future<OpenedFile> checked = KeptThreads::run([connectionString, &beginReads, taker] {
            return openAndCheck(connectionString, beginReads, taker);
        });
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
    if (!opened.reads->isEmpty())
        current.keepBegunReads(std::move(opened.reads));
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
