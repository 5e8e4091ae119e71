/*
 * Builds one browse-and-edit window from a descriptor, so that the table, fields, button texts and
 * messages come from data and the code stays the same for each table. The constructor passes a
 * single Parts value through the steps: the data controls go in first, the layout binds widgets to
 * them and adds the buttons, and setUpRecord() receives the finished set. Field widgets are also
 * kept in m_controls under their descriptor names, which is how the mandatory checks, the focus
 * after an add and startAddWith() find them. The remaining methods answer the delete, close and
 * exit steps of a record's life.
 */
#include "ReferenceScreen.h"

#include "data/DataCombo.h"
#include "data/DataControl.h"
#include "record/MandatoryFields.h"
#include "record/RecordStatusBar.h"
#include "store/CurrentCatalogue.h"
#include "window/ButtonColours.h"
#include "window/Help.h"
#include "window/MessageBox.h"
#include "window/ScreenDescription.h"
#include "window/ScreenHost.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The buddy is the widget that takes the focus when the label's shortcut letter is pressed, so it
// has to exist before its label.
QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// Sets the connection string before handing the control out, so callers can go straight on to
// reading. The parent owns the control.
DataControl* createDataControl(const QString& name, const QString& source, QObject* parent)
{
    DataControl* control = DataControl::forScreen(name, source, parent);
    control->setConnectionString(CurrentCatalogue::instance().connectionString());
    return control;
}

} // namespace

// The descriptor is kept by reference, not copied, so it must outlive the screen.
ReferenceScreen::ReferenceScreen(const QString& windowName, const ReferenceFamily::Descriptor& descriptor,
                                 QWidget* parent)
    : RecordScreen(windowName, descriptor.caption, parent), m_d(descriptor)
{
    // The order matters: the layout binds to the data controls, the mandatory fields are looked up
    // among the widgets the layout created, and setUpRecord() needs the parts filled in.
    Parts parts = createDataControls();
    buildLayout(parts);
    addMandatoryFields();
    setUpRecord({.noun = m_d.positionNoun,
                 .keyField = m_d.keyField,
                 .lookupField = m_d.lookupField,
                 .mandatoryTitle = m_d.caption,
                 .addedMessage = m_d.addedMessage,
                 .addedTitle = m_d.addedTitle,
                 .deletedMessage = m_d.removedMessage,
                 .deletedTitle = m_d.removedTitle,
                 .orderField = {}}, // reference rows are read again after an add
                parts);
    // After the kit's own close, so the entry is enabled also when the close was refused.
    connect(parts.exit, &QAbstractButton::clicked, this, &ReferenceScreen::exitClicked);
    Help::connectHelpButton(parts.help, helpContextId());
}

ReferenceScreen::~ReferenceScreen() = default;

RecordKit::RecordScreen::Parts ReferenceScreen::createDataControls()
{
    Parts parts;
    parts.browse = createDataControl(m_d.browseControl, m_d.browseSource, this);
    parts.lookupRows = createDataControl(m_d.lookupControl, m_d.lookupSource, this);
    // Both are read side by side, then taken in the screen's order.
    parts.browse->readAhead();
    parts.lookupRows->readAhead();
    // Both controls are refreshed on either path; the descriptor decides only which goes first.
    if (m_d.lookupLoadsFirst) {
        parts.lookupRows->refresh();
        parts.browse->refresh();
    } else {
        parts.browse->refresh();
        parts.lookupRows->refresh();
    }
    return parts;
}

// Makes the widget for one descriptor field, binds it to its column through the browse control and
// records it under its control name. Names must be unique within a descriptor, because a second
// insert under the same name replaces the first in m_controls.
QWidget* ReferenceScreen::createFieldControl(const ReferenceFamily::Field& field, DataControl* browse)
{
    QWidget* control = nullptr;
    switch (field.kind) {
    case ReferenceFamily::Field::Line: {
        auto* box = new QLineEdit(this);
        browse->bind(box, field.field);
        control = box;
        break;
    }
    case ReferenceFamily::Field::Notes: {
        auto* box = new QPlainTextEdit(this);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab moves on to the next field here; by default a plain text edit would take it as a
        // character of the text.
        box->setTabChangesFocus(true);
        // Room for five lines plus 10 pixels for the frame and margins: a line spacing of 16 gives
        // a height of 90.
        box->setFixedHeight(box->fontMetrics().lineSpacing() * 5 + 10);
        browse->bind(box, field.field);
        control = box;
        break;
    }
    case ReferenceFamily::Field::Choice: {
        QComboBox* box = RecordKit::makeChoiceBox(this, field.choices);
        browse->bind(box, field.field);
        control = box;
        break;
    }
    }
    // The pointer is used unchecked from here on, so a new Kind needs a case of its own in the
    // switch above.
    control->setObjectName(field.control);
    control->setToolTip(field.toolTip);
    m_controls.insert(field.control, control);
    return control;
}

