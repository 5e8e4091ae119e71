/*
 * Builds push buttons and gives a button the fixed colour of its role. makeButton creates the
 * button and hands it to paintButton, which looks up the colour and writes it into the button's
 * own palette along with the caption colours.
 */
#include "ButtonColours.h"

#include <QAbstractButton>
#include <QColor>
#include <QPalette>
#include <QPushButton>

namespace {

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
    return {};
}

} // namespace

void paintButton(QAbstractButton* button, ButtonRole role)
{
    // Starting from the button's current palette keeps the colours that are not set below.
    QPalette colours = button->palette();
    // Without a colour group this sets active, inactive and disabled alike, so a disabled button
    // keeps its back colour.
    colours.setColor(QPalette::Button, colourOf(role));
    // Black captions while enabled, grey ones (still readable on the colour) while disabled.
    colours.setColor(QPalette::Active, QPalette::ButtonText, Qt::black);
    colours.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::black);
    colours.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(112, 112, 112));
    button->setPalette(colours);
    button->setAutoFillBackground(true);
}

QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& caption, ButtonRole role,
                        const QString& toolTip)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    paintButton(button, role);
    return button;
}
