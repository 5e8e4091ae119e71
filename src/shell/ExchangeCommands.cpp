/*
 * Carries out the menu commands that bring books in, write them out, and copy or restore the
 * catalogue. Commands that need the open catalogue take its shared connection and stop when there
 * is none. The exports ask for a place and hand a writer function to one common runner, which
 * turns a false result or a DbError into a message. Import and restore change the catalogue, so
 * both go through a backup step first and then close the child windows; restore also gives up the
 * program's own connections before the file is swapped, and opens the catalogue again afterwards.
 */
#include "ExchangeCommands.h"

#include "CatalogueFile.h"
#include "FileSystem.h"
#include "MDIForm1.h"
#include "backup/Backups.h"
#include "exchange/BookCsv.h"
#include "exchange/BookImport.h"
#include "exchange/CatalogueCsv.h"
#include "exchange/GoodreadsCsv.h"
#include "exchange/TellicoFile.h"
#include "exchange/dlgImportBooks.h"
#include "exchange/dlgRestoreBackup.h"
#include "frmOpen.h"
#include "loans/LoanCsv.h"
#include "store/CompactionEngine.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/DataEnvironment.h"
#include "store/DbError.h"
#include "window/BackupPrompt.h"
#include "window/FileDialogs.h"
#include "window/MessageBox.h"
#include "window/WaitCursor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QProgressDialog>
#include <QStandardPaths>

#include <functional>

