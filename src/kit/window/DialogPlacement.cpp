#include "DialogPlacement.h"

#include "ChildWindow.h"

#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// The child window's frame that holds `owner`, else its own window.
const QWidget* raisingScreen(const QWidget* owner)
{
    for (const QWidget* widget = owner; widget; widget = widget->parentWidget()) {
        if (const auto* screen = qobject_cast<const ChildWindow*>(widget); screen && screen->subWindow())
            return screen->subWindow();
        if (widget->isWindow())
            break;
    }
    return owner->window();
}

} // namespace

void centreOnRaisingScreen(QWidget* dialog, const QWidget* owner)
{
    if (!owner || !owner->isVisible())
        return;
    const QWidget* screen = raisingScreen(owner);
    QRect shown(screen->mapToGlobal(QPoint(0, 0)), screen->size());
    if (!screen->isWindow() && screen->parentWidget()) {
        const QWidget* area = screen->parentWidget();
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
