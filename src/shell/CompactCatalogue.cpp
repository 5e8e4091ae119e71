#include "CompactCatalogue.h"

#include "history/History.h"

#include "CatalogueFile.h"
#include "FileSystem.h"
#include "MDIForm1.h"
#include "store/CompactionEngine.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/DataEnvironment.h"
#include "store/DbError.h"
#include "window/BackupPrompt.h"
#include "window/ChildWindow.h"
#include "window/MessageBox.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProgressDialog>

#include <csignal>

namespace CompactCatalogue {

namespace {

const QString bookScreen = QStringLiteral("frmBookMaintenance");

bool confirmed(MDIForm1& main)
{
    const QString question =
        MsgBox::lines({QStringLiteral("Use this option after adding 100 or more entities,"),
                       QStringLiteral("either books, authors, publishers or topics."), QString(),
                       QStringLiteral("It will help improve the Tomekeep response time.     "), QString(),
                       QStringLiteral("Please ensure all open windows are closed before use!      "),
                       QString(), QStringLiteral("Do you wish to continue?")});
    return MsgBox::show(&main, question, MsgBox::YesNo, MsgBox::Information,
                        QStringLiteral("Compact Database!"), MsgBox::Yes) == MsgBox::Yes;
}

// Closes the book screen and finds any other window: those may hold the catalogue, and the
// user is asked to close them. Windows closed here stay closed.
bool onlyBookScreenOpen(MDIForm1& main)
{
    for (ChildWindow* window : main.screens()) {
        // The book screen asks about an unsaved edit first; a kept edit stops the command.
        if (window->windowName() == bookScreen && window->mayClose()) {
            window->closeWithoutAsking();
            continue;
        }
        MsgBox::show(&main,
                     MsgBox::lines({QStringLiteral("One or more windows still open!"),
                                    QStringLiteral("Please close all open windows and try again."), QString(),
                                    QStringLiteral("Re-Organisation Cancelled!")}),
                     MsgBox::Ok, MsgBox::Exclamation, QStringLiteral("Re-Organised Database"));
        return false;
    }
    // Closed windows are deleted later; their connections must be gone before the file is.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

void releaseConnections(MDIForm1& main)
{
    if (deTomekeep* environment = main.reportEnvironment()) {
        environment->closeConnections();
        main.releaseReportEnvironment();
    }
    CurrentCatalogue::instance().closeSharedConnection();
}

// A busy indicator for large files: the engine calls back while it works, and the window
// repaints from there (user input stays blocked by the window's modality).
class ProgressDisplay final
{
public:
    ProgressDisplay(MDIForm1& main, CompactionEngine& engine, qint64 fileSize, qint64 fromBytes)
    {
        if (fileSize < fromBytes)
            return;
        m_dialog = std::make_unique<QProgressDialog>(
            QStringLiteral("Compacting the catalogue, please wait..."), QString(), 0, 0, &main);
        m_dialog->setObjectName(QStringLiteral("dlgCompactProgress"));
        m_dialog->setWindowTitle(QStringLiteral("Compact Database"));
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        engine.setProgressCallback([dialog = m_dialog.get()] {
            dialog->setValue(0);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        m_engine = &engine;
    }
    ~ProgressDisplay()
    {
        if (m_engine)
            m_engine->setProgressCallback({});
    }
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    CompactionEngine* m_engine = nullptr;
};

void reportFailure(MDIForm1& main, const QList<CompactionEngine::Error>& errors)
{
    if (errors.size() == 1 && errors.first().number == DbError::InUse) {
        MsgBox::show(&main,
                     MsgBox::lines({QStringLiteral("Database in use please exit Tomekeep"),
                                    QStringLiteral("re-open Database and try again")}),
                     MsgBox::Ok, MsgBox::Exclamation, QStringLiteral("Compact Database"));
        return;
    }
    QString text;
    for (const CompactionEngine::Error& error : errors)
        text = QStringLiteral("\r\n") + QString::number(error.number) + QStringLiteral(" - ") +
               error.description;
    MsgBox::show(&main, text, MsgBox::Ok, MsgBox::NoIcon, QLatin1String(MDIForm1::title));
}

// For tests of a kill at each step: TOMEKEEP_TEST_COMPACTION_STOP names the step after which
// the program stops dead, as a power cut or kill -9 would stop it.
void stopIfAsked(const char* step)
{
    if (qEnvironmentVariable("TOMEKEEP_TEST_COMPACTION_STOP") == QLatin1String(step))
        std::raise(SIGKILL);
}

// After every run, successful or not, the catalogue is open again as after opening it.
void reopen(MDIForm1& main)
{
    try {
        CurrentCatalogue::instance().openSharedConnection();
    } catch (const DbError& error) {
        const QString path = CurrentCatalogue::instance().path();
        CatalogueFile::close();
        main.setWindowTitle(QLatin1String(MDIForm1::title));
        MsgBox::show(
            &main,
            MsgBox::lines({QStringLiteral("The catalogue could not be opened again and has been closed:"),
                           QDir::toNativeSeparators(path), error.description}),
            MsgBox::Ok, MsgBox::Exclamation, QLatin1String(MDIForm1::title));
        return;
    }
    main.loadScreen(bookScreen);
}

// The history older than the kept days goes before the file is compacted, so that its pages
// are reclaimed; returns the number of actions removed.
int pruneHistory(const QString& path)
{
    try {
        Connection catalogue(CurrentCatalogue::connectionStringFor(path));
        catalogue.open();
        return History::prune(catalogue, QDateTime::currentDateTime().addDays(-History::keptDays()));
    } catch (const DbError&) {
        // The compaction that follows says what is wrong with the file.
        return 0;
    }
}

QString prunedText(int pruned)
{
    return QStringLiteral("The history older than %1 was removed: %2.")
        .arg(History::keptText(), pruned == 1 ? QStringLiteral("1 action")
                                              : QStringLiteral("%1 actions").arg(QLocale().toString(pruned)));
}

} // namespace

QString backupPathFor(const QString& cataloguePath)
{
    return QFileInfo(cataloguePath).dir().filePath(QLatin1String(backupFileName));
}

QList<CompactionEngine::Error> compactThroughBackup(CompactionEngine& engine, const QString& path,
                                                    const QString& backup)
{
    // Nothing is touched while another program holds the catalogue.
    if (!engine.checkNotInUse(path))
        return engine.errors();
    if (!FileSystem::canWrite(path))
        return {{DbError::ReadOnly, Connection::readOnlyText(path) +
                                        QStringLiteral(" It cannot be compacted; it is left as it is.")}};
    if (QFileInfo::exists(backup) && !QFile::remove(backup)) {
        return {{DbError::Operation,
                 QStringLiteral("The backup file '%1' left by an earlier run could not be deleted.")
                     .arg(QDir::toNativeSeparators(backup))}};
    }
    if (!engine.compactDatabase(path, backup))
        return engine.errors();
    stopIfAsked("copy");
    if (!engine.restoreCompacted(backup, path))
        return engine.errors();
    stopIfAsked("replaced");
    return {};
}

void run(MDIForm1& main)
{
    run(main, std::make_unique<CompactionEngine>());
}

void run(MDIForm1& main, std::unique_ptr<CompactionEngine> engine, qint64 progressFromBytes)
{
    if (!main.CheckDatabaseOpen() || !confirmed(main) || !onlyBookScreenOpen(main))
        return;
    // A dated copy while the catalogue is still open, before the file is rewritten.
    if (!BackupPrompt::backUpFirst(&main, Backups::Reason::Compaction, QStringLiteral("Compact Database"))) {
        main.loadScreen(bookScreen);
        return;
    }
    releaseConnections(main);

    const QString path = CurrentCatalogue::instance().path();
    const QString backup = backupPathFor(path);
    const int pruned = pruneHistory(path);
    QList<CompactionEngine::Error> failure;
    {
        ProgressDisplay progress(main, *engine, QFileInfo(path).size(), progressFromBytes);
        failure = compactThroughBackup(*engine, path, backup);
    }
    if (failure.isEmpty()) {
        QString text = QStringLiteral("Database Successfully re-organised\r\n") + path;
        if (pruned > 0)
            text += QStringLiteral("\r\n\r\n") + prunedText(pruned);
        MsgBox::show(&main, text, MsgBox::Ok, MsgBox::Information, QStringLiteral("Re-Organise Database"));
    } else {
        reportFailure(main, failure);
    }
    engine.reset();
    reopen(main);
}

} // namespace CompactCatalogue
