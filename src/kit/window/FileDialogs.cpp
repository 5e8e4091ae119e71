/*
 * Asks the user for a file or folder through Qt's own dialog. Each function sets up a dialog on
 * the stack and passes it to chosen, which runs it modally and returns the first selected path.
 */
#include "FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace FileDialogs {
namespace {

QString chosen(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString askSaveFileName(QWidget* parent, const QString& title, const QString& suggestedPath,
                        const QString& filter, const QString& suffix, const QString& objectName)
{
    // Splits the proposal: "/data/out/books.csv" opens "/data/out" with "books.csv" filled in.
    const QFileInfo suggested(suggestedPath);
    // Folder and name are set here rather than through the constructor, which applies a
    // proposed file name later, after the user (or a test) may have chosen another.
    QFileDialog dialog(parent, title, suggested.absolutePath(), filter);
    dialog.setObjectName(objectName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    // A native dialog would put its controls out of reach of code that works through Qt widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectFile(suggested.fileName());
    return chosen(dialog);
}

QString askOpenFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter,
                        const QString& objectName)
{
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setObjectName(objectName);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    return chosen(dialog);
}

QString askFolder(QWidget* parent, const QString& title, const QString& suggestedFolder,
                  const QString& objectName)
{
    // The folder is treated as an entry of its parent: "/data/export" opens "/data" with "export"
    // selected. With a trailing slash the name part is empty, and the dialog opens inside
    // "/data/export" itself.
    const QFileInfo suggested(suggestedFolder);
    QFileDialog dialog(parent, title, suggested.absolutePath());
    dialog.setObjectName(objectName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.selectFile(suggested.fileName());
    return chosen(dialog);
}

} // namespace FileDialogs
