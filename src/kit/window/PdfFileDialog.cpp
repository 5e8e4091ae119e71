#include "PdfFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>

QString askPdfFileName(QWidget* parent, const QString& title, const QString& suggestedPath,
                       const QString& objectName)
{
    const QFileInfo suggested(suggestedPath);
    // Folder and name are set here rather than through the constructor, which applies a
    // proposed file name later, after the user (or a test) may have chosen another.
    QFileDialog dialog(parent, title, suggested.absolutePath(), QStringLiteral("PDF files (*.pdf)"));
    dialog.setObjectName(objectName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectFile(suggested.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
