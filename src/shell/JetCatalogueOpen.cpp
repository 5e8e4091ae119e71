/*
 * Turns a Jet catalogue into one the program can open, asking and reporting through dialogs while
 * a child process does the work. offerConversion starts from a catalogue the user tried to open
 * and importJetFile from a file picked here; both settle a source and a target path, then hand
 * them to convertWithProgress. That function waits in a local event loop until the process
 * finishes, shows the summary or the failure, and returns a path or an empty string. Callers need
 * only test for empty, since a failure has already been shown by then.
 */
#include "JetCatalogueOpen.h"

#include "NewCatalogue.h"
#include "jet/JetConversion.h"
#include "jet/JetConversionProcess.h"
#include "jet/JetFile.h"
#include "window/Help.h"
#include "window/HelpContext.h"
#include "window/MessageBox.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace JetCatalogueOpen {
namespace {

const QString title = QStringLiteral("Convert Catalogue");

// In-place conversion needs both: the file's own path is where the converted catalogue goes, and
// the folder has to take the kept original under another name. A path that does not exist counts
// as not writable, so the user is asked for a folder instead.
bool canWriteBeside(const QString& path)
{
    const QFileInfo file(path);
    return file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
}

// Runs the conversion in a child process under a progress dialog whose Cancel stops it with
// nothing changed. A crash reading a damaged file ends the child only, and is reported as a
// damaged file. Returns the converted catalogue's path, or empty after Cancel or a failure
// (shown).
QString convertWithProgress(QWidget* parent, const QString& source, const QString& target)
{
    QProgressDialog progress(QStringLiteral("Converting the catalogue..."), QStringLiteral("Cancel"), 0, 100,
                             parent);
    progress.setObjectName(QStringLiteral("dlgJetProgress"));
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    // By default the dialog resets and hides itself when its value reaches the maximum. The
    // process may still be running then, so only the code after the wait closes it.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    JetConversionProcess conversion(source, target);
    QEventLoop waiting;
    // Cancel is pressed (canceled) or called (wasCanceled, seen at the next step).
    QObject::connect(&conversion, &JetConversionProcess::progressed, &progress,
                     [&progress, &conversion](qint64 done, qint64 total) {
                         if (progress.wasCanceled()) {
                             conversion.cancel();
                             return;
                         }
                         progress.setMaximum(int(std::min<qint64>(total, std::numeric_limits<int>::max())));
                         progress.setValue(int(std::min(done, total)));
                     });
    // Cancel only asks the process to stop. The wait below ends on finished alone, so a cancelled
    // conversion must still emit it.
    QObject::connect(&progress, &QProgressDialog::canceled, &conversion, &JetConversionProcess::cancel);
    QObject::connect(&conversion, &JetConversionProcess::finished, &waiting, &QEventLoop::quit);
    conversion.start();
    // start() may already have ended in an outcome, for example when the process could not be
    // launched. A quit sent before exec() is lost, so entering the loop then would wait for ever.
    if (conversion.outcome().kind == JetConversionProcess::Outcome::Running)
        waiting.exec();
    // QProgressDialog emits canceled when it is closed, so cancel() is called here even after a
    // success. It must leave an outcome that is already settled as it is.
    progress.close();
    const JetConversionProcess::Outcome& outcome = conversion.outcome();
    switch (outcome.kind) {
    case JetConversionProcess::Outcome::Converted:
        dlgJetSummary(outcome.summary, parent).exec();
        return QFileInfo(target).absoluteFilePath();
    case JetConversionProcess::Outcome::Failed:
        // The full stop is added here, so a reason should come without one.
        MsgBox::show(parent,
                     MsgBox::lines({QStringLiteral("The catalogue could not be converted:"),
                                    QDir::toNativeSeparators(source), outcome.reason + u'.',
                                    QStringLiteral("Nothing was changed.")}),
                     MsgBox::Ok, MsgBox::Exclamation, title);
        return {};
    // A cancelled conversion needs no message: the user asked for it, and the empty path tells the
    // caller.
    case JetConversionProcess::Outcome::Running:
    case JetConversionProcess::Outcome::Cancelled:
        break;
    }
    return {};
}

} // namespace

