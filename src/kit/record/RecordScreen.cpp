/*
 * Lets a user browse, add, edit and delete the rows of one recordset through a data control, with
 * an optional lookup list fed by a second recordset. setUpRecord must run first, since the other
 * methods use the widgets and texts it stores. A move by button or lookup goes through moveBrowse,
 * which then refreshes the screen; adding runs from addAction to confirmAdd or cancelAdd, with
 * m_adding marking the time between. After an add or delete the lookup rows are brought into line,
 * by a single row where that is enough. queryClose and settleEdit ask what to do with a pending
 * edit.
 */
#include "RecordScreen.h"

#include "CausesValidation.h"
#include "MandatoryFields.h"
#include "RecordStatusBar.h"
#include "data/DataCombo.h"
#include "data/DataControl.h"
#include "prompts/Prompts.h"
#include "prompts/dlgAddPrompt.h"
#include "prompts/dlgDelPrompt.h"
#include "window/MessageBox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

namespace RecordKit {

QComboBox* makeChoiceBox(QWidget* parent, const QStringList& choices)
{
    auto* box = new QComboBox(parent);
    // Given its line edit directly: setEditable(true) would make the drop-down's popup too,
    // long before anyone opens it. The box is editable all the same.
    auto* edit = new QLineEdit(box);
    edit->setPalette(box->palette());
    box->setLineEdit(edit);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(choices);
    return box;
}

void nameEditPart(QComboBox* box, const QString& label)
{
    if (QLineEdit* edit = box->lineEdit()) {
        QString name = label;
        name.remove(QLatin1Char('&'));
        edit->setAccessibleName(name.trimmed());
    }
}

// Keeps the keyboard from changing the lookup: key presses and typed characters are discarded, but
// Tab and Backtab pass so that the focus can still leave.
void blockLookupKeys(DataCombo* lookup)
{
    QObject::connect(lookup, &DataCombo::keyDown, lookup, [](int key, bool* discard) {
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
            *discard = true;
    });
    QObject::connect(lookup, &DataCombo::keyPress, lookup, [](QChar, bool* discard) { *discard = true; });
}

// Positions count from 1, with 0 for no current row. For 5 rows, position 1 turns first and
// previous off and position 5 turns next and last off; a single row at position 1 turns all four
// off. With 0 rows and position 0 both tests hold, and empty is set as well.
NavigationState navigationState(int count, int position)
{
    NavigationState state;
    if (position < 2)
        state.first = state.previous = false;
    if (position == count)
        state.next = state.last = false;
    state.empty = count < 1;
    return state;
}

QString positionText(const QString& noun, int position, int count)
{
    return QStringLiteral("%1 %2 of %3").arg(noun).arg(position).arg(count);
}

int askConfirmExit(QWidget* parent)
{
    return MsgBox::show(parent,
                        MsgBox::lines({QStringLiteral("Edit in progress do you wish apply updates"),
                                       QStringLiteral("Press 'Yes' to apply updates and then exit"),
                                       QStringLiteral("Press 'No' to skip updates and exit"),
                                       QStringLiteral("Press 'Cancel' to continue editting")}),
                        MsgBox::YesNoCancel, MsgBox::NoIcon, QStringLiteral("Confirm Exit"));
}

int askSaveBeforeChange(QWidget* parent)
{
    return MsgBox::show(parent,
                        MsgBox::lines({QStringLiteral("This screen has changes that are not saved yet."),
                                       QStringLiteral("Press 'Yes' to save them first"),
                                       QStringLiteral("Press 'No' to drop them"),
                                       QStringLiteral("Press 'Cancel' to go on editing")}),
                        MsgBox::YesNoCancel, MsgBox::Question, QStringLiteral("Unsaved Changes"));
}

// The guard is made first, because the mandatory fields keep a reference to it. Their message
// title stays empty until setUpRecord.
RecordScreen::RecordScreen(const QString& windowName, const QString& caption, QWidget* parent)
    : ChildWindow(windowName, caption, parent), m_guard(new ValidationGuard(this)),
      m_mandatory(std::make_unique<MandatoryFields>(this, *m_guard, QString()))
{}

RecordScreen::~RecordScreen() = default;

// Call this once: a second call would connect the buttons again and run their actions twice for
// one click. exit, help and lookup may be null, but the move buttons, add, remove, confirmAdd and
// cancelAdd are used without a test.
void RecordScreen::setUpRecord(const Texts& texts, const Parts& parts)
{
    m_texts = texts;
    m_parts = parts;
    m_mandatory->setMessageTitle(texts.mandatoryTitle);
    for (QAbstractButton* button : {parts.exit, parts.cancelAdd, parts.help}) {
        if (button)
            ValidationGuard::setCausesValidation(button, false);
    }
    connect(parts.first, &QAbstractButton::clicked, this, &RecordScreen::moveFirst);
    connect(parts.previous, &QAbstractButton::clicked, this, &RecordScreen::movePrevious);
    connect(parts.next, &QAbstractButton::clicked, this, &RecordScreen::moveNext);
    connect(parts.last, &QAbstractButton::clicked, this, &RecordScreen::moveLast);
    connect(parts.add, &QAbstractButton::clicked, this, &RecordScreen::addAction);
    connect(parts.remove, &QAbstractButton::clicked, this, &RecordScreen::deleteAction);
    connect(parts.confirmAdd, &QAbstractButton::clicked, this, &RecordScreen::confirmAdd);
    connect(parts.cancelAdd, &QAbstractButton::clicked, this, &RecordScreen::cancelAdd);
    if (parts.exit)
        connect(parts.exit, &QAbstractButton::clicked, this, &QWidget::close);
    if (parts.lookup) {
        blockLookupKeys(parts.lookup);
        connect(parts.lookup, &DataCombo::listClicked, this, &RecordScreen::lookupPicked);
    }
    parts.confirmAdd->hide();
    parts.cancelAdd->hide();
}

void RecordScreen::setAddAllowed(bool allowed)
{
    m_addAllowed = allowed;
    m_parts.add->setEnabled(allowed && !m_adding);
}

// Reads count and position anew and sets the buttons from them, so it must follow whatever moves
// in the rows or changes them. With no rows it goes straight on to addAction, so a caller may get
// control back with an add under way.
void RecordScreen::RefreshNavigation()
{
    const Recordset& rows = m_parts.browse->recordset();
    m_rowTotal = rows.isOpen() ? rows.recordCount() : 0;
    // A negative position, which stands for no current row, counts as 0.
    m_rowPosition = rows.isOpen() ? std::max(0, rows.absolutePosition()) : 0;
    const NavigationState state = navigationState(m_rowTotal, m_rowPosition);
    m_parts.first->setEnabled(state.first);
    m_parts.previous->setEnabled(state.previous);
    m_parts.next->setEnabled(state.next);
    m_parts.last->setEnabled(state.last);
    if (state.empty) {
        m_parts.remove->setEnabled(false);
        SetAddLayout(true);
    }
    ShowPosition();
    if (m_rowTotal != 0)
        showLookupText();
    else
        addAction();
}

void RecordScreen::ShowPosition()
{
    if (m_parts.status)
        m_parts.status->setPanelText(m_parts.positionPanel,
                                     positionText(m_texts.noun, m_rowPosition, m_rowTotal));
}

void RecordScreen::showLookupText()
{
    if (!m_parts.lookup)
        return;
    const Recordset& rows = m_parts.browse->recordset();
    QString text;
    if (!rows.isBOF() && !rows.isEOF())
        text = rows.value(m_texts.lookupField).toString();
    m_parts.lookup->setText(text);
}

void RecordScreen::refillLookup()
{
    if (!m_parts.lookupRows)
        return;
    m_parts.lookupRows->refresh();
    if (m_parts.lookup) {
        m_parts.lookup->reFill();
        showLookupText();
    }
}

void RecordScreen::setNavigationEnabled(bool enabled)
{
    for (QAbstractButton* button :
         {m_parts.first, m_parts.previous, m_parts.last, m_parts.next, m_parts.remove})
        button->setEnabled(enabled);
    m_parts.add->setEnabled(enabled && m_addAllowed);
}

void RecordScreen::SetAddLayout(bool on)
{
    m_adding = on;
    // Hiding or disabling the widget that has the focus makes Qt move the focus on, which must not
    // run a field check here.
    const ValidationGuard::Suspension suspended(*m_guard);
    for (QWidget* widget : m_parts.hiddenWhileAdding)
        widget->setVisible(!on);
    m_parts.confirmAdd->setVisible(on);
    m_parts.cancelAdd->setVisible(on);
    // On leaving the add this turns the move buttons on whatever the position; confirmAdd and
    // cancelAdd run RefreshNavigation afterwards to suit them to the row.
    setNavigationEnabled(!on);
    // A pick while adding would leave the new row and write it without its checks.
    if (m_parts.lookup)
        m_parts.lookup->setEnabled(!on);
    m_mandatory->setHighlighted(on);
}

bool RecordScreen::CheckMandatoryFields()
{
    return m_mandatory->checkAll();
}

bool RecordScreen::PromptWanted(const QString& action) const
{
    return ::PromptWanted(windowName(), action);
}

// Gives true when the user agrees or the prompt is switched off. The answer is taken from
// m_promptAnswer, not from exec(), and setCallerName has to come first because the dialog finds
// its text and the screen to answer by that name.
bool RecordScreen::promptAgreed(const QString& action)
{
    if (PromptWanted(action)) {
        if (action == QLatin1String("Add")) {
            dlgAddPrompt prompt(this);
            prompt.setCallerName(windowName());
            prompt.exec();
        } else {
            dlgDelPrompt prompt(this);
            prompt.setCallerName(windowName());
            prompt.exec();
        }
    } else {
        m_promptAnswer = Prompts::answerYes;
    }
    return m_promptAnswer == Prompts::answerYes;
}

void RecordScreen::addAction()
{
    if (!promptAgreed(QStringLiteral("Add")))
        return;
    Recordset& rows = m_parts.browse->recordset();
    // The place is remembered before addNew leaves it, so that cancelAdd can go back. Without a
    // current row an older bookmark is dropped.
    if (m_rowTotal > 0 && !rows.isBOF() && !rows.isEOF())
        m_savedBookmark = rows.bookmark();
    else
        m_savedBookmark.reset();
    if (!m_parts.browse->run([&] { rows.addNew(); }))
        return;
    SetAddLayout(true);
    if (m_parts.addFocus) {
        const ValidationGuard::Suspension suspended(*m_guard);
        m_parts.addFocus->setFocus(Qt::OtherFocusReason);
    }
    addStarted();
}

// Saves the new row, then finds it again in the reread rows. A failed check or save returns early
// with m_adding still set, which tells settleEdit that the add was not finished.
void RecordScreen::confirmAdd()
{
    if (CheckMandatoryFields())
        return;
    Recordset& rows = m_parts.browse->recordset();
    // A refused save (a value that does not convert) leaves the new row in the screen.
    if (!m_parts.browse->run([&] { rows.move(0); }))
        return;
    // Read while the new row is still current: the search after the requery needs this key to get
    // back to it.
    m_newRowKey = rows.value(m_texts.keyField).toInt();
    m_parts.browse->run([&] {
        if (!m_texts.orderField.isEmpty()) {
            rows.requeryInOrder(m_texts.orderField, m_texts.keyField);
            return;
        }
        rows.requery();
        rows.find(QStringLiteral("%1 = %2").arg(m_texts.keyField).arg(m_newRowKey));
    });
    SetAddLayout(false);
    RefreshNavigation();
    afterRefresh();
    MsgBox::show(this, m_texts.addedMessage, MsgBox::Ok, MsgBox::NoIcon, m_texts.addedTitle);
    // Positions count from 1 but the lookup's rows from 0, so position 3 is passed on as row 2.
    const bool placed = !m_texts.orderField.isEmpty() && !rows.isBOF() && !rows.isEOF();
    lookupFollowsBrowse(placed ? std::optional<int>(rows.absolutePosition() - 1) : std::nullopt, {}, {});
    addConfirmed();
    emit rowAdded(m_newRowKey);
}

// Brings the lookup to the same rows as the browsing recordset in one of three ways: a full reread
// when no order field is set, a change of just the row added or deleted, or a mirror of all rows.
void RecordScreen::lookupFollowsBrowse(std::optional<int> added, std::optional<int> deletedAt,
                                       const QVariant& deletedKey)
{
    if (m_texts.orderField.isEmpty() || !m_parts.lookupRows) {
        refillLookup();
        return;
    }
    const Recordset& browse = m_parts.browse->recordset();
    if (!lookupFollowsOneRow(added, deletedAt, deletedKey)) {
        m_parts.lookupRows->run([&] { m_parts.lookupRows->recordset().mirror(browse, m_texts.keyField); });
    }
    // Marks the state at which both were alike; a different count later rules out the one-row
    // change and picking by position.
    m_lookupInStepAt = browse.changesSinceRead();
    if (m_parts.lookup) {
        m_parts.lookup->reFill();
        showLookupText();
    }
}

// Tells whether a row number can be taken to mean the same row in both recordsets; lookupPicked
// still compares the key as well.
bool RecordScreen::lookupInStep() const
{
    const Recordset& browse = m_parts.browse->recordset();
    const Recordset& lookup = m_parts.lookupRows->recordset();
    return !m_texts.orderField.isEmpty() && browse.isOpen() && lookup.isOpen() &&
           browse.changesSinceRead() == m_lookupInStepAt && browse.editMode() == Recordset::EditNone &&
           browse.recordCount() == lookup.recordCount();
}

// Returns false whenever the one-row change does not fit or fails, and the caller then mirrors
// everything. Row numbers here count from 0.
bool RecordScreen::lookupFollowsOneRow(std::optional<int> added, std::optional<int> deletedAt,
                                       const QVariant& deletedKey)
{
    // Without edits since the lookup held the same rows, only the one row differs.
    const Recordset& browse = m_parts.browse->recordset();
    Recordset& lookup = m_parts.lookupRows->recordset();
    if (browse.changesSinceRead() != m_lookupInStepAt || !lookup.isOpen())
        return false;
    const int browseKey = browse.fieldIndex(m_texts.keyField);
    const int lookupKey = lookup.fieldIndex(m_texts.keyField);
    if (browseKey < 0 || lookupKey < 0)
        return false;
    if (added && lookup.recordCount() + 1 == browse.recordCount() && *added >= 0 &&
        *added < browse.recordCount()) {
        // The neighbours must match. With 5 lookup rows, 6 browsing rows and added = 2, browsing
        // row 1 must have the key of lookup row 1, and browsing row 3 that of lookup row 2. At 0
        // there is no row before to compare, at 5 none after.
        const bool sameBefore =
            *added == 0 || browse.valueAt(*added - 1, browseKey) == lookup.valueAt(*added - 1, lookupKey);
        const bool sameAfter = *added == lookup.recordCount() ||
                               browse.valueAt(*added + 1, browseKey) == lookup.valueAt(*added, lookupKey);
        if (sameBefore && sameAfter)
            return m_parts.lookupRows->run([&] { lookup.insertRowFrom(browse, *added, *added); });
    }
    // After a delete the lookup still has the row: with 5 browsing rows and deletedAt = 2 it must
    // hold 6, and its row 2 must carry the deleted key.
    if (deletedAt && lookup.recordCount() == browse.recordCount() + 1 && *deletedAt >= 0 &&
        *deletedAt < lookup.recordCount() && lookup.valueAt(*deletedAt, lookupKey) == deletedKey)
        return m_parts.lookupRows->run([&] { lookup.forgetRow(*deletedAt); });
    return false;
}

void RecordScreen::cancelAdd()
{
    Recordset& rows = m_parts.browse->recordset();
    // The new row is dropped before the bookmark is set, so the way back does not start with an
    // edit pending.
    if (rows.editMode() != Recordset::EditNone)
        rows.cancelUpdate();
    if (m_rowTotal > 0 && m_savedBookmark)
        m_parts.browse->run([&] { rows.setBookmark(*m_savedBookmark); });
    SetAddLayout(false);
    addCancelled();
    emit rowAddCancelled();
    // With no row to go back to, browsing would start the next add at once, and Cancel Add
    // would never let the user out: the screen closes instead.
    if (rows.isOpen() && rows.recordCount() == 0) {
        close();
        return;
    }
    RefreshNavigation();
    afterRefresh();
}

bool RecordScreen::deleteCurrentRow()
{
    Recordset& rows = m_parts.browse->recordset();
    return m_parts.browse->run([&] { rows.deleteCurrent(); });
}

void RecordScreen::deleteAction()
{
    if (!promptAgreed(QStringLiteral("Delete")))
        return;
    if (!beforeDelete())
        return;
    Recordset& rows = m_parts.browse->recordset();
    std::optional<int> deletedAt;
    QVariant deletedKey;
    // Place and key are taken now, because the row is gone after the delete. With an edit pending
    // or no current row they stay unset, and the lookup is then mirrored or reread in full.
    if (!rows.isBOF() && !rows.isEOF() && rows.editMode() == Recordset::EditNone) {
        deletedAt = rows.absolutePosition() - 1;
        deletedKey = rows.valueAt(*deletedAt, rows.fieldIndex(m_texts.keyField));
    }
    if (!deleteCurrentRow())
        return;
    m_parts.browse->run([&] {
        // The row after the deleted one already sits at its place; past the end, the last.
        if (!rows.isEOF())
            rows.moveNext();
        if (rows.isEOF() && rows.recordCount() > 0)
            rows.moveLast();
    });
    const auto showDeleted = [this] {
        MsgBox::show(this, m_texts.deletedMessage, MsgBox::Ok, MsgBox::NoIcon, m_texts.deletedTitle);
    };
    if (deletedMessageBeforeRefresh())
        showDeleted();
    RefreshNavigation();
    afterRefresh();
    if (!deletedMessageBeforeRefresh())
        showDeleted();
    lookupFollowsBrowse({}, deletedAt, deletedKey);
}

// The shared path of the move buttons and the lookup picks. When the move fails, the buttons,
// position and lookup text are left as they were.
bool RecordScreen::moveBrowse(const std::function<void(Recordset&)>& move)
{
    Recordset& rows = m_parts.browse->recordset();
    if (!m_parts.browse->run([&] { move(rows); }))
        return false;
    RefreshNavigation();
    afterRefresh();
    return true;
}

void RecordScreen::moveFirst()
{
    moveBrowse([](Recordset& rows) { rows.moveFirst(); });
}

void RecordScreen::movePrevious()
{
    moveBrowse([](Recordset& rows) { rows.movePrevious(); });
}

void RecordScreen::moveNext()
{
    moveBrowse([](Recordset& rows) { rows.moveNext(); });
}

void RecordScreen::moveLast()
{
    moveBrowse([](Recordset& rows) { rows.moveLast(); });
}

void RecordScreen::lookupPicked()
{
    const std::optional<Bookmark> picked = m_parts.lookup->selectedItem();
    if (!picked)
        return;
    Recordset& lookupRows = m_parts.lookupRows->recordset();
    // The list's row of the picked bookmark (see DataCombo::selectedItem()).
    const int pickedRow = m_parts.lookup->currentIndex();
    moveBrowse([&](Recordset& rows) {
        rows.moveFirst();
        lookupRows.setAbsolutePosition(pickedRow + 1);
        const QVariant key = lookupRows.value(m_texts.keyField);
        // While both hold the same rows in the same order (each key once), the book in the
        // picked place is the one a search for its key finds.
        const int keyField = rows.fieldIndex(m_texts.keyField);
        // If row 4 has key 17 in both the lookup and the browsing rows, position 5 is set
        // directly; otherwise the key is searched for.
        if (lookupInStep() && keyField >= 0 && pickedRow < rows.recordCount() &&
            rows.valueAt(pickedRow, keyField) == key)
            rows.setAbsolutePosition(pickedRow + 1);
        else
            rows.find(QStringLiteral("%1 = %2").arg(m_texts.keyField).arg(key.toLongLong()));
        // A title no longer in the browsing rows: stay on the first row.
        if (rows.isEOF())
            rows.moveFirst();
    });
}

bool RecordScreen::queryClose()
{
    Recordset& rows = m_parts.browse->recordset();
    if (!rows.isOpen() || rows.isBOF() || rows.isEOF() || rows.editMode() == Recordset::EditNone)
        return true;
    const int answer = askConfirmExit(this);
    if (!settleAs(answer))
        return false;
    if (answer == MsgBox::Yes)
        afterExitSave();
    return true;
}

// Returns true when the edit is settled and the caller may go on. Cancel, or any answer but Yes
// and No, leaves the edit pending.
bool RecordScreen::settleAs(int answer)
{
    Recordset& rows = m_parts.browse->recordset();
    switch (answer) {
    case MsgBox::Yes:
        // Checked before the save, so a row missing a mandatory field is never written.
        if (CheckMandatoryFields())
            return false;
        // Moving by 0 rows keeps the place and makes the recordset save its pending edit.
        return m_parts.browse->run([&] { rows.move(0); });
    case MsgBox::No:
        rows.cancelUpdate();
        m_parts.browse->showCurrentRow();
        return true;
    default:
        return false;
    }
}

bool RecordScreen::settleEdit()
{
    Recordset& rows = m_parts.browse->recordset();
    if (!rows.isOpen() || rows.isBOF() || rows.isEOF() || rows.editMode() == Recordset::EditNone)
        return true;
    const int answer = askSaveBeforeChange(this);
    // A new row is confirmed or cancelled as its buttons do, so the screen leaves adding.
    if (m_adding && answer == MsgBox::Yes) {
        confirmAdd();
        // confirmAdd returns nothing, but it clears m_adding only after the save, so a flag still
        // set means the add was refused.
        return !m_adding;
    }
    if (m_adding && answer == MsgBox::No) {
        cancelAdd();
        return true;
    }
    return settleAs(answer);
}

std::optional<qint64> RecordScreen::currentKey() const
{
    const Recordset& rows = m_parts.browse->recordset();
    // A row being added has no settled key yet, so it gives none, like a closed recordset.
    if (!rows.isOpen() || rows.isBOF() || rows.isEOF() || rows.editMode() == Recordset::EditAdd)
        return std::nullopt;
    return rows.value(m_texts.keyField).toLongLong();
}

// The key passed in is not used: the rows are read again as a whole, and the row on screen is
// looked for afterwards.
void RecordScreen::catalogueChanged(qint64)
{
    QList<qint64> keys;
    if (const std::optional<qint64> shown = currentKey())
        keys << *shown;
    readRowsAgain(keys);
}

// Tries the keys in order and stays on the first one found: with {12, 7} and row 12 gone it shows
// row 7, and with both gone the first row.
void RecordScreen::readRowsAgain(const QList<qint64>& keys)
{
    // A new row being entered is not the catalogue's yet: it stays as typed.
    if (m_adding)
        return;
    if (!m_parts.browse->refresh())
        return;
    Recordset& rows = m_parts.browse->recordset();
    m_parts.browse->run([&] {
        if (rows.recordCount() == 0)
            return;
        for (const qint64 key : keys) {
            rows.moveFirst();
            rows.find(QStringLiteral("%1 = %2").arg(m_texts.keyField).arg(key));
            if (!rows.isEOF())
                return;
        }
        rows.moveFirst();
    });
    if (m_parts.lookupRows)
        m_parts.lookupRows->refresh();
    m_lookupInStepAt = rows.changesSinceRead();
    RefreshNavigation();
    afterRefresh();
    // The list is filled after RefreshNavigation has already written the lookup text, so the text
    // is written once more below, unless there are no rows.
    if (m_parts.lookup)
        m_parts.lookup->reFill();
    if (m_rowTotal != 0)
        showLookupText();
}

} // namespace RecordKit
