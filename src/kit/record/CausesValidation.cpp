/*
 * Runs a field's check when the focus leaves it and takes the focus back if the check fails.
 * focusChanged acts after the focus has moved, while eventFilter catches a shortcut before its
 * button gets it; both let leavingNeedsCheck decide whether the move counts. After a failure in
 * focusChanged, block marks the target so that the filter swallows the mouse press behind the
 * move.
 */
#include "CausesValidation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace RecordKit {

namespace {
constexpr const char* causesValidationProperty = "causesValidation";
}

ValidationGuard::ValidationGuard(QWidget* screen) : QObject(screen), m_screen(screen)
{
    connect(qApp, &QApplication::focusChanged, this, &ValidationGuard::focusChanged);
    // Installed on the application, since a press may go to any inner widget of a control.
    qApp->installEventFilter(this);
}

ValidationGuard::~ValidationGuard()
{
    qApp->removeEventFilter(this);
}

void ValidationGuard::setCheck(QWidget* field, Check check)
{
    m_checks.insert(field, std::move(check));
    // Keeps a later widget at the same address from inheriting this check.
    connect(field, &QObject::destroyed, this, [this, field] { m_checks.remove(field); });
}

void ValidationGuard::setCausesValidation(QWidget* control, bool causes)
{
    control->setProperty(causesValidationProperty, causes);
}

bool ValidationGuard::causesValidation(const QWidget* control)
{
    const QVariant value = control->property(causesValidationProperty);
    return !value.isValid() || value.toBool();
}

bool ValidationGuard::check(QWidget* field)
{
    const auto found = m_checks.constFind(field);
    if (found == m_checks.constEnd())
        return true;
    // A message box opened by the check moves the focus too; the flag stops that from starting
    // another check.
    m_checking = true;
    const bool passed = (*found)();
    m_checking = false;
    return passed;
}

QWidget* ValidationGuard::guardedFieldOf(QWidget* widget) const
{
    // The focus may sit in an inner widget (the line edit of an editable combo box).
    for (QWidget* w = widget; w && w != m_screen; w = w->parentWidget()) {
        if (m_checks.contains(w))
            return w;
    }
    return nullptr;
}

bool ValidationGuard::belongsToScreen(const QWidget* widget) const
{
    // False for the screen widget itself, which is not its own ancestor.
    return widget && m_screen && m_screen->isAncestorOf(widget);
}

bool ValidationGuard::leavingNeedsCheck(QWidget* field, QWidget* target) const
{
    if (m_suspended || m_checking || !field || !target)
        return false;
    // Another window (a message box, another screen) takes the focus without leaving the field.
    if (!belongsToScreen(target) || !field->isVisible() || !field->isEnabled())
        return false;
    // Moving within one field, as from a combo box to its line edit, is not leaving it.
    if (guardedFieldOf(target) == field)
        return false;
    // A mark on a container covers the controls inside it.
    for (const QWidget* w = target; w && w != m_screen; w = w->parentWidget()) {
        if (!causesValidation(w))
            return false;
    }
    return true;
}

void ValidationGuard::focusChanged(QWidget* old, QWidget* now)
{
    QWidget* field = guardedFieldOf(old);
    if (!leavingNeedsCheck(field, now))
        return;
    // The check may run an event loop of its own, in which the target can be destroyed.
    QPointer<QWidget> target = now;
    if (check(field))
        return;
    // The press that moved the focus is still on its way to the target: stop it there.
    block(target);
    field->setFocus(Qt::OtherFocusReason);
}

void ValidationGuard::block(QWidget* target)
{
    m_blocked = target;
    // Runs once control is back in the event loop, so a later click on the same target gets
    // through.
    QTimer::singleShot(0, this, [this] { m_blocked = nullptr; });
}

bool ValidationGuard::isBlocked(const QObject* watched) const
{
    const auto* widget = qobject_cast<const QWidget*>(watched);
    return m_blocked && widget && (widget == m_blocked || m_blocked->isAncestorOf(widget));
}

bool ValidationGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (isBlocked(watched)) {
            m_blocked = nullptr;
            return true;
        }
        break;
    case QEvent::Shortcut: {
        // A mnemonic (Alt+M) clicks its button straight after giving it the focus: check first.
        auto* target = qobject_cast<QWidget*>(watched);
        // The focus has not moved yet, so the field being left is still the focus widget. Without
        // a guarded field this is null and leavingNeedsCheck answers false.
        QWidget* field = guardedFieldOf(QApplication::focusWidget());
        if (target && leavingNeedsCheck(field, target) && !check(field)) {
            field->setFocus(Qt::OtherFocusReason);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace RecordKit
