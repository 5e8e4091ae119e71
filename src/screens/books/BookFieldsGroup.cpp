/*
 * Makes one control for each described field at run time, names it after its column and ties it to
 * the book's data control. setFields() has to run before bind(), which walks m_controls and
 * m_fields by one shared index; controls made by a later setFields() stay unbound until bind() is
 * called again. What addUnder() is given is remembered in m_under, so it outlives a rebuild and is
 * placed again under its column. An ISBN or a date is checked by accepted(), called through the
 * validation guard and, for an ISBN, on Enter as well.
 */
#include "BookFieldsGroup.h"

#include "catalogue/FieldValues.h"
#include "catalogue/Isbn.h"
#include "catalogue/ScreenStatements.h"
#include "data/DataControl.h"
#include "record/CausesValidation.h"
#include "record/RecordScreen.h"
#include "store/DbError.h"
#include "window/BasRoutines.h"
#include "window/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {

using Kind = BookFields::Kind;

QString prefixOf(Kind kind)
{
    switch (kind) {
    case Kind::Flag:
        return QStringLiteral("chk");
    case Kind::Choice:
        return QStringLiteral("cbo");
    // Must agree with createControl(), where every kind but Flag and Choice becomes a line edit.
    default:
        return QStringLiteral("txt");
    }
}

// How a box shows the value its column keeps: an ISBN grouped, as it is printed in books.
DisplayFormat displayFormatOf(Kind kind)
{
    switch (kind) {
    case Kind::Money:
        return DisplayFormats::currency;
    case Kind::WholeNumber:
    case Kind::Year:
        return DisplayFormats::hashes;
    case Kind::Isbn:
        return [](const QVariant& value) { return Isbn::grouped(value.toString()); };
    default:
        return {};
    }
}

} // namespace

BookFieldsGroup::BookFieldsGroup(QWidget* parent) : QGroupBox(QStringLiteral("Further Details"), parent)
{
    setObjectName(QStringLiteral("grpBookDetails"));
    auto* layout = new QVBoxLayout(this);
    m_form = new QFormLayout;
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->addLayout(m_form);
    m_panels = new QVBoxLayout;
    layout->addLayout(m_panels);
    // The stretch comes after both inner layouts, so rows and panels added later still sit above
    // it and the spare height gathers at the bottom.
    layout->addStretch();
}

QString BookFieldsGroup::controlName(const BookFields::Field& field)
{
    return prefixOf(field.kind) + BookFields::stemOf(field);
}

void BookFieldsGroup::setFields(const BookFields::Table& fields)
{
    for (QWidget* control : m_controls)
        delete control;
    m_controls.clear();
    // The controls placed under a field stay, to be placed again under it.
    for (const auto& [column, under] : m_under) {
        int row = -1;
        QFormLayout::ItemRole role;
        m_form->getWidgetPosition(under, &row, &role);
        if (row >= 0) {
            // takeRow() only detaches the row, and the two deletes free its layout items, not the
            // widgets. Left in the form, the controls would be destroyed by removeRow() below, and
            // m_under would point to deleted widgets.
            const QFormLayout::TakeRowResult taken = m_form->takeRow(row);
            delete taken.labelItem;
            delete taken.fieldItem;
        }
    }
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    // One control is made per field in the same order, so index i means the same field in m_fields
    // and m_controls; control() and bind() depend on that.
    m_fields = BookFields::added(fields);
    for (const BookFields::Field& field : std::as_const(m_fields)) {
        QWidget* control = createControl(field);
        m_controls.push_back(control);
        // A check box carries the caption as its own text, so its row gets no label.
        if (field.kind == Kind::Flag)
            m_form->addRow(QString(), control);
        else
            m_form->addRow(field.caption + QStringLiteral(":"), control);
    }
    for (const auto& [column, under] : m_under)
        placeUnder(column, under);
}

// May be called before the fields exist: the pair is kept, and the controls stay hidden until
// setFields() makes a control for the column.
void BookFieldsGroup::addUnder(const QString& column, QWidget* controls)
{
    controls->setParent(this);
    m_under.emplace_back(column, controls);
    placeUnder(column, controls);
}