// Expects the browse and lookupRows parts to be set already and fills in the other widgets. Field
// widgets are created in descriptor order, which also sets their rows in the grid.
void ReferenceScreen::buildLayout(Parts& parts)
{
    auto* heading = new QLabel(m_d.caption, this);
    heading->setObjectName(QStringLiteral("Label1"));
    heading->setAlignment(Qt::AlignCenter);
    QFont headingFont(QStringLiteral("Times New Roman"));
    headingFont.setPointSizeF(15.75);
    heading->setFont(headingFont);

    parts.lookup = new DataCombo(this);
    parts.lookup->setObjectName(m_d.lookupList);
    parts.lookup->setToolTip(m_d.lookupToolTip);
    parts.lookup->setRowSource(parts.lookupRows, m_d.lookupField, m_d.keyField);
    parts.lookup->setMinimumWidth(340);
    auto* keyBox = new QLineEdit(this);
    keyBox->setObjectName(m_d.keyBox);
    // Read-only rather than disabled, so the key can still be selected and copied. With click
    // focus only, the Tab key passes it by.
    keyBox->setReadOnly(true);
    keyBox->setFocusPolicy(Qt::ClickFocus);
    keyBox->setToolTip(m_d.keyToolTip);
    keyBox->setMaximumWidth(100);
    parts.browse->bind(keyBox, m_d.keyField);

    auto* fields = new QGridLayout;
    fields->setColumnStretch(1, 1);
    fields->addWidget(fieldLabel(m_d.lookupLabel, parts.lookup, this), 0, 0);
    fields->addWidget(parts.lookup, 0, 1);
    fields->addWidget(fieldLabel(m_d.keyLabel, keyBox, this), 1, 0);
    fields->addWidget(keyBox, 1, 1, Qt::AlignLeft);
    // Rows 0 and 1 hold the lookup list and the key, so the first descriptor field lands in row 2
    // and the third in row 4.
    int row = 2;
    for (const ReferenceFamily::Field& field : m_d.fields) {
        QWidget* control = createFieldControl(field, parts.browse);
        const bool notes = field.kind == ReferenceFamily::Field::Notes;
        fields->addWidget(fieldLabel(field.label, control, this), row, 0,
                          notes ? Qt::AlignTop : Qt::Alignment());
        if (auto* box = qobject_cast<QComboBox*>(control))
            RecordKit::nameEditPart(box, field.label);
        fields->addWidget(control, row, 1);
        ++row;
    }
    // Has to follow the loop that fills m_controls. A name that matches no field gives a null
    // pointer here.
    parts.addFocus = m_controls.value(m_d.focusAfterAdd);

    parts.first =
        makeButton(this, QStringLiteral("cmdFirst"), QStringLiteral("&First"), ButtonRole::FirstLast);
    parts.previous = makeButton(this, QStringLiteral("cmdPrevious"), QStringLiteral("&Previous"),
                                ButtonRole::PreviousNext);
    parts.next =
        makeButton(this, QStringLiteral("cmdNext"), QStringLiteral("&Next"), ButtonRole::PreviousNext);
    parts.last = makeButton(this, QStringLiteral("cmdLast"), QStringLiteral("&Last"), ButtonRole::FirstLast);
    parts.remove =
        makeButton(this, QStringLiteral("cmdDelete"), QStringLiteral("De&lete"), ButtonRole::DeleteConfirm);
    parts.add = makeButton(this, QStringLiteral("cmdAdd"), QStringLiteral("&Add"), ButtonRole::Add);
    parts.confirmAdd = makeButton(this, QStringLiteral("cmdConfirmAdd"), QStringLiteral("&Confirm Add"),
                                  ButtonRole::DeleteConfirm);
    parts.cancelAdd = makeButton(this, QStringLiteral("cmdCancelAdd"), QStringLiteral("Canc&el Add"),
                                 ButtonRole::CancelAdd);
    parts.exit = makeButton(this, QStringLiteral("cmdExit"), QStringLiteral("E&xit"), ButtonRole::Exit);
    parts.help = makeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"), ButtonRole::Help);

    // Five columns of equal buttons; Cancel Add sits under Confirm Add, and the hidden ones
    // keep their place so nothing moves when adding starts.
    auto* buttons = new QGridLayout;
    const QList<QAbstractButton*> firstRow{parts.first, parts.previous, parts.next, parts.last, parts.remove};
    for (int column = 0; column < firstRow.size(); ++column)
        buttons->addWidget(firstRow[column], 0, column);
    buttons->addWidget(parts.add, 1, 0);
    buttons->addWidget(parts.confirmAdd, 1, 1);
    buttons->addWidget(parts.help, 1, 2);
    buttons->addWidget(parts.exit, 1, 3);
    buttons->addWidget(parts.cancelAdd, 2, 1);
    for (QAbstractButton* button : {parts.confirmAdd, parts.cancelAdd}) {
        QSizePolicy policy = button->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
    }

    using Panel = RecordKit::RecordStatusBar::Panel;
    parts.status = new RecordKit::RecordStatusBar(
        {Panel::Text, Panel::Position, Panel::Caps, Panel::Num, Panel::Insert}, this);
    parts.positionPanel = 2;

    auto* content = new QVBoxLayout;
    content->setContentsMargins(12, 8, 12, 8);
    content->addWidget(heading);
    content->addSpacing(6);
    content->addLayout(fields);
    content->addSpacing(8);
    content->addLayout(buttons);
    // The outer layout has no margins, so the status bar reaches the window's edges while the
    // content above keeps its own spacing.
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addLayout(content);
    page->addWidget(parts.status);
}

