#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace RecordKit {

// Field validation on focus change, as the record screens need it: a field may carry a
// check that runs when the focus is about to leave it for a control of the same screen that
// causes validation (every control does, unless marked otherwise). A failing check puts the
// focus back into the field and stops the press of the control that took it, by mouse or by
// its keyboard shortcut. The check shows its own message.
class ValidationGuard final : public QObject
{
    Q_OBJECT
public:
    // Returns true when the field's value may be left.
    using Check = std::function<bool()>;

    // Guards the fields of `screen`; the guard is owned by the screen.
    explicit ValidationGuard(QWidget* screen);
    ~ValidationGuard() override;

    void setCheck(QWidget* field, Check check);
    // Exit, Cancel Add and Help are set not to cause validation.
    static void setCausesValidation(QWidget* control, bool causes);
    static bool causesValidation(const QWidget* control);

    // Runs the check of `field` directly (a full check before saving); true when it passes.
    bool check(QWidget* field);

    // Suspends the guard for its own lifetime, while the screen changes the focus itself
    // (layout switches, a refused field taking the focus back); the state before comes back
    // at its end, however the scope is left.
    class Suspension final
    {
    public:
        explicit Suspension(ValidationGuard& guard) : m_guard(guard), m_wasSuspended(guard.m_suspended)
        {
            guard.m_suspended = true;
        }
        ~Suspension() { m_guard.m_suspended = m_wasSuspended; }
        Suspension(const Suspension&) = delete;
        Suspension& operator=(const Suspension&) = delete;

    private:
        ValidationGuard& m_guard;
        const bool m_wasSuspended;
    };

    bool isSuspended() const { return m_suspended; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusChanged(QWidget* old, QWidget* now);
    QWidget* guardedFieldOf(QWidget* widget) const;
    bool belongsToScreen(const QWidget* widget) const;
    bool leavingNeedsCheck(QWidget* field, QWidget* target) const;
    bool isBlocked(const QObject* watched) const;
    void block(QWidget* target);

    QPointer<QWidget> m_screen;
    QHash<QWidget*, Check> m_checks;
    QPointer<QWidget> m_blocked;
    bool m_checking = false;
    bool m_suspended = false;
};

} // namespace RecordKit
