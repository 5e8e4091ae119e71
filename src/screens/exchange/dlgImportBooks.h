#pragma once

#include "exchange/BookImport.h"

#include <QDialog>

class Connection;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// Books from CSV, before anything is written: the program the file was recognised as coming
// from and how each column of the file is read (the user may correct both), the first rows as they will be
// stored, and every row that cannot be stored or is in the catalogue already, with its line and reason.
// Each duplicate is skipped, imported anyway or fills in the empty fields of the catalogue's
// book it matched, as chosen for it (skipped unless told), and the books on a Goodreads
// "to-read" shelf may go into the wish list instead.
// Accepting asks for the import of the rows that can be stored; rejecting imports nothing.
class dlgImportBooks final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int previewRows = 20;

    dlgImportBooks(const Connection& catalogue, BookImport::Source source, const QString& fileName,
                   QWidget* parent = nullptr);

    const BookImport::Mapping& mapping() const { return m_mapping; }
    const BookImport::Plan& plan() const { return m_plan; }
    BookImport::Options options() const;

private:
    void buildMappingTable();
    void onMappingChanged(int column, int choice);
    // The file read as another program's: its columns mapped as that program names them.
    void onSourceChanged(int choice);
    void showMapping();
    // Checks every row again under the current mapping and shows the outcome.
    void replan();
    void fillPreview();
    void fillProblems();
    // Gives the duplicates among the chosen rows of the problems (every duplicate when
    // `everyRow`) the choice; a fill where no catalogue's book was matched is not taken.
    void choose(BookImport::DuplicateChoice choice, bool everyRow = false);
    void showChoices();
    void showSummary();

    const Connection& m_catalogue;
    BookImport::Source m_source;
    const BookFields::Table m_fields; // the catalogue's, its own fields included
    BookImport::Mapping m_mapping;
    BookImport::Plan m_plan;
    QList<qsizetype> m_problemRows;                    // the plan's row each row of the problems shows
    QHash<int, BookImport::DuplicateChoice> m_choices; // by line

    QComboBox* m_origin = nullptr;
    QTableWidget* m_mappingTable = nullptr;
    QTableWidget* m_preview = nullptr;
    QTableWidget* m_problems = nullptr;
    QLabel* m_summary = nullptr;
    QWidget* m_duplicateChoices = nullptr;
    QComboBox* m_everyDuplicate = nullptr;
    QCheckBox* m_wishList = nullptr;
    QPushButton* m_import = nullptr;
};
