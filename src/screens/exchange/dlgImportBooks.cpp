#include "dlgImportBooks.h"

#include "window/ButtonColours.h"
#include "window/Help.h"
#include "window/HelpContext.h"
#include "window/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString notImported = QStringLiteral("(not imported)");

QTableWidget* makeTable(QWidget* parent, const QString& name, const QStringList& headers)
{
    auto* table = new QTableWidget(0, int(headers.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

QTableWidgetItem* cell(const QString& text)
{
    return new QTableWidgetItem(text);
}

// Line breaks in a field would make a row of the preview grow; they are shown as a symbol.
QString oneLine(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral(" ⏎ ")).replace(u'\n', QStringLiteral(" ⏎ "));
    return shown;
}

} // namespace

dlgImportBooks::dlgImportBooks(const Connection& catalogue, BookImport::Source source,
                               const QString& fileName, QWidget* parent)
    : QDialog(parent), m_catalogue(catalogue), m_source(std::move(source)),
      m_fields(BookFields::ofCatalogue(catalogue))
{
    setObjectName(QStringLiteral("dlgImportBooks"));
    setWindowTitle(QStringLiteral("Import Books from CSV"));
    Help::setContext(this, HelpContext::importBooks);
    m_mapping = BookImport::guessMapping(m_source.header, m_fields);

    auto* file = new QLabel(
        QStringLiteral("File: %1 (%2 rows)").arg(QFileInfo(fileName).fileName()).arg(m_source.rows.size()),
        this);
    file->setObjectName(QStringLiteral("lblFile"));

    m_origin = new QComboBox(this);
    m_origin->setObjectName(QStringLiteral("cboSource"));
    for (const ImportSources::Origin origin : ImportSources::origins)
        m_origin->addItem(ImportSources::nameOf(origin), int(origin));
    m_origin->setCurrentIndex(m_origin->findData(int(m_source.conventions.origin)));
    connect(m_origin, &QComboBox::currentIndexChanged, this, &dlgImportBooks::onSourceChanged);
    auto* recognised = new QLabel(QStringLiteral("Recognised as:"), this);
    recognised->setObjectName(QStringLiteral("lblSource"));
    recognised->setBuddy(m_origin);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(recognised);
    sourceRow->addWidget(m_origin);
    sourceRow->addStretch();
    // What the reading noticed (bytes read as Windows-1252) is said, not hidden.
    auto* warnings = new QLabel(m_source.warnings.join(u'\n'), this);
    warnings->setObjectName(QStringLiteral("lblWarnings"));
    warnings->setWordWrap(true);
    warnings->setVisible(!m_source.warnings.isEmpty());

    m_mappingTable = makeTable(
        this, QStringLiteral("tblMapping"),
        {QStringLiteral("Column in the file"), QStringLiteral("Stored as"), QStringLiteral("First value")});
    QStringList previewHeaders{QStringLiteral("Line")};
    for (const BookCsv::Column column : BookImport::importableColumns(m_fields))
        previewHeaders << BookCsv::columnName(column, m_fields);
    m_preview = makeTable(this, QStringLiteral("tblPreview"), previewHeaders);
    m_problems = makeTable(
        this, QStringLiteral("tblProblems"),
        {QStringLiteral("Line"), QStringLiteral("Reason"), QStringLiteral("Book in the catalogue")});
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblSummary"));
    m_summary->setWordWrap(true);
    m_duplicates = new QCheckBox(QStringLiteral("Import books that are in the catalogue already"), this);
    m_duplicates->setObjectName(QStringLiteral("chkDuplicates"));
    connect(m_duplicates, &QCheckBox::toggled, this, &dlgImportBooks::showSummary);
    m_fillEmpty = new QCheckBox(QStringLiteral("Fill in the empty fields of those books instead"), this);
    m_fillEmpty->setObjectName(QStringLiteral("chkFillEmpty"));
    m_fillEmpty->setToolTip(
        QStringLiteral("A book found in the catalogue by its ISBN, or by its title and an "
                       "author, is given the file's values for the fields it lacks"));
    connect(m_fillEmpty, &QCheckBox::toggled, this, &dlgImportBooks::showSummary);

    m_import = new QPushButton(QStringLiteral("Import"), this);
    m_import->setObjectName(QStringLiteral("cmdImport"));
    m_import->setDefault(true);
    auto* nothing = new QPushButton(QStringLiteral("Import Nothing"), this);
    nothing->setObjectName(QStringLiteral("cmdCancel"));
    QPushButton* help = makeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"), ButtonRole::Help);
    Help::connectHelpButton(help, HelpContext::importBooks);
    connect(m_import, &QPushButton::clicked, this, &QDialog::accept);
    connect(nothing, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_duplicates);
    buttons->addWidget(m_fillEmpty);
    buttons->addStretch();
    buttons->addWidget(m_import);
    buttons->addWidget(nothing);
    buttons->addWidget(help);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(file);
    layout->addLayout(sourceRow);
    layout->addWidget(warnings);
    layout->addWidget(
        new QLabel(QStringLiteral("How the columns are read (choose another field to correct it):"), this));
    layout->addWidget(m_mappingTable, 2);
    layout->addWidget(new QLabel(QStringLiteral("The first books as they will be stored:"), this));
    layout->addWidget(m_preview, 3);
    layout->addWidget(
        new QLabel(QStringLiteral("Rows that cannot be stored, and books in the catalogue already:"), this));
    layout->addWidget(m_problems, 2);
    layout->addWidget(m_summary);
    layout->addLayout(buttons);
    resize(1000, 720);

    buildMappingTable();
    replan();
}

BookImport::Options dlgImportBooks::options() const
{
    BookImport::Options options;
    options.importDuplicates = m_duplicates->isChecked();
    options.fillEmptyFields = m_fillEmpty->isChecked();
    return options;
}

void dlgImportBooks::buildMappingTable()
{
    const QList<BookCsv::Column> fields = BookImport::importableColumns(m_fields);
    m_mappingTable->setRowCount(int(m_source.header.size()));
    for (int column = 0; column < m_source.header.size(); ++column) {
        m_mappingTable->setItem(column, 0, cell(m_source.header[column]));
        auto* choice = new QComboBox(m_mappingTable);
        choice->setObjectName(QStringLiteral("cboField%1").arg(column));
        choice->addItem(notImported);
        for (const BookCsv::Column field : fields)
            choice->addItem(BookCsv::columnName(field, m_fields), int(field));
        choice->setCurrentIndex(m_mapping[column] ? choice->findData(int(*m_mapping[column])) : 0);
        connect(choice, &QComboBox::currentIndexChanged, this,
                [this, column](int index) { onMappingChanged(column, index); });
        m_mappingTable->setCellWidget(column, 1, choice);
        const QString first =
            m_source.rows.isEmpty() ? QString() : m_source.rows.first().texts().value(column);
        m_mappingTable->setItem(column, 2, cell(oneLine(first)));
    }
    m_mappingTable->resizeColumnsToContents();
}

void dlgImportBooks::onMappingChanged(int column, int choice)
{
    auto* box = static_cast<QComboBox*>(m_mappingTable->cellWidget(column, 1));
    const QVariant field = box->itemData(choice);
    BookImport::assign(m_mapping, column,
                       field.isValid() ? std::optional(BookCsv::Column(field.toInt())) : std::nullopt);
    showMapping();
    replan();
}

void dlgImportBooks::onSourceChanged(int choice)
{
    const auto origin = ImportSources::Origin(m_origin->itemData(choice).toInt());
    const CellValues::Decimal decimal = m_source.conventions.decimal;
    m_source.conventions = BookImport::conventionsOf(QChar(), m_source.header, origin);
    m_source.conventions.decimal = decimal;
    m_mapping = BookImport::guessMapping(m_source.header, m_fields, origin);
    showMapping();
    replan();
}

void dlgImportBooks::showMapping()
{
    // A field taken from another column leaves that column not imported.
    for (int other = 0; other < m_mapping.size(); ++other) {
        auto* otherBox = static_cast<QComboBox*>(m_mappingTable->cellWidget(other, 1));
        const int wanted = m_mapping[other] ? otherBox->findData(int(*m_mapping[other])) : 0;
        if (otherBox->currentIndex() != wanted) {
            const QSignalBlocker quiet(otherBox);
            otherBox->setCurrentIndex(wanted);
        }
    }
}

void dlgImportBooks::replan()
{
    // Every row is checked again: a second or two for the largest files.
    const WaitCursor wait;
    m_plan = BookImport::mappingProblem(m_mapping).isEmpty()
                 ? BookImport::plan(m_catalogue, m_source, m_mapping)
                 : BookImport::Plan();
    fillPreview();
    fillProblems();
    showSummary();
}

void dlgImportBooks::fillPreview()
{
    m_preview->setRowCount(0);
    for (const BookImport::Row& row : m_plan.rows) {
        if (m_preview->rowCount() == previewRows)
            break;
        if (row.isRefused())
            continue;
        const int at = m_preview->rowCount();
        m_preview->insertRow(at);
        m_preview->setItem(at, 0, cell(QString::number(row.line)));
        const QStringList fields = BookCsv::fieldsOf(row.book, m_fields);
        int shown = 1;
        for (const BookCsv::Column column : BookImport::importableColumns(m_fields))
            m_preview->setItem(at, shown++, cell(oneLine(fields[column])));
    }
    m_preview->resizeColumnsToContents();
}

void dlgImportBooks::fillProblems()
{
    const QList<BookImport::Problem> problems = m_plan.problems();
    // Each duplicate beside the catalogue's book it was found to be.
    QHash<int, qlonglong> bookOfLine;
    QList<qlonglong> ids;
    for (const BookImport::Row& row : m_plan.rows) {
        if (row.sameAsBook > 0 && !row.isRefused()) {
            bookOfLine.insert(row.line, row.sameAsBook);
            ids << row.sameAsBook;
        }
    }
    const QHash<qlonglong, QString> books = BookImport::catalogueBooks(m_catalogue, ids);
    m_problems->setRowCount(int(problems.size()));
    for (int i = 0; i < problems.size(); ++i) {
        m_problems->setItem(i, 0, cell(QString::number(problems[i].line)));
        m_problems->setItem(i, 1, cell(problems[i].reason));
        m_problems->setItem(i, 2, cell(books.value(bookOfLine.value(problems[i].line))));
    }
    m_problems->resizeColumnToContents(0);
}

void dlgImportBooks::showSummary()
{
    if (const QString problem = BookImport::mappingProblem(m_mapping); !problem.isEmpty()) {
        m_summary->setText(problem);
        m_import->setEnabled(false);
        return;
    }
    const int refused = m_plan.refused();
    const int duplicates = m_plan.duplicates();
    const int toImport = int(m_plan.rows.size()) - refused - (m_duplicates->isChecked() ? 0 : duplicates);
    m_summary->setText(
        QStringLiteral("%1 rows: %2 books to import, %3 rows that cannot be stored, %4 books in the "
                       "catalogue or the file already%5.")
            .arg(m_plan.rows.size())
            .arg(toImport)
            .arg(refused)
            .arg(duplicates)
            .arg(m_duplicates->isChecked() ? QStringLiteral(" (imported as well)")
                                           : QStringLiteral(" (skipped)")));
    m_import->setText(refused > 0 ? QStringLiteral("Import the Good Rows") : QStringLiteral("Import"));
    m_import->setEnabled(toImport > 0);
}
