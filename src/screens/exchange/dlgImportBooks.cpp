/*
 * Shows what a CSV import would do before it happens, and lets the user steer it. The constructor
 * builds the widgets, guesses a field for each column and plans the import; a changed field or
 * source goes through showMapping() and replan(), which makes the plan again and refills the
 * preview, the problems and the summary. Choices about duplicates and the wish list leave the plan
 * alone: showChoices() and showSummary() work out each row's action again from options(). The
 * dialog itself imports nothing; mapping(), plan() and options() hand the result to its owner.
 */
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

// The first entry of each field box. It is added without item data, and that missing data is what
// onMappingChanged() reads as "no field".
const QString notImported = QStringLiteral("(not imported)");
const QString authorsAsWritten = QStringLiteral("Authors as Written");

// The problems' columns.
enum ProblemColumn
{
    // These values index the cells of the problems' table, so their order must match the headers
    // given to makeTable() for it.
    LineColumn,
    ReasonColumn,
    BookColumn,
    ChoiceColumn
};

// The switch has no default, so a compiler that checks enumerations can point out an action added
// later. Wish leaves the switch for the last return, which gives each path a value.
QString actionText(BookImport::RowAction action)
{
    using A = BookImport::RowAction;
    switch (action) {
    case A::Refuse:
        return QStringLiteral("Cannot be stored");
    case A::Write:
        return QStringLiteral("Import anyway");
    case A::Skip:
        return QStringLiteral("Skip");
    case A::Fill:
        return QStringLiteral("Fill in the empty fields of the catalogue's book");
    case A::Wish:
        break;
    }
    return QStringLiteral("Into the wish list");
}

