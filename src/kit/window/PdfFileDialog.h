#pragma once

#include <QString>

class QWidget;

// Asks where to save a PDF file, proposing `suggestedPath`; empty when the user cancels.
// The dialog carries `objectName` so that tests can answer it.
QString askPdfFileName(QWidget* parent, const QString& title, const QString& suggestedPath,
                       const QString& objectName);