void BookFieldsGroup::placeUnder(const QString& column, QWidget* controls)
{
    QWidget* field = control(column);
    int row = -1;
    QFormLayout::ItemRole role;
    if (field)
        m_form->getWidgetPosition(field, &row, &role);
    // Inserted directly below the field. With the field on row 3, the first controls go to row 4;
    // a second set for the same column also takes row 4 and pushes the first to row 5.
    if (row >= 0)
        m_form->insertRow(row + 1, QString(), controls);
    // Changing a widget's parent hides it, so it has to be shown again here. Without a field the
    // row is still -1, and the controls stay hidden instead of lying in the group outside its
    // layout.
    controls->setVisible(row >= 0);
}

QWidget* BookFieldsGroup::createControl(const BookFields::Field& field)
{
    QWidget* control = nullptr;
    if (field.kind == Kind::Flag) {
        control = new QCheckBox(field.caption, this);
    } else if (field.kind == Kind::Choice) {
        control = RecordKit::makeChoiceBox(this, field.choices);
    } else {
        auto* box = new QLineEdit(this);
        // A limit of 0 or less leaves the line edit's own maximum length in force.
        if (field.limit > 0)
            box->setMaxLength(field.limit);
        if (field.kind == Kind::WholeNumber || field.kind == Kind::Year)
            installKeyFilter(box, DigitKeyFilter);
        else if (field.kind == Kind::Money)
            installKeyFilter(box, priceKeyFilter);
        if (field.kind == Kind::Isbn)
            box->setToolTip(QStringLiteral("ISBN-10 or ISBN-13, with or without hyphens; a barcode scanner "
                                           "may read it in"));
        control = box;
    }
    control->setObjectName(controlName(field));
    return control;
}

void BookFieldsGroup::addPanel(QWidget* panel)
{
    panel->setParent(this);
    // A panel hidden for a while (a new book has no pictures) keeps its room, so that nothing
    // else on the screen moves when it goes and comes back.
    QSizePolicy policy = panel->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    panel->setSizePolicy(policy);
    m_panels->addWidget(panel);
}

QList<QWidget*> BookFieldsGroup::tabOrder() const
{
    // A panel's own chain, as it set it, from the panel through its children.
    const auto chainOf = [](QWidget* panel) {
        QList<QWidget*> chain;
        // The focus chain is a ring through the whole window, so the walk ends at the first widget
        // that is neither the panel nor inside it. Widgets that Tab does not reach, such as
        // labels, are passed over without ending it.
        for (QWidget* next = panel; next; next = next->nextInFocusChain()) {
            if (next != panel && !panel->isAncestorOf(next))
                break;
            if (next->focusPolicy() & Qt::TabFocus)
                chain << next;
        }
        return chain;
    };
    // The fields come first, one after the other as a scanner's Enter moves on; then what is
    // placed under them, then the panels.
    QList<QWidget*> order(m_controls.cbegin(), m_controls.cend());
    for (const auto& [column, under] : m_under) {
        // isHidden() gives the controls' own state, as placeUnder() sets it. isVisible() would
        // also be false while the screen itself is not yet shown, and would drop them from an
        // order built early.
        if (!under->isHidden())
            order << chainOf(under);
    }
    for (int i = 0; i < m_panels->count(); ++i) {
        // A hidden panel is listed too, unlike hidden controls under a field, so it keeps its
        // place in the order for when it comes back.
        if (QWidget* panel = m_panels->itemAt(i)->widget())
            order << chainOf(panel);
    }
    return order;
}

QWidget* BookFieldsGroup::control(const QString& column) const
{
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        if (m_fields[qsizetype(i)].column.compare(column, Qt::CaseInsensitive) == 0)
            return m_controls[i];
    }
    return nullptr;
}