QTableWidget* makeTable(QWidget* parent, const QString& name, const QStringList& headers)
{
    auto* table = new QTableWidget(0, int(headers.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole rows are selected because choose() asks for selectedRows(), which reports only rows
    // selected across all their columns.
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

QTableWidgetItem* cell(const QString& text)
{
    // The item has no owner until setItem() gives it to a table, so each result must be placed in
    // one.
    return new QTableWidgetItem(text);
}

// Line breaks in a field would make a row of the preview grow; they are shown as a symbol.
QString oneLine(const QString& text)
{
    QString shown = text;
    // The pair goes first: replacing the lone line feed first would leave a stray carriage return.
    // "a\r\nb" becomes "a ⏎ b", with one symbol.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral(" ⏎ ")).replace(u'\n', QStringLiteral(" ⏎ "));
    return shown;
}

} // namespace

// The catalogue is kept by reference and read again at each replan, so the connection must outlive
// the dialog. The source is moved into m_source; the body must use the member, as the parameter is
// left empty-handed.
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
    // Set before the signal is connected: onSourceChanged() would otherwise run while the mapping
    // table is still a null pointer.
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
    // fillPreview() walks the same columns in the same order and adds the same extra cell after
    // the authors. A change to one loop must be made in the other, or values land under the wrong
    // heading.
    for (const BookCsv::Column column : BookImport::importableColumns(m_fields)) {
        previewHeaders << BookCsv::columnName(column, m_fields);
        // Beside the surnames and forenames made of them, the authors as the file writes them.
        if (column == BookCsv::Authors)
            previewHeaders << authorsAsWritten;
    }
    m_preview = makeTable(this, QStringLiteral("tblPreview"), previewHeaders);
    m_problems = makeTable(this, QStringLiteral("tblProblems"),
                           {QStringLiteral("Line"), QStringLiteral("Reason"),
                            QStringLiteral("Book in the catalogue"), QStringLiteral("What to do")});
    // The reason and the matched book share the spare width instead of the last column taking it.
    m_problems->horizontalHeader()->setStretchLastSection(false);
    m_problems->horizontalHeader()->setSectionResizeMode(ReasonColumn, QHeaderView::Stretch);
    m_problems->horizontalHeader()->setSectionResizeMode(BookColumn, QHeaderView::Stretch);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblSummary"));
    m_summary->setWordWrap(true);

    // What becomes of the duplicates: the rows chosen in the list, or every one at once.
    using C = BookImport::DuplicateChoice;
    const auto choiceButton = [this](const char* name, const QString& text, C choice, const QString& tip) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(tip);
        connect(button, &QPushButton::clicked, this, [this, choice] { choose(choice); });
        return button;
    };
    QPushButton* skip = choiceButton("cmdSkipChosen", QStringLiteral("&Skip"), C::Skip,
                                     QStringLiteral("The chosen duplicates are not imported"));
    QPushButton* anyway =
        choiceButton("cmdImportChosen", QStringLiteral("Import &Anyway"), C::ImportAnyway,
                     QStringLiteral("The chosen duplicates are imported as books of their own"));
    QPushButton* fill =
        choiceButton("cmdFillChosen", QStringLiteral("&Fill In Empty Fields"), C::FillEmptyFields,
                     QStringLiteral("The catalogue's book each chosen duplicate matched is given "
                                    "the file's values for the fields it lacks"));
    m_everyDuplicate = new QComboBox(this);
    m_everyDuplicate->setObjectName(QStringLiteral("cboEveryDuplicate"));
    // This entry has no item data, so picking it changes no choice. It is also what showChoices()
    // selects when the duplicates differ.
    m_everyDuplicate->addItem(QStringLiteral("(as chosen for each)"));
    m_everyDuplicate->addItem(QStringLiteral("Skip"), int(C::Skip));
    m_everyDuplicate->addItem(QStringLiteral("Import anyway"), int(C::ImportAnyway));
    m_everyDuplicate->addItem(QStringLiteral("Fill in the empty fields of the catalogue's book"),
                              int(C::FillEmptyFields));
    // The activated signal comes only from the user's own picks. When showChoices() sets the index
    // to mirror the rows, choose() is therefore not called again.
    connect(m_everyDuplicate, &QComboBox::activated, this, [this](int index) {
        if (const QVariant choice = m_everyDuplicate->itemData(index); choice.isValid())
            choose(C(choice.toInt()), true);
    });
    auto* every = new QLabel(QStringLiteral("&Every duplicate:"), this);
    every->setBuddy(m_everyDuplicate);
    // Offered only while there are duplicates to choose for.
    m_duplicateChoices = new QWidget(this);
    auto* choices = new QHBoxLayout(m_duplicateChoices);
    choices->setContentsMargins(0, 0, 0, 0);
    choices->addWidget(new QLabel(QStringLiteral("For the chosen rows:"), this));
    choices->addWidget(skip);
    choices->addWidget(anyway);
    choices->addWidget(fill);
    choices->addStretch();
    choices->addWidget(every);
    choices->addWidget(m_everyDuplicate);

    m_wishList = new QCheckBox(
        QStringLiteral("Put the books on the \"to-read\" shelf into the &wish list, not the catalogue"),
        this);
    m_wishList->setObjectName(QStringLiteral("chkWishList"));
    // Ticked before the connection is made, since the handler reaches showSummary(), which uses
    // the import button that is created further down.
    m_wishList->setChecked(true);
    // The tick alters what is done with a row, not how it is read, so the plan need not be made
    // again.
    connect(m_wishList, &QCheckBox::toggled, this, [this] {
        showChoices();
        showSummary();
    });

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
    buttons->addWidget(m_wishList);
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
    layout->addWidget(m_duplicateChoices);
    layout->addWidget(m_summary);
    layout->addLayout(buttons);
    resize(1000, 720);

    // Both calls come last because they use the tables, labels and buttons made above.
    buildMappingTable();
    replan();
}

BookImport::Options dlgImportBooks::options() const
{
    BookImport::Options options;
    options.choices = m_choices;
    // Asks isHidden() and not isVisible(): a child of a dialog not yet shown, or closed already,
    // is not visible, yet its tick must still count. Only hiding the box itself, as fillProblems()
    // does when no row is wanted, turns the option off.
    options.wantedIntoWishList = !m_wishList->isHidden() && m_wishList->isChecked();
    return options;
}

// Makes one table row per column of the file, so the row number is the column number that the
// handlers capture. It runs once; later changes go through showMapping(). m_mapping must already
// hold an entry for each header.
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
        // The box shows the guess before its signal is connected, so filling the table starts no
        // replan.
        choice->setCurrentIndex(m_mapping[column] ? choice->findData(int(*m_mapping[column])) : 0);
        connect(choice, &QComboBox::currentIndexChanged, this,
                [this, column](int index) { onMappingChanged(column, index); });
        m_mappingTable->setCellWidget(column, 1, choice);
        // A first row shorter than the header gives an empty text here, as value() tolerates an
        // index past the end.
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
    // Assigning may have taken the field from another column, so the other boxes are brought into
    // line before the plan is made.
    showMapping();
    replan();
}

