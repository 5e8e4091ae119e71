/*
 * Shows modal message boxes and translates between the program's own buttons, icons and answer
 * numbers and those of Qt. show() maps its arguments to Qt values, runs the box and maps the
 * pressed button back to a number; showOffering() reports instead whether its extra button was
 * pressed. Both block until the user answers, and both fall back to the active window when no
 * parent is given.
 */
#include "MessageBox.h"

#include "DialogPlacement.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

namespace MsgBox {
namespace {

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Critical:
        return QMessageBox::Critical;
    case Question:
        return QMessageBox::Question;
    case Exclamation:
        return QMessageBox::Warning;
    case Information:
        return QMessageBox::Information;
    case NoIcon:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons qtButtons(Buttons buttons)
{
    switch (buttons) {
    case Ok:
        return QMessageBox::Ok;
    case OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Any result other than Ok, Yes or No becomes Cancel (2), so a caller testing for OK or Yes takes
// it as a refusal.
int answerOf(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok:
        return OK;
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    default:
        return Cancel;
    }
}

QMessageBox::StandardButton qtButtonOf(int answer)
{
    switch (answer) {
    case OK:
        return QMessageBox::Ok;
    case Yes:
        return QMessageBox::Yes;
    case No:
        return QMessageBox::No;
    case Cancel:
        return QMessageBox::Cancel;
    default:
        return QMessageBox::NoButton;
    }
}

// A message box centred on the screen that raised it, once it has its size (Qt centres a box
// on the main window).
class CentredBox final : public QMessageBox
{
public:
    CentredBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons, QWidget* owner)
        : QMessageBox(icon, title, text, buttons, owner), m_owner(owner)
    {}

protected:
    // The base class goes first, as it settles the size and position; centring before it would be
    // undone or use an old size. With no owner the box stays where Qt put it.
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        centreOnRaisingScreen(this, m_owner);
    }

private:
    QPointer<QWidget> m_owner;
};

} // namespace

int show(QWidget* parent, const QString& text, Buttons buttons, Icon icon, const QString& title,
         int defaultAnswer)
{
    CentredBox box(qtIcon(icon), title, text, qtButtons(buttons),
                   parent ? parent : QApplication::activeWindow());
    box.setObjectName(QStringLiteral("msgBox"));
    // With 0 the choice is left to Qt; 7, for example, makes No the default.
    if (defaultAnswer != 0)
        box.setDefaultButton(qtButtonOf(defaultAnswer));
    // Escape and the close button then answer 2.
    if (buttons == YesNoCancel || buttons == OkCancel)
        box.setEscapeButton(QMessageBox::Cancel);
    return answerOf(static_cast<QMessageBox::StandardButton>(box.exec()));
}

bool showOffering(QWidget* parent, const QString& text, const QString& offer, Icon icon, const QString& title)
{
    QMessageBox box(qtIcon(icon), title, text, QMessageBox::Ok,
                    parent ? parent : QApplication::activeWindow());
    box.setObjectName(QStringLiteral("msgBox"));
    // An added button has no standard value, so the outcome is read from clickedButton() and not
    // from exec().
    QPushButton* offered = box.addButton(offer, QMessageBox::ActionRole);
    offered->setObjectName(QStringLiteral("cmdOffer"));
    // Enter gives OK, so the offer has to be chosen deliberately.
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    return box.clickedButton() == offered;
}

// An empty part makes a blank line: "A", "", "B" gives "A\r\n\r\nB". Nothing follows the last
// part.
QString lines(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(QStringLiteral("\r\n"));
}

} // namespace MsgBox