void BookFieldsGroup::bind(DataControl* books, RecordKit::ValidationGuard& guard)
{
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const BookFields::Field& field = m_fields[qsizetype(i)];
        QWidget* control = m_controls[i];
        if (auto* check = qobject_cast<QCheckBox*>(control)) {
            books->bind(check, field.column);
        } else if (auto* choice = qobject_cast<QComboBox*>(control)) {
            books->bind(choice, field.column);
        } else if (auto* box = qobject_cast<QLineEdit*>(control)) {
            // Copied for the lambdas below, which run long after this loop: `field` refers into
            // m_fields, and setFields() replaces that list.
            const Kind kind = field.kind;
            books->bind(box, field.column, displayFormatOf(kind),
                        [kind](const QString& text) { return FieldValues::stored(kind, text); });
            if (kind == Kind::Isbn || kind == Kind::Date)
                guard.setCheck(box, [this, box, kind] { return accepted(box, kind); });
            if (kind == Kind::Isbn) {
                // A barcode scanner types the EAN-13 and Enter: the number is checked and the
                // focus moves on.
                connect(box, &QLineEdit::returnPressed, this, [this, box] {
                    // accepted() has already put the focus back into the box when the number is
                    // wrong, so the focus moves on only after a good one.
                    if (accepted(box, Kind::Isbn))
                        focusAfter(box);
                });
            }
            if (field.offersKnownValues)
                offerKnownValues(box, field.column, books);
        }
    }
}

void BookFieldsGroup::focusAfter(QWidget* box)
{
    // Follows the ring until it is back at `box`; if nothing else can take the focus, it stays
    // where it is.
    for (QWidget* next = box->nextInFocusChain(); next != box; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool BookFieldsGroup::accepted(QWidget* box, BookFields::Kind kind)
{
    // The cast is unchecked: `box` must be a QLineEdit, and bind() passes nothing else.
    auto* edit = static_cast<QLineEdit*>(box);
    const QString problem = FieldValues::problem(kind, edit->text());
    if (problem.isEmpty())
        return true;
    MsgBox::show(this, problem, MsgBox::Ok, MsgBox::Exclamation,
                 kind == Kind::Isbn ? QStringLiteral("ISBN") : QStringLiteral("Date"));
    // Done after the message closes. With the whole text selected, the next scan or typing
    // replaces the wrong value instead of adding to it.
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    return false;
}

void BookFieldsGroup::offerKnownValues(QWidget* box, const QString& column, DataControl* books)
{
    // The values are read, and the box's completer made, when the box is entered: the screen's
    // open does no more, and the values another book was given since are offered too.
    class Reader final : public QObject
    {
    public:
        // The box is the parent, so the reader is deleted with it. The data control is held as a
        // plain pointer and must still exist whenever the box gets the focus.
        Reader(QLineEdit* box, QString column, DataControl* books)
            : QObject(box), m_box(box), m_column(std::move(column)), m_books(books)
        {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::FocusIn && m_books->isOpen())
                offer(knownValues());
            // The base class returns false, so the box still handles the focus event itself.
            return QObject::eventFilter(watched, event);
        }

    private:
        QStringList knownValues() const
        {
            QStringList values;
            // The error is caught here because this runs inside an event filter, and an exception
            // must not pass through Qt's event handling.
            try {
                QSqlQuery query = m_books->connection().select(ScreenStatements::knownValuesOf(m_column));
                while (query.next())
                    values << query.value(0).toString();
            } catch (const DbError&) {
                // Nothing offered: the box still takes what is typed.
            }
            return values;
        }
        void offer(const QStringList& values)
        {
            // The first entry makes the model and the completer; later ones only replace the list,
            // so completers do not pile up on the box.
            if (!m_model) {
                m_model = new QStringListModel(m_box);
                auto* completer = new QCompleter(m_model, m_box);
                completer->setCaseSensitivity(Qt::CaseInsensitive);
                completer->setFilterMode(Qt::MatchContains);
                m_box->setCompleter(completer);
            }
            m_model->setStringList(values);
        }

        QLineEdit* m_box;
        QStringListModel* m_model = nullptr;
        QString m_column;
        DataControl* m_books;
    };
    box->installEventFilter(new Reader(static_cast<QLineEdit*>(box), column, books));
}
