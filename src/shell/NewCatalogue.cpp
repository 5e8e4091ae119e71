/*
 * Asks the user for a folder, works out which catalogue file belongs in it and has that file
 * created. askForTarget repeats the folder dialog until a folder passes both checks or the user
 * cancels; create then makes the file and clears up after a failure. An empty string means
 * throughout that nothing was chosen or made. The path create returns is of a file that exists but
 * has not been opened here.
 */
#include "NewCatalogue.h"

#include "store/CurrentCatalogue.h"
#include "store/DbError.h"
#include "store/Schema.h"
#include "window/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace NewCatalogue {
namespace {

const QString title = QStringLiteral("New Catalogue");

QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The conditional binds looser than ||, so the home folder serves both when the system names
    // no documents folder and when the one it names is not there.
    return documents.isEmpty() || !QFileInfo(documents).isDir() ? QDir::homePath() : documents;
}

void refuseFolder(QWidget* parent, const QString& reason, const QString& folder, const QString& messageTitle)
{
    MsgBox::show(parent,
                 MsgBox::lines({reason.arg(QDir::toNativeSeparators(folder)),
                                QStringLiteral("Please choose another folder.")}),
                 MsgBox::Ok, MsgBox::Exclamation, messageTitle);
}

QString askForFolder(QWidget* parent, const QString& caption, const QString& folder,
                     const QString& dialogName)
{
    QFileDialog dialog(parent, caption, folder);
    dialog.setObjectName(dialogName);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString askForTarget(QWidget* parent, const QString& caption, const QString& messageTitle,
                     const QString& dialogName)
{
    QString suggested = startFolder();
    for (;;) {
        const QString folder = askForFolder(parent, caption, suggested, dialogName);
        if (folder.isEmpty())
            return {};
        // The next round starts in the folder just picked, so after a refusal the user can step to
        // a neighbouring one.
        suggested = folder;
        const QString target = QDir(folder).filePath(QLatin1String(CurrentCatalogue::catalogueFileName));
        if (QFileInfo::exists(target)) {
            refuseFolder(parent, QStringLiteral("The folder %1 holds a catalogue already."), folder,
                         messageTitle);
            continue;
        }
        if (!QFileInfo(folder).isDir() || !QFileInfo(folder).isWritable()) {
            refuseFolder(parent, QStringLiteral("The folder %1 cannot be written."), folder, messageTitle);
            continue;
        }
        return target;
    }
}

QString create(QWidget* parent)
{
    const QString target = askForTarget(parent, QStringLiteral("Folder for the new catalogue"), title,
                                        QStringLiteral("cdgNewCatalogue"));
    if (target.isEmpty())
        return {};
    // The catalogue is named after its folder: a target in /books/Novels gives "Novels". A file
    // system root has no name of its own, hence the fallback passed below.
    const QString name = QFileInfo(QFileInfo(target).absolutePath()).fileName();
    // Noted before createCatalogue runs, because afterwards a file at the target could be either
    // the half-made one or somebody else's.
    const bool existed = QFileInfo::exists(target);
    try {
        Schema::createCatalogue(target, name.isEmpty() ? QStringLiteral("My Book Collection") : name);
    } catch (const DbError& error) {
        // Nothing half made is left behind for Open to stumble on (and nothing of another's
        // removed: a file that came meanwhile stays).
        if (!existed)
            QFile::remove(target);
        MsgBox::show(parent,
                     MsgBox::lines({QStringLiteral("The new catalogue could not be made:"),
                                    QDir::toNativeSeparators(target), error.description}),
                     MsgBox::Ok, MsgBox::Exclamation, title);
        return {};
    }
    return target;
}

} // namespace NewCatalogue
