/*
 * Lets the user add, rename, reorder and remove the catalogue's own book fields. m_fields mirrors
 * the list row for row, and selected() turns the current row into a pointer into it, which the
 * buttons and boxes follow. A click handler copies what it needs, runs its write through change(),
 * which opens a connection and tells the other screens, and then calls showFields() to read the
 * fields again and select the right row. Any pointer from selected() is stale after that reload.
 */
#include "frmBookFields.h"

#include "record/RecordScreen.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/DbError.h"
#include "window/BackupPrompt.h"
#include "window/ButtonColours.h"
#include "window/Help.h"
#include "window/MessageBox.h"
#include "window/ScreenHost.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString title = QStringLiteral("Book Fields");

// What the list shows of a field: "Binder (Text)".
QString entryText(const OwnFields::Definition& field)
{
    // A choice field also lists its values: the caption Binding with the values Cloth and Paper
    // gives "Binding (", the kind's name, and then "): Cloth; Paper". A choice field without
    // values ends at the bracket like the other kinds.
    QString text = QStringLiteral("%1 (%2)").arg(field.caption, OwnFields::kindName(field.kind));
    if (field.kind == BookFields::Kind::Choice && !field.choices.isEmpty())
        text += QStringLiteral(": ") + field.choices.join(QStringLiteral("; "));
    return text;
}

} // namespace

frmBookFields::frmBookFields(QWidget* parent) : ChildWindow(QStringLiteral("frmBookFields"), title, parent)
{
    createControls();
    layOut();
    showFields();
}

frmBookFields::~frmBookFields() = default;

void frmBookFields::createControls()
{
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstFields"));
    m_list->setToolTip(
        QStringLiteral("The book fields of your own, in the order the book screen shows them"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtFieldName"));
    m_name->setMaxLength(40);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("cboFieldKind"));
    // The kind's number travels as the item's data. shownKind() casts it back and findData() looks
    // a field's kind up by it, so the order of the entries does not matter.
    for (const BookFields::Kind kind : OwnFields::kinds())
        m_kind->addItem(OwnFields::kindName(kind), int(kind));
    m_choices = new QLineEdit(this);
    m_choices->setObjectName(QStringLiteral("txtFieldChoices"));
    m_choices->setToolTip(QStringLiteral("A choice list's values, separated by semicolons"));
    m_choices->setEnabled(false);

    m_cmdAdd = makeButton(this, QStringLiteral("cmdAddField"), QStringLiteral("&Add"), ButtonRole::Add,
                          QStringLiteral("Add a field of this name and kind"));
    m_cmdRename = makeButton(this, QStringLiteral("cmdRenameField"), QStringLiteral("Re&name"),
                             ButtonRole::DeleteConfirm, QStringLiteral("Give the chosen field this name"));
    m_cmdUp =
        makeButton(this, QStringLiteral("cmdFieldUp"), QStringLiteral("Move &Up"), ButtonRole::PreviousNext);
    m_cmdDown = makeButton(this, QStringLiteral("cmdFieldDown"), QStringLiteral("Move &Down"),
                           ButtonRole::PreviousNext);
    m_cmdRemove =
        makeButton(this, QStringLiteral("cmdRemoveField"), QStringLiteral("&Remove"),
                   ButtonRole::DeleteConfirm, QStringLiteral("Remove the chosen field and its values"));
    m_cmdExit = makeButton(this, QStringLiteral("cmdExit"), QStringLiteral("E&xit"), ButtonRole::Exit);
    m_cmdHelp = makeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"), ButtonRole::Help);
    Help::connectHelpButton(m_cmdHelp, helpContextId());

    // Connected after the boxes are filled and the buttons exist: adding the first kind already
    // changes the current index, and the handlers below use m_cmdRename.
    connect(m_list, &QListWidget::currentRowChanged, this, &frmBookFields::selectionChanged);
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] {
        m_choices->setEnabled(shownKind() == BookFields::Kind::Choice);
        m_cmdRename->setEnabled(renameKeepsShownKind());
    });
    connect(m_name, &QLineEdit::textChanged, this, &frmBookFields::followTypedName);
    connect(m_cmdAdd, &QPushButton::clicked, this, &frmBookFields::addClicked);
    connect(m_cmdRename, &QPushButton::clicked, this, &frmBookFields::renameClicked);
    connect(m_cmdUp, &QPushButton::clicked, this, [this] { moveClicked(-1); });
    connect(m_cmdDown, &QPushButton::clicked, this, [this] { moveClicked(1); });
    connect(m_cmdRemove, &QPushButton::clicked, this, &frmBookFields::removeClicked);
    connect(m_cmdExit, &QPushButton::clicked, this, &frmBookFields::close);
}

