#pragma once

#include <QString>

class QAbstractButton;
class QPushButton;
class QWidget;

// The fixed back colours of buttons by their role, the same on every screen.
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

void paintButton(QAbstractButton* button, ButtonRole role);

// A button owned by `parent`, named and painted for its role; the tip is set when given.
QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& caption, ButtonRole role,
                        const QString& toolTip = {});
