/*
 * Keeps windows inside the free part of the desktop and centres dialogs on the screen that raised
 * them. An event filter on the application catches a window's Show event and hands the window to
 * fitIntoDesktop(), which shrinks first and moves second, since the move depends on the final
 * size. centreOnRaisingScreen() works in global coordinates and needs the dialog's size settled
 * before the call.
 */
#include "DialogPlacement.h"

#include "ChildWindow.h"

#include <QApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// The child window that holds `owner`, if any.
const ChildWindow* raisingScreen(const QWidget* owner)
{
    for (const QWidget* widget = owner; widget; widget = widget->parentWidget()) {
        if (const auto* screen = qobject_cast<const ChildWindow*>(widget); screen && screen->subWindow())
            return screen;
        // The walk ends at the top-level window, so an owner inside a dialog does not reach the
        // child window behind it: the new box is centred on that dialog.
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

class DesktopKeeper final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            const Qt::WindowType type = window->windowType();
            if (window->isWindow() && (type == Qt::Window || type == Qt::Dialog))
                fitIntoDesktop(window);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void keepWindowsOnTheDesktop()
{
    static QPointer<DesktopKeeper> keeper;
    if (!keeper)
        qApp->installEventFilter(keeper = new DesktopKeeper(qApp));
}

void fitIntoDesktop(QWidget* window)
{
    const QScreen* desktop = window->screen();
    if (!desktop || window->isMaximized() || window->isFullScreen())
        return;
    const QRect available = desktop->availableGeometry();
    // The frame's borders, where a window manager draws them (none known before the first show).
    const QSize borders = window->frameGeometry().size() - window->size();
    const QSize room = available.size() - borders;
    // The minimum size wins over the desktop: with room for 1000x700, a 1200x800 window whose
    // minimum is 400x720 becomes 1000x720.
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    QPoint place = window->pos();
    const QSize outer = size + borders;
    // right() is the last pixel inside, hence the + 1: on a desktop from 0 to 1919, a window 800
    // wide starts at 1120 at most. The outer max() keeps the left edge in view when the window is
    // wider than the desktop.
    place.setX(std::max(available.left(), std::min(place.x(), available.right() + 1 - outer.width())));
    place.setY(std::max(available.top(), std::min(place.y(), available.bottom() + 1 - outer.height())));
    if (place != window->pos())
        window->move(place);
}

void centreOnRaisingScreen(QWidget* dialog, const QWidget* owner)
{
    if (!owner || !owner->isVisible())
        return;
    const ChildWindow* screen = raisingScreen(owner);
    const QWidget* target = screen ? static_cast<const QWidget*>(screen) : owner->window();
    QRect shown(target->mapToGlobal(QPoint(0, 0)), target->size());
    // Of a screen 1200 wide with 800 in sight, the middle of those 800 counts.
    if (screen && screen->subWindow()->parentWidget()) {
        const QWidget* area = screen->subWindow()->parentWidget();
        shown = shown.intersected(QRect(area->mapToGlobal(QPoint(0, 0)), area->size()));
    }
    QRect place(QPoint(0, 0), dialog->frameGeometry().size());
    place.moveCenter(shown.center());
    if (const QScreen* desktop = owner->screen()) {
        const QRect available = desktop->availableGeometry();
        place.moveLeft(std::max(available.left(), std::min(place.left(), available.right() - place.width())));
        place.moveTop(std::max(available.top(), std::min(place.top(), available.bottom() - place.height())));
    }
    dialog->move(place.topLeft());
}