QString offerConversion(QWidget* parent, const QString& path)
{
    const bool inPlace = canWriteBeside(path);
    // Only the file name is shown, because the question already says that it lies beside the
    // converted catalogue.
    const QString kept = QFileInfo(JetConversion::keptOriginalPathFor(path)).fileName();
    const QString question =
        inPlace
            ? MsgBox::lines(
                  {QStringLiteral("This catalogue is kept in the older Jet (Access) format, which Tomekeep "
                                  "cannot open as it is."),
                   QString(), QStringLiteral("Convert it into Tomekeep's own format now?"), QString(),
                   QStringLiteral("The original file is not changed: it is kept beside the converted "
                                  "catalogue as \"%1\".")
                       .arg(kept)})
            : MsgBox::lines(
                  {QStringLiteral("This catalogue is kept in the older Jet (Access) format, which Tomekeep "
                                  "cannot open as it is."),
                   QString(), QStringLiteral("Convert it into Tomekeep's own format now?"), QString(),
                   QStringLiteral("Its folder cannot be written, so you choose a folder for the converted "
                                  "catalogue next; the original stays where it is, unchanged.")});
    // Closing the question without an answer counts as No.
    if (MsgBox::show(parent, question, MsgBox::YesNo, MsgBox::Question, title) != MsgBox::Yes)
        return {};
    // Equal source and target paths mean conversion in place: the catalogue at the given path is
    // then returned under that same path. Otherwise the target comes from the folder question, and
    // leaving that one empty gives up before anything is started.
    QString target = path;
    if (!inPlace) {
        target = NewCatalogue::askForTarget(parent, QStringLiteral("Folder for the converted catalogue"),
                                            title, QStringLiteral("cdgJetFolder"));
        if (target.isEmpty())
            return {};
    }
    return convertWithProgress(parent, path, target);
}

void importJetFile(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("Catalogue from Jet File"), QDir::homePath(),
                       QStringLiteral("Jet Database Files (*.mdb)"));
    dialog.setObjectName(QStringLiteral("cdgJetFile"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString source = dialog.selectedFiles().constFirst();
    // Tested by content check before the folder question, since the *.mdb filter goes by name
    // alone and the user should not choose a folder for a file that cannot be converted.
    if (!JetFile::isJet(source)) {
        MsgBox::show(parent,
                     MsgBox::lines({QStringLiteral("The file is not a Jet database:"),
                                    QDir::toNativeSeparators(source)}),
                     MsgBox::Ok, MsgBox::Exclamation, title);
        return;
    }
    const QString target = NewCatalogue::askForTarget(parent, QStringLiteral("Folder for the new catalogue"),
                                                      title, QStringLiteral("cdgJetFolder"));
    if (target.isEmpty())
        return;
    // This comes after the summary is dismissed. The new catalogue is not opened here, so whatever
    // catalogue is open stays open and the user is told where to find the new one.
    if (!convertWithProgress(parent, source, target).isEmpty())
        MsgBox::show(
            parent,
            MsgBox::lines({QStringLiteral("The new catalogue is %1.").arg(QDir::toNativeSeparators(target)),
                           QStringLiteral("Open it with File > Open Catalogue.")}),
            MsgBox::Ok, MsgBox::Information, title);
}

} // namespace JetCatalogueOpen

// The parent-owned widgets need no deletion. Only the text box is kept in a field, because text()
// reads it back.
dlgJetSummary::dlgJetSummary(const QString& summary, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgJetSummary"));
    setWindowTitle(QStringLiteral("Catalogue Converted"));
    auto* heading = new QLabel(QStringLiteral("The catalogue came across as follows:"), this);
    heading->setObjectName(QStringLiteral("lblSummary"));
    m_txtSummary = new QPlainTextEdit(summary, this);
    m_txtSummary->setObjectName(QStringLiteral("txtSummary"));
    m_txtSummary->setReadOnly(true);
    m_txtSummary->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_txtSummary->setMinimumSize(620, 260);
    // Help has its own role in the button box and does not emit accepted, so pressing it leaves
    // the summary open; OK closes it.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("cmdHelp"));
    Help::connectHelpButton(buttons->button(QDialogButtonBox::Help), HelpContext::jetConversion);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_txtSummary);
    layout->addWidget(buttons);
}

QString dlgJetSummary::text() const
{
    return m_txtSummary->toPlainText();
}