void frmBookFields::layOut()
{
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Name:"), m_name);
    form->addRow(QStringLiteral("&Kind:"), m_kind);
    form->addRow(QStringLiteral("&Choices:"), m_choices);
    for (QWidget* field :
         {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_kind), static_cast<QWidget*>(m_choices)})
        static_cast<QLabel*>(form->labelForField(field))->setBuddy(field);

    auto* side = new QVBoxLayout;
    for (QPushButton* button : {m_cmdAdd, m_cmdRename, m_cmdUp, m_cmdDown, m_cmdRemove})
        side->addWidget(button);
    side->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addLayout(side);

    // Tab goes along the row as it is seen.
    QWidget::setTabOrder(m_cmdHelp, m_cmdExit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdHelp);
    buttons->addWidget(m_cmdExit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("The book fields of your own, after the further details:"), this));
    layout->addLayout(top, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(520, 400);
}

// After a reload the same field is selected again by its id, as its row may have changed. The id
// is passed by value, since showFields() replaces the list the pointer leads into.
void frmBookFields::catalogueChanged(qint64)
{
    const OwnFields::Definition* field = selected();
    showFields(field ? field->id : 0);
}

// Reads the fields and rebuilds the list. The row whose id matches is selected, otherwise the
// first one, or none (-1) when there are no fields. A failed read is reported and leaves an empty
// list, so no button acts on fields that may be out of date.
void frmBookFields::showFields(qint64 selectedId)
{
    try {
        Connection catalogue(CurrentCatalogue::instance().connectionString());
        catalogue.open();
        m_fields = OwnFields::read(catalogue);
    } catch (const DbError& e) {
        refused(e.description);
        m_fields.clear();
    }
    // m_fields is replaced before the list is cleared: clearing can fire currentRowChanged, and
    // selected() then checks the row against the new list's size.
    m_list->clear();
    int row = m_fields.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_fields.size(); ++i) {
        m_list->addItem(entryText(m_fields[i]));
        if (m_fields[i].id == selectedId)
            row = i;
    }
    m_list->setCurrentRow(row);
    // setCurrentRow() signals only when the row changes, and with an empty list it stays -1. The
    // direct call sets the buttons in that case too.
    selectionChanged();
}

// Copies the chosen field into the boxes and sets which buttons work. Without a chosen field the
// boxes keep what was typed. With three fields and row 2 current, Move Up is enabled and Move Down
// is not, because 2 + 1 < 3 is false.
void frmBookFields::selectionChanged()
{
    const OwnFields::Definition* field = selected();
    const int row = m_list->currentRow();
    m_cmdRemove->setEnabled(field);
    m_cmdUp->setEnabled(field && row > 0);
    m_cmdDown->setEnabled(field && row + 1 < m_fields.size());
    if (field) {
        m_name->setText(field->caption);
        m_kind->setCurrentIndex(m_kind->findData(int(field->kind)));
        m_choices->setText(field->choices.join(QStringLiteral("; ")));
    }
    // Setting the name above runs this through textChanged, but not when two fields in turn leave
    // the same text in the box, so it is called once more when the boxes are complete.
    followTypedName();
}

void frmBookFields::followTypedName()
{
    // A field's values are kept in the form of its kind, so the kind is chosen once, when the
    // field is added: the box is free only for a name that is not the chosen field's.
    const OwnFields::Definition* field = selected();
    // Case and outer spaces do not make a new name: with Binder chosen, " binder " still counts as
    // that field and the kind stays locked, while "Binder 2" frees the kind box.
    const bool newField =
        !field || m_name->text().trimmed().compare(field->caption, Qt::CaseInsensitive) != 0;
    // The user may have picked another kind while a new name stood in the box. Once the text is
    // the field's own name again, the field's real kind is put back before the box is locked.
    if (!newField)
        m_kind->setCurrentIndex(m_kind->findData(int(field->kind)));
    m_kind->setEnabled(newField);
    m_kind->setToolTip(newField ? QStringLiteral("The kind of the field to add")
                                : QStringLiteral("A field's kind is chosen when it is added"));
    m_cmdRename->setEnabled(renameKeepsShownKind());
}

BookFields::Kind frmBookFields::shownKind() const
{
    return BookFields::Kind(m_kind->currentData().toInt());
}

bool frmBookFields::renameKeepsShownKind() const
{
    const OwnFields::Definition* field = selected();
    return field && field->kind == shownKind();
}

// The pointer leads into m_fields and is good until the next showFields(). The upper bound guards
// the moments when list and m_fields differ in length, as while the list is being rebuilt.
const OwnFields::Definition* frmBookFields::selected() const
{
    const int row = m_list->currentRow();
    return row >= 0 && row < m_fields.size() ? &m_fields[row] : nullptr;
}

// Splits at semicolons, trims, and drops blank parts: "Red; ;Blue ;" gives Red and Blue. Repeated
// values are kept as typed.
QStringList frmBookFields::typedChoices() const
{
    QStringList choices;
    for (const QString& choice : m_choices->text().split(u';', Qt::SkipEmptyParts)) {
        if (!choice.trimmed().isEmpty())
            choices << choice.trimmed();
    }
    return choices;
}

// Returns false so that a caller can report a problem and fail in one statement.
bool frmBookFields::refused(const QString& problem)
{
    MsgBox::show(this, problem, MsgBox::Ok, MsgBox::Exclamation, title);
    return false;
}