void dlgImportBooks::onSourceChanged(int choice)
{
    const auto origin = ImportSources::Origin(m_origin->itemData(choice).toInt());
    // The decimal convention is carried over the change of source, as conventionsOf() is given
    // only the header and the origin here. The mapping is not carried over: a new guess replaces
    // any corrections made by hand.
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
            // Without the blocker each corrected box would call onMappingChanged(), assigning and
            // replanning again in the middle of this loop.
            const QSignalBlocker quiet(otherBox);
            otherBox->setCurrentIndex(wanted);
        }
    }
}

// The choices in m_choices are kept, since they are stored by line of the file and not by position
// in the plan.
void dlgImportBooks::replan()
{
    // Every row is checked again: a second or two for the largest files.
    const WaitCursor wait;
    // A mapping with a problem gets an empty plan, which clears the preview and the problems while
    // the summary gives the reason.
    m_plan = BookImport::mappingProblem(m_mapping).isEmpty()
                 ? BookImport::plan(m_catalogue, m_source, m_mapping)
                 : BookImport::Plan();
    fillPreview();
    // Goes before the summary because it decides whether the wish list box is shown, which
    // options() takes into account. Until it has run, m_problemRows still holds positions in the
    // previous plan.
    fillProblems();
    showSummary();
}

void dlgImportBooks::fillPreview()
{
    m_preview->setRowCount(0);
    for (const BookImport::Row& row : m_plan.rows) {
        // Counts the rows shown, not the rows read, so refused ones use up no place: if the first
        // 5 of 30 are refused, the preview holds the 6th to the 25th.
        if (m_preview->rowCount() == previewRows)
            break;
        if (row.isRefused())
            continue;
        const int at = m_preview->rowCount();
        m_preview->insertRow(at);
        m_preview->setItem(at, 0, cell(QString::number(row.line)));
        const QStringList fields = BookCsv::fieldsOf(row.book, m_fields);
        int shown = 1;
        for (const BookCsv::Column column : BookImport::importableColumns(m_fields)) {
            // Two different indexes: `column` picks the value by the field's own number, `shown`
            // is the place in the table, which runs ahead by one after the extra authors' cell.
            m_preview->setItem(at, shown++, cell(oneLine(fields[column])));
            if (column == BookCsv::Authors)
                m_preview->setItem(at, shown++, cell(oneLine(row.authorsAsWritten)));
        }
    }
    m_preview->resizeColumnsToContents();
}

void dlgImportBooks::fillProblems()
{
    // Each duplicate beside the catalogue's book it was found to be.
    m_problemRows.clear();
    QList<qlonglong> ids;
    for (qsizetype i = 0; i < m_plan.rows.size(); ++i) {
        const BookImport::Row& row = m_plan.rows[i];
        // These positions are paired with m_plan.problems() by index below, so this test must
        // select the same rows in the same order as that list.
        if (row.isRefused() || row.isDuplicate())
            m_problemRows << i;
        if (row.sameAsBook > 0 && !row.isRefused())
            ids << row.sameAsBook;
    }
    const QList<BookImport::Problem> problems = m_plan.problems();
    // One lookup for all the matched books instead of one per row. A duplicate without a matched
    // book finds no entry and gets an empty cell.
    const QHash<qlonglong, QString> books = BookImport::catalogueBooks(m_catalogue, ids);
    m_problems->setRowCount(int(problems.size()));
    for (int i = 0; i < problems.size(); ++i) {
        const BookImport::Row& row = m_plan.rows[m_problemRows[i]];
        m_problems->setItem(i, LineColumn, cell(QString::number(problems[i].line)));
        m_problems->setItem(i, ReasonColumn, cell(problems[i].reason));
        m_problems->setItem(i, BookColumn, cell(row.isRefused() ? QString() : books.value(row.sameAsBook)));
        // Left empty for showChoices(), which sets the text of this item and needs it to exist.
        m_problems->setItem(i, ChoiceColumn, cell(QString()));
    }
    m_problems->resizeColumnToContents(LineColumn);
    // Done before showChoices(), whose options() depend on whether this box is hidden.
    m_wishList->setVisible(
        std::any_of(m_plan.rows.cbegin(), m_plan.rows.cend(),
                    [](const BookImport::Row& row) { return row.wanted && !row.isRefused(); }));
    showChoices();
}

