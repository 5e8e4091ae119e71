/*
 * Edits the catalogue's own record in a row of line edits that are all built from one column
 * table. The position in that table is the thread through the code: it picks the box, the result
 * column read into it and the parameter written from it. Boxes and buttons are built first, then
 * linked for tabbing, then filled from the database. Loading and a successful Update both record
 * the boxes' texts, and a later difference from that record counts as an unsaved edit.
 */
#include "frmCatalogueControl.h"

#include "catalogue/ScreenStatements.h"
#include "record/RecordScreen.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "window/ButtonColours.h"
#include "window/Help.h"
#include "window/MessageBox.h"
#include "window/ScreenHost.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString reportsTip = QStringLiteral("Will appear on first page of reports");

struct Column
{
    // Goes into the SQL text as an identifier, which a parameter cannot supply, so it must be a
    // plain column name.
    const char* field;
    const char* box;
    // The limit for typing, in characters; loading may raise a box's limit above it for a longer
    // stored text.
    int maxLength;
    QString toolTip;
};

// The order here must match the result columns of the catalogueControl select, which loadDetails
// reads by position, and the ColumnIndex values below. Adding or moving an entry means changing
// all three together.
const std::vector<Column>& columnTable()
{
    static const std::vector<Column> table{
        {"CatalogueName", "txtCatalogueName", 100,
         QStringLiteral("Catalogue Name - will appear on first page of reports")},
        {"Firstname", "txtFirstName", 50,
         QStringLiteral("Catalogue owner first name - will appear on first page of reports")},
        {"Surname", "txtSurname", 50,
         QStringLiteral("Catalogue owner surname - will appear on first page of reports")},
        {"Addr1", "txtAddr1", 50,
         QStringLiteral("First line of address - will appear on first page of reports")},
        {"Addr2", "txtAddr2", 50,
         QStringLiteral("2nd line of address - will appear on first page of reports")},
        {"Addr3", "txtAddr3", 50,
         QStringLiteral("3rd line of address - will appear on first page of reports")},
        {"Addr4", "txtAddr4", 50,
         QStringLiteral("4th line of address - will appear on first page of reports")},
        {"Addr5", "txtAddr5", 50,
         QStringLiteral("5th line of address - will appear on first page of reports")},
        {"PostCode", "txtPostCode", 8, reportsTip},
        {"TelNo1", "txtTelNo1", 20, reportsTip},
        {"TelNo2", "txtTelNo2", 20, {}},
        {"FaxNo", "txtFaxNo", 20, reportsTip},
        {"Email", "txtEmail", 60, reportsTip},
    };
    return table;
}

enum ColumnIndex
{
    Name,
    FirstName,
    Surname,
    Addr1,
    // Addr2 to Addr4 are reached by arithmetic from Addr1 (3) or Addr5 (7). The explicit 7 leaves
    // room for them, so PostCode continues at 8 and Email ends at 12, the last index of the table.
    Addr5 = 7,
    PostCode,
    TelNo1,
    TelNo2,
    FaxNo,
    Email
};

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

frmCatalogueControl::frmCatalogueControl(QWidget* parent)
    : ChildWindow(QStringLiteral("frmCatalogueControl"), QStringLiteral("Catalogue Control "), parent)
{
    setFixedBorder(true);
    // Must come first: the two calls after it use the boxes and buttons it creates.
    buildLayout();
    setTabOrder();
    loadDetails();
}

// Built once from the column table, so the names used in the SQL keep the same order as the values
// taken from the boxes.
const QStringList& frmCatalogueControl::columns()
{
    static const QStringList names = [] {
        QStringList list;
        for (const Column& column : columnTable())
            list << QLatin1String(column.field);
        return list;
    }();
    return names;
}

