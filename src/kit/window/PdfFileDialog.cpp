/*
 * Hands the question to the shared save dialog, fixing the PDF filter and the "pdf" extension for
 * callers.
 */
#include "PdfFileDialog.h"

#include "FileDialogs.h"

QString askPdfFileName(QWidget* parent, const QString& title, const QString& suggestedPath,
                       const QString& objectName)
{
    return FileDialogs::askSaveFileName(parent, title, suggestedPath, QStringLiteral("PDF files (*.pdf)"),
                                        QStringLiteral("pdf"), objectName);
}
