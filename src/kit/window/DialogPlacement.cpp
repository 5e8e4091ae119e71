#include "DialogPlacement.h"

#include "ChildWindow.h"

#include <QMdiSubWindow>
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
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

} // namespace

void centreOnRaisingScreen(QWidget* dialog, const QWidget* owner)
{
    if (!owner || !owner->isVisible())
        return;
    const ChildWindow* screen = raisingScreen(owner);
    const QWidget* target = screen ? static_cast<const QWidget*>(screen) : owner->window();
    QRect shown(target->mapToGlobal(QPoint(0, 0)), target->size());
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
