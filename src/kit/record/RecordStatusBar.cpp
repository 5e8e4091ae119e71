/*
 * Builds a row of status panels from a list of kinds and keeps them current from two sources: a
 * one-second timer for date and time, and an application-wide event filter for the lock keys.
 * m_kinds and m_panels run in parallel, one label for each kind, so the updating methods look up a
 * kind by index and write to the label at the same index.
 */
#include "RecordStatusBar.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QTimer>

namespace RecordKit {

namespace {

// The X11 key state carries the lock keys with every key event.
constexpr quint32 x11LockMask = 0x02;
// Num Lock is bound to the Mod2 modifier by X11 convention.
constexpr quint32 x11NumLockMask = 0x10;

// Only under xcb do the native modifiers have the X11 layout that the masks expect; elsewhere the
// filter is not installed.
bool lockStateReported()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// A disabled label is drawn greyed, which serves as the unlit state.
void setLit(QLabel* label, bool lit)
{
    label->setEnabled(lit);
}

} // namespace

RecordStatusBar::RecordStatusBar(const QList<Panel>& panels, QWidget* parent)
    : QStatusBar(parent), m_kinds(panels)
{
    setObjectName(QStringLiteral("stbContents"));
    setSizeGripEnabled(false);
    // Each pass appends exactly one label, which keeps the two lists in step. Position has twice
    // the stretch of Text, and permanent widgets sit at the right, where temporary messages do not
    // cover them.
    for (const Panel kind : panels) {
        auto* label = new QLabel(this);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setContentsMargins(4, 0, 4, 0);
        switch (kind) {
        case Panel::Text:
            label->setText(QStringLiteral("Ready"));
            label->setToolTip(QStringLiteral("Ready"));
            addWidget(label, 1);
            break;
        case Panel::Position:
            addWidget(label, 2);
            break;
        case Panel::Caps:
            label->setText(QStringLiteral("CAPS"));
            setLit(label, false);
            addPermanentWidget(label);
            break;
        case Panel::Num:
            label->setText(QStringLiteral("NUM"));
            setLit(label, false);
            addPermanentWidget(label);
            break;
        case Panel::Insert:
            label->setText(QStringLiteral("INS"));
            setLit(label, false);
            addPermanentWidget(label);
            break;
        case Panel::Date:
        case Panel::Time:
            addPermanentWidget(label);
            break;
        }
        m_panels.append(label);
    }
    if (panels.contains(Panel::Date) || panels.contains(Panel::Time)) {
        m_clock = new QTimer(this);
        m_clock->setInterval(1000);
        connect(m_clock, &QTimer::timeout, this, &RecordStatusBar::tick);
        m_clock->start();
        // Called once directly, or the panels would stay blank for the first second.
        tick();
    }
    // Key events go to the control with the focus, not to this bar, so the whole application is
    // watched.
    if (lockStateReported() && (panels.contains(Panel::Caps) || panels.contains(Panel::Num)))
        qApp->installEventFilter(this);
}

QLabel* RecordStatusBar::panel(int number) const
{
    // QList::value gives null for an index out of range, so number 0 or one past the last panel
    // yields no label, and the text methods allow for that.
    return m_panels.value(number - 1);
}

QString RecordStatusBar::panelText(int number) const
{
    const QLabel* label = panel(number);
    return label ? label->text() : QString();
}

void RecordStatusBar::setPanelText(int number, const QString& text)
{
    if (QLabel* label = panel(number))
        label->setText(text);
}

void RecordStatusBar::tick()
{
    // One reading serves both panels, so date and time agree even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    for (int i = 0; i < m_kinds.size(); ++i) {
        if (m_kinds[i] == Panel::Date)
            m_panels[i]->setText(locale.toString(now.date(), QLocale::ShortFormat));
        else if (m_kinds[i] == Panel::Time)
            m_panels[i]->setText(locale.toString(now.time(), QLocale::ShortFormat));
    }
}

// A state of 0x12 lights both panels, and 0x10 lights only Num.
void RecordStatusBar::showLockState(quint32 nativeModifiers)
{
    for (int i = 0; i < m_kinds.size(); ++i) {
        if (m_kinds[i] == Panel::Caps)
            setLit(m_panels[i], nativeModifiers & x11LockMask);
        else if (m_kinds[i] == Panel::Num)
            setLit(m_panels[i], nativeModifiers & x11NumLockMask);
    }
}

bool RecordStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    // Events are only observed: the base class decides the result. A lock key's own press and
    // release are skipped, so its change shows with the next other key.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && isVisible()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The state sent with a lock key's own press is the one before it toggles.
        if (key->key() != Qt::Key_CapsLock && key->key() != Qt::Key_NumLock)
            showLockState(key->nativeModifiers());
    }
    return QStatusBar::eventFilter(watched, event);
}

} // namespace RecordKit
