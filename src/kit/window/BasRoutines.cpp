/*
 * Limits what can be typed into line edits by putting event filters on them. With
 * installKeyFilter, a caller's function judges the typed characters one by one; with blockTyping,
 * key presses and input-method text are swallowed before the box sees them. Each filter object is
 * created with the box as its parent, so the caller has nothing to keep or delete.
 */
#include "BasRoutines.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

class KeyFilterObject final : public QObject
{
public:
    KeyFilterObject(KeyFilter filter, QObject* parent) : QObject(parent), m_filter(std::move(filter)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // Delete types "\x7f" on some systems; like the arrows it edits, it types nothing.
            if (!text.isEmpty() && key->key() != Qt::Key_Delete) {
                // A key press may carry several characters; one refused character discards the
                // whole press.
                for (const QChar character : text) {
                    if (m_filter(character.unicode()) == 0)
                        return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    KeyFilter m_filter;
};

class TypingBlocker final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Leaving the switch hands Tab on unfiltered, so the focus can still move.
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                break;
            // A swallowed shortcut override would let the main window's shortcuts run instead.
            if (event->type() == QEvent::ShortcutOverride)
                event->accept();
            return true;
        }
        // Composed text arrives as input-method events, not key presses, so it needs its own case.
        case QEvent::InputMethod:
            return true;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int DigitKeyFilter(int keyAscii)
{
    // Enter (13) passes here, while "a" (97) fails both tests and gives 0.
    if (keyAscii < 32)
        return keyAscii;
    if (keyAscii >= '0' && keyAscii <= '9')
        return keyAscii;
    return 0;
}

int priceKeyFilter(int keyAscii)
{
    return keyAscii == '.' ? keyAscii : DigitKeyFilter(keyAscii);
}

void installKeyFilter(QLineEdit* box, KeyFilter filter)
{
    box->installEventFilter(new KeyFilterObject(std::move(filter), box));
}

void blockTyping(QLineEdit* box)
{
    box->installEventFilter(new TypingBlocker(box));
}