void frmCatalogueControl::buildLayout()
{
    for (const Column& column : columnTable()) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(column.box));
        box->setMaxLength(column.maxLength);
        // The maximum length stops typing only: a longer stored detail (a converted catalogue
        // may hold one) is shown and stored whole, and shortened only by the user.
        const int limit = column.maxLength;
        // Post Code, limit 8, loaded with 12 characters allows 12; cut down to 10 it allows 10,
        // and at 6 it is back to 8. The new limit is never below the current length, so setting it
        // cuts nothing.
        connect(box, &QLineEdit::textChanged, box,
                [box, limit](const QString& text) { box->setMaxLength(std::max(limit, int(text.size()))); });
        box->setToolTip(column.toolTip);
        // Pushed in table order, which the ColumnIndex lookups depend on. The window owns the
        // boxes as their parent; the vector only points to them.
        m_boxes.push_back(box);
    }
    m_boxes[Name]->setMinimumWidth(360);
    m_boxes[PostCode]->setMaximumWidth(90);

    auto* heading = new QLabel(QStringLiteral("Catalogue Control Maintenance"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    heading->setAlignment(Qt::AlignCenter);
    QFont headingFont(QStringLiteral("Times New Roman"));
    headingFont.setPointSizeF(15.75);
    heading->setFont(headingFont);

    auto* fields = new QGridLayout;
    fields->addWidget(fieldLabel(QStringLiteral("Catalogue Name"), this), 0, 0);
    fields->addWidget(m_boxes[Name], 0, 1, 1, 3);
    fields->addWidget(fieldLabel(QStringLiteral("First name Surname "), this), 1, 0);
    fields->addWidget(m_boxes[FirstName], 1, 1);
    fields->addWidget(m_boxes[Surname], 1, 2, 1, 2);
    const QStringList addressLabels{"Address line 1", "line 2", "line 3", "line 4", "line 5"};
    for (int line = 0; line < addressLabels.size(); ++line) {
        fields->addWidget(fieldLabel(addressLabels[line], this), 2 + line, 0);
        fields->addWidget(m_boxes[Addr1 + line], 2 + line, 1, 1, 3);
    }
    fields->addWidget(fieldLabel(QStringLiteral("Post Code"), this), 7, 0);
    fields->addWidget(m_boxes[PostCode], 7, 1, Qt::AlignLeft);
    fields->addWidget(fieldLabel(QStringLiteral("Telephone - 1"), this), 8, 0);
    fields->addWidget(m_boxes[TelNo1], 8, 1);
    fields->addWidget(fieldLabel(QStringLiteral("- 2"), this), 8, 2);
    fields->addWidget(m_boxes[TelNo2], 8, 3);
    fields->addWidget(fieldLabel(QStringLiteral("Fax"), this), 9, 0);
    fields->addWidget(m_boxes[FaxNo], 9, 1);
    fields->addWidget(fieldLabel(QStringLiteral("e-mail"), this), 10, 0);
    fields->addWidget(m_boxes[Email], 10, 1, 1, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    m_cmdUpdate = makeButton(this, QStringLiteral("cmdUpdate"), QStringLiteral("&Update"), ButtonRole::Add);
    m_cmdExit = makeButton(this, QStringLiteral("cmdExit"), QStringLiteral("E&xit"), ButtonRole::Exit);
    m_cmdHelp = makeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"), ButtonRole::Help);
    connect(m_cmdUpdate, &QPushButton::clicked, this, &frmCatalogueControl::updateClicked);
    connect(m_cmdExit, &QPushButton::clicked, this, &QWidget::close);
    Help::connectHelpButton(m_cmdHelp, helpContextId());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdUpdate);
    buttons->addWidget(m_cmdExit);
    buttons->addWidget(m_cmdHelp);
    buttons->addStretch();

    auto* page = new QVBoxLayout(this);
    page->addWidget(heading);
    page->addSpacing(6);
    page->addLayout(fields);
    page->addSpacing(6);
    page->addLayout(buttons);
}

void frmCatalogueControl::setTabOrder()
{
    const std::vector<QWidget*> order{
        m_cmdHelp,          m_cmdExit,          m_cmdUpdate,        m_boxes[Name],
        m_boxes[TelNo2],    m_boxes[TelNo1],    m_boxes[PostCode],  m_boxes[Addr5],
        m_boxes[Addr5 - 1], m_boxes[Addr5 - 2], m_boxes[Addr1 + 1], m_boxes[Addr1],
        m_boxes[Surname],   m_boxes[FirstName], m_boxes[FaxNo],     m_boxes[Email]};
    // Links neighbours from front to back, so each call extends the chain already made. The
    // class's own setTabOrder hides the QWidget one, hence the qualified call.
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void frmCatalogueControl::showEvent(QShowEvent* event)
{
    ChildWindow::showEvent(event);
    // Only the first showing moves the focus to Help; a later one leaves it where the user had it.
    if (!m_focusSet) {
        m_focusSet = true;
        m_cmdHelp->setFocus();
    }
}

bool frmCatalogueControl::settleEdit()
{
    if (!isEdited())
        return true;
    switch (RecordKit::askSaveBeforeChange(this)) {
    case MsgBox::Yes:
        updateClicked();
        // A failed store has already shown its message and leaves the edit pending, so this
        // returns false and the typed details stay in the boxes.
        return !isEdited();
    case MsgBox::No:
        loadDetails();
        return true;
    default:
        return false;
    }
}

// The book id does not matter here, as the screen shows no book. Reloading replaces whatever the
// boxes hold.
void frmCatalogueControl::catalogueChanged(qint64)
{
    loadDetails();
}

void frmCatalogueControl::loadDetails()
{
    Connection connection(CurrentCatalogue::instance().connectionString());
    try {
        connection.open();
        QSqlQuery rows = connection.select(ScreenStatements::catalogueControl);
        // A catalogue without its control row opens with an empty name and blank details;
        // Update then creates the row.
        const bool found = rows.next();
        // A box cuts a text set into it to its maximum length.
        const auto showWhole = [](QLineEdit* box, const QString& text) {
            // The limit is raised before the text is set, and the textChanged handler then brings
            // it down again: a 50-character box holding 60 that is reloaded with 20 goes from 60
            // back to 50.
            box->setMaxLength(std::max(box->maxLength(), int(text.size())));
            box->setText(text);
        };
        showWhole(m_boxes[Name], found ? rows.value(0).toString() : QString());
        // Starts after the name, which stays empty when null; the other details show a single
        // space instead, and Update stores that space unless the user removes it.
        for (int column = 1; column < int(m_boxes.size()); ++column) {
            const QVariant value = found ? rows.value(column) : QVariant();
            showWhole(m_boxes[column], value.isNull() ? QStringLiteral(" ") : value.toString());
        }
        // Read back from the boxes, so the comparison in isEdited is between like and like. When
        // opening or reading throws, this is not reached and the earlier record stands.
        m_shownTexts = boxTexts();
    } catch (const DbError& error) {
        MsgBox::show(this, error.description, MsgBox::Ok, MsgBox::Exclamation,
                     QStringLiteral("Catalogue Control"));
    }
}

QStringList frmCatalogueControl::boxTexts() const
{
    QStringList texts;
    for (const QLineEdit* box : m_boxes)
        texts << box->text();
    return texts;
}

void frmCatalogueControl::updateClicked()
{
    // Filled in before the texts are collected, so the substitute is also what gets stored and
    // shown in the main window. A name of spaces alone counts as given.
    if (m_boxes[Name]->text().isEmpty())
        m_boxes[Name]->setText(QStringLiteral("No name given"));
    try {
        storeDetails(boxTexts());
    } catch (const DbError& error) {
        // Never report success for details that were not stored.
        MsgBox::show(this, error.description, MsgBox::Ok, MsgBox::Exclamation,
                     QStringLiteral("Catalogue Control"));
        // m_shownTexts stays as it was, so the details still count as edited and can be tried
        // again.
        return;
    }
    // Stored: what the boxes show is the catalogue's again.
    m_shownTexts = boxTexts();
    if (ScreenHost* main = ScreenHost::instance())
        main->showCatalogueName(m_boxes[Name]->text());
    MsgBox::show(this, QStringLiteral("Catalogue Control details Sucessfully updated"), MsgBox::Ok,
                 MsgBox::NoIcon, QStringLiteral("Catalogue Control"));
}

// Expects one value per column, in column order, because the placeholders are matched by position.
// A DbError passes to updateClicked, which reports it.
void frmCatalogueControl::storeDetails(const QStringList& values)
{
    // Every row of the table gets the same values; the texts go in as parameters, so an
    // apostrophe or any other character is stored as typed.
    QStringList assignments;
    for (const QString& column : columns())
        assignments << column + QStringLiteral(" = ?");
    QVariantList bound;
    for (const QString& value : values)
        bound << value;

    Connection connection(CurrentCatalogue::instance().connectionString());
    connection.open();
    const int updated = connection.execute(
        QString(ScreenStatements::updateCatalogueControl).arg(assignments.join(QStringLiteral(", "))), bound);
    // No row was there to update, so one is inserted with the same values.
    if (updated == 0) {
        // Twelve times "?, " and a final "?" give thirteen placeholders, one for each column name.
        const QString marks = QStringLiteral("?, ").repeated(int(columns().size()) - 1) + QStringLiteral("?");
        connection.execute(QString(ScreenStatements::insertCatalogueControl)
                               .arg(columns().join(QStringLiteral(", ")), marks),
                           bound);
    }
}
