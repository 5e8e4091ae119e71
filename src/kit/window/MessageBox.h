#pragma once

#include <QString>

class QWidget;

// Every message the program shows goes through here: the exact text, title, buttons and
// icon, answered with the classic numbers (OK 1, Cancel 2, Yes 6, No 7).
namespace MsgBox {

enum Buttons
{
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel
};
enum Icon
{
    NoIcon,
    Critical,
    Question,
    Exclamation,
    Information
};
enum Answer
{
    OK = 1,
    Cancel = 2,
    Yes = 6,
    No = 7
};

// `defaultAnswer` picks the default button (0: the first one).
int show(QWidget* parent, const QString& text, Buttons buttons, Icon icon, const QString& title,
         int defaultAnswer = 0);

// The message with OK and one more button, `offer` (named "cmdOffer"): true when the user
// pressed that one.
bool showOffering(QWidget* parent, const QString& text, const QString& offer, Icon icon,
                  const QString& title);

// Lines joined by carriage return and line feed, as the messages are written.
QString lines(std::initializer_list<QString> parts);

} // namespace MsgBox
