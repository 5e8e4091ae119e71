#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace RecordKit {

class ValidationGuard;

// The text a mandatory field is tested on: the control's text, not the field's value.
using FieldText = std::function<QString()>;
FieldText textOf(QWidget* control);

// Marks a control's background (yellow while adding, white otherwise).
void setBackColour(QWidget* control, const QColor& colour);
QColor backColour(const QWidget* control);

inline const QColor mandatoryColour{255, 255, 0};
inline const QColor normalColour{255, 255, 255};

// The mandatory fields of a screen, in the order the full check tests them. Each field's
// check runs when the focus leaves it (through the guard) and as a step of the full check:
// an empty text (blanks are text) shows the field's message with an OK button and no icon
// under the screen's title, puts the focus back and sets ValidationFailed.
class MandatoryFields final
{
public:
    MandatoryFields(QWidget* screen, ValidationGuard& guard, QString messageTitle);

    void setMessageTitle(const QString& title) { m_title = title; }
    void add(QWidget* control, const QString& message, FieldText text = {});

    // The field check of one control; true when it passes.
    bool checkField(QWidget* control);
    // CheckMandatoryFields: clears ValidationFailed, checks in order, stops at the first
    // failure; returns ValidationFailed (true when a field is empty).
    bool checkAll();
    bool validationFailed() const { return m_validationFailed; }

    // Yellow while adding, white otherwise.
    void setHighlighted(bool adding);
    std::vector<QWidget*> controls() const;

private:
    struct Field
    {
        QPointer<QWidget> control;
        QString message;
        FieldText text;
    };
    const Field* fieldOf(const QWidget* control) const;
    bool runCheck(const Field& field);
    void returnFocus(QWidget* control);

    QPointer<QWidget> m_screen;
    ValidationGuard& m_guard;
    QString m_title;
    std::vector<Field> m_fields;
    bool m_validationFailed = false;
};

} // namespace RecordKit
