#pragma once

class QAbstractButton;
class QColor;

namespace RecordKit {

// The fixed back colours of the record screens' buttons, by what the button does.
enum class ButtonRole
{
    FirstLast,     // 255,128,128
    PreviousNext,  // 255,192,192
    Add,           // 0,255,0
    DeleteConfirm, // 0,255,255
    CancelAdd,     // 0,192,192
    Exit,          // 0,192,0
    Help,          // 192,192,255
    Print          // 255,255,128
};

QColor colourOf(ButtonRole role);

// Draws the button in its role's colour. A style sheet is used because platform styles
// ignore a palette's button colour; the "backColour" property keeps the colour readable.
void styleButton(QAbstractButton* button, ButtonRole role);

} // namespace RecordKit