void dlgImportBooks::choose(BookImport::DuplicateChoice choice, bool everyRow)
{
    QList<int> rows;
    if (everyRow) {
        for (int i = 0; i < m_problemRows.size(); ++i)
            rows << i;
    } else {
        for (const QModelIndex& index : m_problems->selectionModel()->selectedRows())
            rows << index.row();
    }
    for (const int i : std::as_const(rows)) {
        const BookImport::Row& row = m_plan.rows[m_problemRows.value(i)];
        // A row passed over keeps the choice it had, so "fill in" applied to every duplicate can
        // leave some of them skipped or imported, and the box then goes back to its first entry.
        if (!row.isDuplicate() || (choice == BookImport::DuplicateChoice::FillEmptyFields && !row.canFill()))
            continue;
        // A later choice for the same line replaces the earlier one.
        m_choices.insert(row.line, choice);
    }
    showChoices();
    showSummary();
}

void dlgImportBooks::showChoices()
{
    const BookImport::Options chosen = options();
    std::optional<int> same; // the one choice every duplicate has, if they all have one
    bool differ = false;
    for (int i = 0; i < m_problemRows.size(); ++i) {
        const BookImport::Row& row = m_plan.rows[m_problemRows[i]];
        const BookImport::RowAction action = BookImport::actionOf(row, chosen);
        m_problems->item(i, ChoiceColumn)->setText(actionText(action));
        if (!row.isDuplicate())
            continue;
        const int choice = int(chosen.choiceFor(row));
        // Once two duplicates disagree, `differ` stays true: skip, import, skip sets it at the
        // second row, and the third, which differs again from its neighbour, cannot clear it.
        differ = differ || (same && *same != choice);
        same = choice;
    }
    // Compares the choices and not the resulting actions; the first entry stands for both "mixed"
    // and "no duplicates".
    m_everyDuplicate->setCurrentIndex(same && !differ ? m_everyDuplicate->findData(*same) : 0);
    m_duplicateChoices->setEnabled(same.has_value());
    m_problems->resizeColumnToContents(ChoiceColumn);
}

void dlgImportBooks::showSummary()
{
    if (const QString problem = BookImport::mappingProblem(m_mapping); !problem.isEmpty()) {
        m_summary->setText(problem);
        m_import->setEnabled(false);
        return;
    }
    using A = BookImport::RowAction;
    const BookImport::Options chosen = options();
    // An action no row has is missing from the hash, and value() then reads it as 0.
    QHash<A, int> counts;
    for (const BookImport::Row& row : std::as_const(m_plan.rows))
        ++counts[BookImport::actionOf(row, chosen)];
    // The figures may overlap: a duplicate to be written counts among the books to import and
    // among the duplicates. With 6 new rows, 1 refused and 3 duplicates, one each skipped, written
    // and filled, it reads 10 rows, 7 to import, 1 not storable, 4th figure 3 (1 skipped, 1
    // filling).
    QString text =
        QStringLiteral("%1 rows: %2 books to import, %3 rows that cannot be stored, %4 books in the "
                       "catalogue or the file already (%5 skipped, %6 filling in the catalogue's book)")
            .arg(m_plan.rows.size())
            .arg(counts.value(A::Write))
            .arg(counts.value(A::Refuse))
            .arg(m_plan.duplicates())
            .arg(counts.value(A::Skip))
            .arg(counts.value(A::Fill));
    if (counts.value(A::Wish) > 0)
        text += QStringLiteral(", %1 into the wish list").arg(counts.value(A::Wish));
    m_summary->setText(text + u'.');
    m_import->setText(counts.value(A::Refuse) > 0 ? QStringLiteral("Import the Good Rows")
                                                  : QStringLiteral("Import"));
    // Skipped and refused rows do not count, so a file of nothing but skipped duplicates leaves
    // the button disabled until one is chosen for import or filling.
    m_import->setEnabled(counts.value(A::Write) + counts.value(A::Fill) + counts.value(A::Wish) > 0);
}