// Runs after buildLayout(), since the widgets come from m_controls. Each control name must
// therefore match one of the descriptor's fields, and the descriptor's order is passed on
// unchanged.
void ReferenceScreen::addMandatoryFields()
{
    for (const ReferenceFamily::MandatoryField& field : m_d.mandatory)
        mandatoryFields().add(m_controls.value(field.control), field.message);
}

bool ReferenceScreen::validationFailed() const
{
    return mandatoryFields().validationFailed();
}

// Returns whether the row was deleted. A refusal by the store is reported and cancelled here and
// ends in false, while an exception of another type passes through to the caller.
bool ReferenceScreen::deleteCurrentRow()
{
    Recordset& rows = parts().browse->recordset();
    try {
        rows.deleteCurrent();
    } catch (const DbError& error) {
        showRefusedDelete(error);
        rows.cancelUpdate();
        return false;
    }
    return true;
}

// Picks the special message only for the one error number the descriptor names. Because 0 stands
// for no such number, it is tested first: with both numbers 0, the text is otherMessage followed
// by the store's description, not the empty message.
void ReferenceScreen::showRefusedDelete(const DbError& error)
{
    const ReferenceFamily::RefusedDelete& refusal = m_d.refusedDelete;
    const QString text = refusal.number != 0 && error.number == refusal.number
                             ? refusal.message
                             : MsgBox::lines({refusal.otherMessage, error.description});
    MsgBox::show(this, text, MsgBox::Ok, MsgBox::Exclamation, refusal.title);
}

void ReferenceScreen::unload()
{
    // The book screen's publisher list follows (when it is open).
    if (m_d.publishersChangeOnClose) {
        // Without a host there is nobody to tell, so the announcement is skipped.
        if (ScreenHost* host = ScreenHost::instance())
            emit host->events().publishersChanged();
    }
}

void ReferenceScreen::startAddWith(const QString& name)
{
    // A row already being entered is kept and receives the name, instead of a second add being
    // started.
    if (!isAdding())
        addAction();
    // Asked again because addAction() may have left the screen without a new row; writing the name
    // then would change an existing one.
    if (!isAdding() || m_d.mandatory.empty())
        return;
    // The first mandatory field is the row's name.
    auto* box = qobject_cast<QLineEdit*>(m_controls.value(m_d.mandatory.front().control));
    // An empty name still leaves the new row open, just without text. The same happens when the
    // first mandatory field is not a single-line box, as the cast then gives null.
    if (!box || name.isEmpty())
        return;
    // QLineEdit emits textEdited for the user's typing but not for setText(), so the signal has to
    // be sent by hand afterwards.
    box->setText(name);
    // As typed, so the new row takes it.
    emit box->textEdited(name);
}

void ReferenceScreen::exitClicked()
{
    // Also when the close was refused: choosing the entry again brings this window forward.
    if (ScreenHost* main = ScreenHost::instance()) {
        // The menu entry is found through the window's description. A window without a
        // description, or without an entry in the menu, is passed over.
        const ScreenDescription* screen = ScreenDescriptions::find(windowName());
        if (QAction* entry = screen ? main->menuEntry(screen->menuEntry) : nullptr)
            entry->setEnabled(true);
    }
}
