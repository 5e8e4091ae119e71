/*
 * Gives each kind of button on the record screens its fixed colour: styleButton takes the colour
 * from colourOf, derives a darker shade for the pressed state and writes both into the button's
 * style sheet.
 */
#include "ButtonRoles.h"

#include <QAbstractButton>
#include <QColor>

namespace RecordKit {

QColor colourOf(ButtonRole role)
{
    switch (role) {
    case ButtonRole::FirstLast:
        return {255, 128, 128};
    case ButtonRole::PreviousNext:
        return {255, 192, 192};
    case ButtonRole::Add:
        return {0, 255, 0};
    case ButtonRole::DeleteConfirm:
        return {0, 255, 255};
    case ButtonRole::CancelAdd:
        return {0, 192, 192};
    case ButtonRole::Exit:
        return {0, 192, 0};
    case ButtonRole::Help:
        return {192, 192, 255};
    case ButtonRole::Print:
        return {255, 255, 128};
    }
    // Reached only by a value outside the enum; the result is then an invalid QColor.
    return {};
}

void styleButton(QAbstractButton* button, ButtonRole role)
{
    const QColor colour = colourOf(role);
    const QString name = colour.name();
    // Dividing the brightness by 1.15 takes the green of Add from 255 to about 222.
    const QString pressed = colour.darker(115).name();
    button->setProperty("backColour", colour);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: black;"
                                         " border: 1px solid #606060; border-radius: 3px; padding: 3px 8px; }"
                                         "QPushButton:focus { border: 2px solid #202080; }"
                                         "QPushButton:pressed { background-color: %2; }"
                                         "QPushButton:disabled { color: #808080; border-color: #a0a0a0; }")
                              .arg(name, pressed));
}

} // namespace RecordKit
