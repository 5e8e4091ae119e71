/*
 * Keeps a screen's list of fields that must not be empty and tests them through the screen's
 * ValidationGuard. add() stores a field and registers its check with the guard, so leaving a field
 * and checkAll() both end in runCheck(). A failed check shows the message, returns the focus and
 * sets m_validationFailed, which checkAll() clears at its start and returns at its end.
 */
#include "MandatoryFields.h"

#include "CausesValidation.h"
#include "data/DataCombo.h"
#include "window/Contrast.h"
#include "window/MessageBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

namespace RecordKit {

// The returned function reads the control when it is called, through a guarded pointer, so it may
// outlive the control. A destroyed control or one of another type reads as empty; for such a type
// add() can be given a text function of its own.
FieldText textOf(QWidget* control)
{
    QPointer<QWidget> guarded = control;
    return [guarded]() -> QString {
        if (auto* list = qobject_cast<DataCombo*>(guarded))
            return list->text();
        if (auto* line = qobject_cast<QLineEdit*>(guarded))
            return line->text();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(guarded))
            return plain->toPlainText();
        if (auto* combo = qobject_cast<QComboBox*>(guarded))
            return combo->currentText();
        return {};
    };
}

void setBackColour(QWidget* control, const QColor& colour)
{
    QPalette colours = control->palette();
    colours.setColor(QPalette::Base, colour);
    // The text in black or white to suit the colour, not the colour scheme's own text colour
    // (white in a dark scheme: unreadable on yellow or white); greyed while disabled.
    const QColor text = Contrast::textOn(colour);
    const QColor greyed = text == Qt::black ? QColor(96, 96, 96) : QColor(176, 176, 176);
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::Disabled, QPalette::Text, greyed);
    // A drop-down list that cannot be typed into is drawn in the button colour.
    if (qobject_cast<QComboBox*>(control)) {
        colours.setColor(QPalette::Button, colour);
        colours.setColor(QPalette::ButtonText, text);
        colours.setColor(QPalette::Disabled, QPalette::ButtonText, greyed);
    }
    control->setPalette(colours);
    // The edit part of an editable box is a widget of its own and is given the same palette
    // directly.
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
        combo->lineEdit()->setPalette(colours);
}

QColor backColour(const QWidget* control)
{
    return control->palette().color(QPalette::Base);
}

MandatoryFields::MandatoryFields(QWidget* screen, ValidationGuard& guard, QString messageTitle)
    : m_screen(screen), m_guard(guard), m_title(std::move(messageTitle))
{}

void MandatoryFields::add(QWidget* control, const QString& message, FieldText text)
{
    m_fields.push_back({control, message, text ? std::move(text) : textOf(control)});
    // The check looks its field up by control on each run: a pointer or reference kept from
    // m_fields could dangle once a later add() makes the vector grow.
    m_guard.setCheck(control, [this, control] {
        const Field* field = fieldOf(control);
        return !field || runCheck(*field);
    });
}

const MandatoryFields::Field* MandatoryFields::fieldOf(const QWidget* control) const
{
    for (const Field& field : m_fields) {
        if (field.control == control)
            return &field;
    }
    return nullptr;
}

bool MandatoryFields::runCheck(const Field& field)
{
    // A field whose control is gone passes, so it cannot hold up the full check.
    if (!field.control || !field.text().isEmpty())
        return true;
    MsgBox::show(m_screen, field.message, MsgBox::Ok, MsgBox::NoIcon, m_title);
    returnFocus(field.control);
    m_validationFailed = true;
    return false;
}

void MandatoryFields::returnFocus(QWidget* control)
{
    {
        // Without the suspension this focus change would itself count as leaving a field and could
        // run another check.
        const ValidationGuard::Suspension suspended(m_guard);
        control->setFocus(Qt::OtherFocusReason);
    }
    // The window reactivated after the message gives the focus back to the control that
    // had it when the message opened; the field takes it again once that has happened.
    QPointer<QWidget> guarded = control;
    QTimer::singleShot(0, control, [this, guarded] {
        if (guarded && guarded->isVisible() && guarded->window()->isActiveWindow()) {
            const ValidationGuard::Suspension suspended(m_guard);
            guarded->setFocus(Qt::OtherFocusReason);
        }
    });
}

bool MandatoryFields::checkField(QWidget* control)
{
    return m_guard.check(control);
}

// The result is true on failure, the reverse of checkField(). The flag is set by runCheck(), which
// the guard calls through the check registered in add().
bool MandatoryFields::checkAll()
{
    m_validationFailed = false;
    for (const Field& field : m_fields) {
        if (!checkField(field.control))
            break;
    }
    return m_validationFailed;
}

void MandatoryFields::setHighlighted(bool adding)
{
    for (const Field& field : m_fields) {
        if (field.control)
            setBackColour(field.control, adding ? mandatoryColour : normalColour);
    }
}

std::vector<QWidget*> MandatoryFields::controls() const
{
    std::vector<QWidget*> result;
    for (const Field& field : m_fields)
        result.push_back(field.control);
    return result;
}

} // namespace RecordKit