// True means that no DbError was thrown, not that something was written: `work` may find a caption
// problem and return early. The callers keep that text in a variable of their own and look at it
// after the call.
bool frmBookFields::change(const std::function<void(Connection&)>& work)
{
    // The book screen may not be half way through adding a book: its row would lose the
    // fields' change.
    if (ScreenHost* host = ScreenHost::instance()) {
        if (auto* books =
                qobject_cast<RecordKit::RecordScreen*>(host->screen(QStringLiteral("frmBookMaintenance")));
            books && books->isAdding())
            return refused(QStringLiteral("Please confirm or cancel the book being added first."));
    }
    try {
        Connection catalogue(CurrentCatalogue::instance().connectionString());
        catalogue.open();
        work(catalogue);
    } catch (const DbError& e) {
        return refused(e.description);
    }
    // The connection has gone out of scope by now, so the screens that answer this signal read the
    // catalogue after the change has finished.
    if (ScreenHost* host = ScreenHost::instance())
        emit host->events().bookFieldsChanged();
    return true;
}

void frmBookFields::addClicked()
{
    const QString caption = m_name->text().trimmed();
    const BookFields::Kind kind = shownKind();
    QString problem;
    OwnFields::Definition added;
    // The caption is checked and the field added on the same connection. A problem is stored for
    // later, so the message appears after the connection is gone.
    const bool done = change([&](Connection& catalogue) {
        problem = OwnFields::captionProblem(catalogue, caption);
        if (problem.isEmpty())
            added = OwnFields::add(catalogue, caption, kind, typedChoices());
    });
    if (!problem.isEmpty()) {
        refused(problem);
        m_name->setFocus();
        // Left without a reload, so the name, kind and choices the user typed stay in the boxes to
        // be corrected.
        return;
    }
    if (done)
        showFields(added.id);
}

void frmBookFields::renameClicked()
{
    const OwnFields::Definition* field = selected();
    if (!field)
        return;
    // Id and kind are taken out of m_fields first, so nothing after the change depends on the
    // pointer.
    const qint64 id = field->id;
    const QString caption = m_name->text().trimmed();
    const bool choices = field->kind == BookFields::Kind::Choice;
    QString problem;
    change([&](Connection& catalogue) {
        problem = OwnFields::captionProblem(catalogue, caption, id);
        if (!problem.isEmpty())
            return;
        OwnFields::rename(catalogue, id, caption);
        // For a choice list the Rename button saves the values too. The list is passed whole, so a
        // value deleted from the box is missing from what is set.
        if (choices)
            OwnFields::setChoices(catalogue, id, typedChoices());
    });
    if (!problem.isEmpty()) {
        refused(problem);
        m_name->setFocus();
        return;
    }
    // Runs after a refused change as well; choosing the field again puts its stored name and
    // values back into the boxes.
    showFields(id);
}

// A step of -1 goes up and 1 goes down. The ends are not checked here: selectionChanged() disables
// the button that would lead past them.
void frmBookFields::moveClicked(int step)
{
    const OwnFields::Definition* field = selected();
    if (!field)
        return;
    const qint64 id = field->id;
    change([&](Connection& catalogue) { OwnFields::move(catalogue, id, step); });
    showFields(id);
}

void frmBookFields::removeClicked()
{
    const OwnFields::Definition* chosen = selected();
    if (!chosen)
        return;
    // The whole definition is copied, because m_fields may be read again while a question is open.
    const OwnFields::Definition field = *chosen;
    int holding = 0;
    try {
        Connection catalogue(CurrentCatalogue::instance().connectionString());
        catalogue.open();
        holding = OwnFields::booksWithValue(catalogue, field);
        // The wording follows the count: 1 gives "1 book holds ... removes it", 3 gives "3 books
        // hold ... removes them".
        if (holding > 0) {
            const QString text =
                QStringLiteral("%1 %2 a value in the field %3; removing the field removes %4.\r\n"
                               "A copy of the catalogue is made first. Remove the field?")
                    .arg(holding)
                    .arg(holding == 1 ? QStringLiteral("book holds") : QStringLiteral("books hold"))
                    .arg(field.caption)
                    .arg(holding == 1 ? QStringLiteral("it") : QStringLiteral("them"));
            if (MsgBox::show(this, text, MsgBox::YesNo, MsgBox::Question, title, MsgBox::No) != MsgBox::Yes)
                return;
            // No copy, no removal: when the backup step returns false, the field and its values
            // stay.
            if (!BackupPrompt::backUpFirst(this, catalogue, Backups::Reason::FieldRemoval, title))
                return;
        } else if (MsgBox::show(
                       this,
                       QStringLiteral("Remove the field %1? No book holds a value in it.").arg(field.caption),
                       MsgBox::YesNo, MsgBox::Question, title) != MsgBox::Yes) {
            return;
        }
    } catch (const DbError& e) {
        refused(e.description);
        return;
    }
    // The removal runs on change()'s own connection, after the one used for counting has gone out
    // of scope. The removed id cannot be selected again, so the first remaining field is.
    change([&](Connection& catalogue) { OwnFields::remove(catalogue, field); });
    showFields();
}
