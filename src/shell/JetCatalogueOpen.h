#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QWidget;

// The window side of converting a catalogue kept as a Jet file: the question, the progress
// with its Cancel, the folder for an original that cannot be written beside, and the summary.
namespace JetCatalogueOpen {

// Asks whether to convert the Jet catalogue at `path` into the program's own format. On Yes it
// converts (in place, the original kept beside it; into a folder the user picks when the
// original's folder cannot be written) and shows what came across. Returns the converted
// catalogue's path; empty when the user said No or cancelled, or the conversion failed (a
// message said why). Nothing has changed then.
QString offerConversion(QWidget* parent, const QString& path);

// File > Import > Catalogue from Jet File: picks a Jet file and a folder for the new catalogue,
// converts it there (the original stays where it is) and shows what came across.
void importJetFile(QWidget* parent);

} // namespace JetCatalogueOpen

// What came across, shown after a conversion: the summary as the conversion wrote it.
class dlgJetSummary final : public QDialog
{
    Q_OBJECT

public:
    dlgJetSummary(const QString& summary, QWidget* parent = nullptr);
    QString text() const;

private:
    QPlainTextEdit* m_txtSummary = nullptr;
};