namespace ExchangeCommands {
namespace {

const QString importTitle = QStringLiteral("Import Books");
const QString exportTitle = QStringLiteral("Export");
const QString backUpTitle = QStringLiteral("Back Up Now");
const QString restoreTitle = QStringLiteral("Restore From Backup");

QString documentsFolder()
{
    // Qt returns an empty string when it can determine no such folder; the home folder then
    // serves, so the file dialogs still have a place to start.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

// The shared connection of the open catalogue; null (after saying so) when it could not be
// opened again after a failed compaction.
Connection* sharedConnection(MDIForm1& main, const QString& title)
{
    Connection* shared = CurrentCatalogue::instance().sharedConnection();
    if (!shared)
        MsgBox::show(&main, QStringLiteral("The catalogue is not open: please open it again."), MsgBox::Ok,
                     MsgBox::Exclamation, title);
    return shared;
}

// Every window closes as with Close Catalogue (a screen may keep an unsaved edit and refuse);
// the closed windows' connections are gone once this returns true.
bool closedAllWindows(MDIForm1& main)
{
    if (!main.closeAllChildren())
        return false;
    // Windows that close by deleteLater are destroyed only once control is back in the event loop,
    // which would be after the caller has gone on. Handling the deferred deletions here destroys
    // them, and the connections they own, before true is returned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

// Runs the import with a progress window whose Cancel button reaches the import through the
// callback's return value. The import dialog must still exist here, as the options and the plan
// are read from it.
BookImport::Result importWithProgress(MDIForm1& main, Connection& catalogue, const dlgImportBooks& dialog)
{
    QProgressDialog progress(QStringLiteral("Importing books..."), QStringLiteral("Cancel"), 0, 1, &main);
    progress.setObjectName(QStringLiteral("dlgImportProgress"));
    progress.setWindowTitle(importTitle);
    progress.setWindowModality(Qt::ApplicationModal);
    // In milliseconds: an import expected to finish sooner than this shows no progress window.
    progress.setMinimumDuration(500);
    BookImport::Options options = dialog.options();
    // The range of 0 to 1 is a placeholder until the first call brings the real total. Events are
    // processed so that a press on Cancel is noticed while the import keeps this thread busy; from
    // then on the answer is false. The window can be captured by reference because it outlives the
    // call to run.
    options.progress = [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };
    return BookImport::run(catalogue, dialog.plan(), options);
}

// Opens the shared connection that a restore closed, then lets the main window set itself up. When
// the open fails, the program goes back to having no catalogue, with the plain window title, and
// catalogueOpened is not called.
void reopen(MDIForm1& main)
{
    try {
        CurrentCatalogue::instance().openSharedConnection();
    } catch (const DbError& error) {
        MsgBox::show(
            &main,
            MsgBox::lines({QStringLiteral("The catalogue could not be opened again:"), error.description}),
            MsgBox::Ok, MsgBox::Exclamation, restoreTitle);
        CatalogueFile::close();
        main.setWindowTitle(QLatin1String(MDIForm1::title));
        return;
    }
    main.catalogueOpened();
}

// The export's own folder inside the chosen one, named by the day (and time, when that is taken).
QString exportFolderIn(const QString& chosen)
{
    // Read once, so that the day and the time in the name belong to the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    const QDir parent(chosen);
    QString folder =
        parent.filePath(QStringLiteral("Tomekeep Catalogue ") + now.toString(QStringLiteral("yyyy-MM-dd")));
    // A second export on the same day, say at 14:07:09, gets " 14-07-09" added to its folder name.
    // Hyphens take the place of colons, which Windows does not allow in file names.
    if (QFileInfo::exists(folder))
        folder += now.toString(QStringLiteral(" HH-mm-ss"));
    return folder;
}

// Runs one export under a wait cursor, then says where it went or why it failed.
void runExport(MDIForm1& main, const std::function<bool(QString* error)>& write, const QString& failedText,
               const QString& doneText, const QString& written)
{
    QString error;
    bool ok = false;
    try {
        // Lives only inside the try block, so it is destroyed before a message box opens, also
        // when the writer throws.
        const WaitCursor wait;
        ok = write(&error);
    } catch (const DbError& failure) {
        // The throw came before ok was assigned, so it is still false and the one failure message
        // below covers both ways of failing.
        error = failure.description;
    }
    if (!ok) {
        MsgBox::show(&main, MsgBox::lines({failedText, error}), MsgBox::Ok, MsgBox::Exclamation, exportTitle);
        return;
    }
    MsgBox::show(&main, MsgBox::lines({doneText, QDir::toNativeSeparators(written)}), MsgBox::Ok,
                 MsgBox::Information, exportTitle);
}

} // namespace

void importBooks(MDIForm1& main)
{
    const QString file =
        FileDialogs::askOpenFileName(&main, QStringLiteral("Import Books from CSV"), documentsFolder(),
                                     QStringLiteral("CSV and text files (*.csv *.tsv *.txt);;All files (*)"),
                                     QStringLiteral("cdgImportBooks"));
    if (file.isEmpty())
        return;
    BookImport::Source source;
    QString error;
    bool read = false;
    {
        const WaitCursor wait;
        read = BookImport::readFile(file, &source, &error);
    }
    if (!read) {
        MsgBox::show(&main,
                     MsgBox::lines({QStringLiteral("The file cannot be imported:"),
                                    QDir::toNativeSeparators(file), error}),
                     MsgBox::Ok, MsgBox::Exclamation, importTitle);
        return;
    }
    // Looked up only after the file has been read, so a file that cannot be read is reported
    // without needing a connection.
    Connection* catalogue = sharedConnection(main, importTitle);
    if (!catalogue)
        return;
    try {
        // The source is moved into the dialog and must not be used after this line; what gets
        // imported is the dialog's plan.
        dlgImportBooks dialog(*catalogue, std::move(source), file, &main);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // The backup step comes first: when it returns false, the windows stay open and the import
        // does not start. When a window refuses to close, the command also ends before any book is
        // imported.
        if (!BackupPrompt::backUpFirst(&main, *catalogue, Backups::Reason::Import, importTitle) ||
            !closedAllWindows(main))
            return;
        const BookImport::Result result = importWithProgress(main, *catalogue, dialog);
        // The windows were closed for the import, so the main window is set up again on the
        // changed catalogue before the summary shows.
        main.catalogueOpened();
        MsgBox::show(&main, BookImport::summary(result), MsgBox::Ok, MsgBox::Information, importTitle);
    } catch (const DbError& failure) {
        MsgBox::show(
            &main,
            MsgBox::lines({QStringLiteral("The import failed; nothing was written:"), failure.description}),
            MsgBox::Ok, MsgBox::Exclamation, importTitle);
        // The error can come from the dialog, with the windows still open, or from the import,
        // after they were closed. A missing frmBookMaintenance means that the main window must be
        // set up again; when the screen is there, it is left alone.
        if (!main.screen(QStringLiteral("frmBookMaintenance")))
            main.catalogueOpened();
    }
}

void exportBooks(MDIForm1& main)
{
    const QString path = FileDialogs::askSaveFileName(
        &main, QStringLiteral("Export Books as CSV"),
        QDir(documentsFolder()).filePath(QStringLiteral("Tomekeep Books.csv")),
        QStringLiteral("CSV files (*.csv)"), QStringLiteral("csv"), QStringLiteral("cdgExportBooks"));
    // A cancelled file dialog gives an empty path. The connection is then not asked for, so
    // cancelling does not bring up the message that the catalogue is not open.
    const Connection* catalogue = path.isEmpty() ? nullptr : sharedConnection(main, exportTitle);
    if (!catalogue)
        return;
    // The writer can capture local variables by reference because runExport calls it before
    // returning and does not keep it.
    runExport(
        main, [&](QString* error) { return BookCsv::write(*catalogue, path, error); },
        QStringLiteral("The books could not be exported:"), QStringLiteral("The books were exported to"),
        path);
}

void exportCatalogue(MDIForm1& main)
{
    const QString chosen =
        FileDialogs::askFolder(&main, QStringLiteral("Export Whole Catalogue as CSV Files"),
                               documentsFolder(), QStringLiteral("cdgExportCatalogue"));
    const Connection* catalogue = chosen.isEmpty() ? nullptr : sharedConnection(main, exportTitle);
    if (!catalogue)
        return;
    // Only the name is worked out here; the export itself creates what it needs.
    const QString folder = exportFolderIn(chosen);
    runExport(
        main, [&](QString* error) { return CatalogueCsv::exportTo(*catalogue, folder, error); },
        QStringLiteral("The catalogue could not be exported:"),
        QStringLiteral("The whole catalogue was exported, one file per table, to"), folder);
}

namespace {

// One CSV file of the loans or the wish list, named as offered unless the user names another.
void exportList(MDIForm1& main, const QString& title, const QString& fileName, const QString& dialogName,
                bool (*write)(const Connection&, const QString&, QString*), const QString& what,
                const QString& filter = QStringLiteral("CSV files (*.csv)"),
                const QString& suffix = QStringLiteral("csv"))
{
    const QString path = FileDialogs::askSaveFileName(
        &main, title, QDir(documentsFolder()).filePath(fileName), filter, suffix, dialogName);
    const Connection* catalogue = path.isEmpty() ? nullptr : sharedConnection(main, exportTitle);
    if (!catalogue)
        return;
    // The text in what follows "The" in both sentences, so callers give it without an article:
    // "wish list" becomes "The wish list was exported to".
    runExport(
        main, [&](QString* error) { return write(*catalogue, path, error); },
        QStringLiteral("The %1 could not be exported:").arg(what),
        QStringLiteral("The %1 was exported to").arg(what), path);
}

} // namespace

void exportLoans(MDIForm1& main)
{
    exportList(main, QStringLiteral("Export Loans as CSV"), QStringLiteral("Tomekeep Loans.csv"),
               QStringLiteral("cdgExportLoans"), LoanCsv::writeLoans, QStringLiteral("list of loans"));
}

void exportWishList(MDIForm1& main)
{
    exportList(main, QStringLiteral("Export Wish List as CSV"), QStringLiteral("Tomekeep Wish List.csv"),
               QStringLiteral("cdgExportWishList"), LoanCsv::writeWishes, QStringLiteral("wish list"));
}

void exportForGoodreads(MDIForm1& main)
{
    exportList(main, QStringLiteral("Export Books for Goodreads or LibraryThing"),
               QStringLiteral("Tomekeep Books for Goodreads.csv"), QStringLiteral("cdgExportGoodreads"),
               GoodreadsCsv::write, QStringLiteral("list of books for Goodreads or LibraryThing"));
}

// Gives its own filter and suffix, since the defaults of exportList are for CSV files.
void exportForTellico(MDIForm1& main)
{
    exportList(main, QStringLiteral("Export Books as Tellico File"), QStringLiteral("Tomekeep Books.tc"),
               QStringLiteral("cdgExportTellico"), TellicoFile::write,
               QStringLiteral("Tellico file of the books"), QStringLiteral("Tellico files (*.tc)"),
               QStringLiteral("tc"));
}

void backUpNow(MDIForm1& main)
{
    const Connection* catalogue = sharedConnection(main, backUpTitle);
    if (!catalogue)
        return;
    Backups::Outcome outcome;
    {
        const WaitCursor wait;
        outcome = Backups::backUp(*catalogue, Backups::Reason::Manual);
    }
    if (!outcome.ok) {
        MsgBox::show(
            &main,
            MsgBox::lines({QStringLiteral("No backup copy of the catalogue could be made:"), outcome.error}),
            MsgBox::Ok, MsgBox::Exclamation, backUpTitle);
        return;
    }
    MsgBox::show(&main,
                 MsgBox::lines({QStringLiteral("A backup copy of the catalogue was made:"),
                                QDir::toNativeSeparators(outcome.path)}),
                 MsgBox::Ok, MsgBox::Information, backUpTitle);
}

namespace {

// Before a copy replaces the catalogue: a copy of the open catalogue, so that the restore can
// be undone; for a damaged one that could not be opened, its bytes as they are.
bool keptBeforeRestore(MDIForm1& main, const QString& path, bool damaged)
{
    // False from either branch stops the restore while the windows are still open and the
    // catalogue is unchanged.
    if (!damaged)
        return BackupPrompt::backUpFirst(&main, Backups::Reason::Restore, restoreTitle);
    Backups::Outcome kept;
    {
        const WaitCursor wait;
        kept = Backups::keepDamaged(path);
    }
    if (!kept.ok)
        MsgBox::show(&main, MsgBox::lines({QStringLiteral("The catalogue was not restored:"), kept.error}),
                     MsgBox::Ok, MsgBox::Exclamation, restoreTitle);
    return kept.ok;
}

// Opens the catalogue again after the restore: the open one as it was, the damaged one the
// open refused as Open does.
void openRestored(MDIForm1& main, const QString& path, bool damaged)
{
    // The swap closed only the shared connection; CurrentCatalogue still knows which file it
    // belongs to, so opening that connection again is enough.
    if (!damaged) {
        reopen(main);
        return;
    }
    // A damaged catalogue did not become the current one, so it goes through the full open by its
    // path. If that is refused, the main window is not set up.
    QString opened = path;
    if (frmOpen::openCatalogue(&main, opened))
        main.catalogueOpened();
}

} // namespace

// Replaces the catalogue by a copy the user picks. The checks and questions come first, while
// stopping costs nothing; then the present state is kept, the windows and connections are closed,
// and only then is the file swapped. From the closing on, each way out must leave a catalogue that
// was open before opened again.
void restoreBackup(MDIForm1& main)
{
    // The open catalogue, or else the damaged one the last open refused.
    const bool damaged = !CurrentCatalogue::instance().isOpen();
    const QString path = damaged ? main.refusedCatalogue() : CurrentCatalogue::instance().path();
    // The path is empty when no catalogue is open and none was refused, so there is nothing to
    // restore.
    if (path.isEmpty()) {
        main.CheckDatabaseOpen();
        return;
    }
    // Checked before the list of copies is offered, so that nobody picks a copy for a file that
    // cannot be replaced.
    if (!FileSystem::canWrite(path)) {
        MsgBox::show(&main,
                     MsgBox::lines({QStringLiteral("The catalogue was not restored:"),
                                    Connection::readOnlyText(path) +
                                        QStringLiteral(" It cannot be restored; it is left as it is.")}),
                     MsgBox::Ok, MsgBox::Exclamation, restoreTitle);
        return;
    }
    dlgRestoreBackup dialog(path, &main);
    if (dialog.copyCount() == 0) {
        MsgBox::show(&main,
                     MsgBox::lines({QStringLiteral("There is no backup copy of this catalogue yet in"),
                                    QDir::toNativeSeparators(Backups::folderFor(path))}),
                     MsgBox::Ok, MsgBox::Information, restoreTitle);
        return;
    }
    if (dialog.exec() != QDialog::Accepted || dialog.chosenPath().isEmpty())
        return;
    const QString copy = dialog.chosenPath();
    // A file name that does not parse as a backup entry gives no time, and the messages then show
    // the name itself.
    const std::optional<Backups::Entry> entry = Backups::entryOf(QFileInfo(copy).fileName());
    const QString made =
        entry ? QLocale().toString(entry->made, QLocale::ShortFormat) : QFileInfo(copy).fileName();
    const QString undone = damaged
                               ? QStringLiteral("The damaged catalogue is kept as it is beside the copies.")
                               : QStringLiteral("The catalogue as it is now is copied first, so that this "
                                                "can be undone.");
    // Any answer but Yes ends the command before the present state is copied or a window is
    // closed.
    if (MsgBox::show(
            &main,
            MsgBox::lines({QStringLiteral("The catalogue will be replaced by the copy made %1.").arg(made),
                           undone, QString(), QStringLiteral("Do you wish to continue?")}),
            MsgBox::YesNo, MsgBox::Question, restoreTitle, MsgBox::No) != MsgBox::Yes)
        return;
    // The order matters: the present state is kept while the catalogue is still open, and a
    // failure there leaves the windows as they are. A window that refuses to close also stops the
    // restore, with the file not yet touched.
    if (!keptBeforeRestore(main, path, damaged) || !closedAllWindows(main))
        return;

    // Nothing of this program may hold the file while it is replaced.
    if (deTomekeep* environment = main.reportEnvironment()) {
        // The reports have connections of their own beside the shared one, so both sets must be
        // closed.
        environment->closeConnections();
        main.releaseReportEnvironment();
    }
    CurrentCatalogue::instance().closeSharedConnection();
    QString error;
    // Asked only after the program's own connections are closed, so that a holder found here is
    // another program. Either failure leaves its text in error; an empty text is what counts as
    // success below.
    if (CompactionEngine::isHeldElsewhere(path))
        error = QStringLiteral("Another program has the catalogue open: close it and try again.");
    else
        Backups::replaceCatalogue(copy, path, &error);
    // Runs after a failed replacement too, and not before the chosen copy has been used.
    Backups::rotate(path);
    if (!error.isEmpty()) {
        // The open catalogue gets its connection back before the message shows. A damaged one had
        // none, and it stays noted as the refused catalogue, so the command can be tried again on
        // it.
        if (!damaged)
            reopen(main);
        MsgBox::show(&main, MsgBox::lines({QStringLiteral("The catalogue was not restored:"), error}),
                     MsgBox::Ok, MsgBox::Exclamation, restoreTitle);
        return;
    }
    // The file at this path is now the restored copy, so the earlier refusal no longer applies to
    // it.
    main.setRefusedCatalogue(QString());
    openRestored(main, path, damaged);
    MsgBox::show(&main, QStringLiteral("The catalogue was restored from the copy made %1.").arg(made),
                 MsgBox::Ok, MsgBox::Information, restoreTitle);
}

// Asks CurrentCatalogue directly instead of using the helper above, so a catalogue without a
// connection is passed over without a message. A failed copy only warns, and nothing is closed.
void backUpOnFirstOpenOfDay(QWidget* parent, bool copyDue)
{
    const Connection* catalogue = CurrentCatalogue::instance().sharedConnection();
    if (!catalogue || !copyDue)
        return;
    // Made as the catalogue opens, which has just checked it whole.
    const Backups::Outcome outcome = Backups::backUpJustChecked(*catalogue, Backups::Reason::Daily);
    if (!outcome.ok) {
        MsgBox::show(parent,
                     MsgBox::lines({QStringLiteral("Today's backup copy of the catalogue could not be made:"),
                                    outcome.error}),
                     MsgBox::Ok, MsgBox::Exclamation, QLatin1String(MDIForm1::title));
    }
}

} // namespace ExchangeCommands
