/*
 * Starts a new row on a reference screen for another screen and returns to that caller once the
 * row is saved. A small child object of the reference screen stands for the open request: both
 * connections use it as their context, so deleting it ends the request.
 */
#include "NewReferenceRow.h"

#include "reference/ReferenceScreen.h"
#include "window/ButtonColours.h"
#include "window/ChildWindow.h"
#include "window/ScreenHost.h"

#include <QPointer>
#include <QPushButton>

namespace NewReferenceRow {

void open(QWidget* caller, const QString& windowName, const QString& typed,
          std::function<void(qint64 key)> chosen)
{
    ScreenHost* host = ScreenHost::instance();
    if (!host)
        return;
    const bool wasOpen = host->screen(windowName) != nullptr;
    auto* screen = qobject_cast<ReferenceScreen*>(host->showScreen(windowName));
    if (!screen)
        return;
    // One request at a time: a second New… replaces the first.
    const char* pendingName = "tomekeepNewRowRequest";
    // With the old request object go its connections, so an earlier caller's `chosen` is not run
    // for this row. Without an earlier request the delete gets null and does nothing.
    delete screen->findChild<QObject*>(QLatin1String(pendingName), Qt::FindDirectChildrenOnly);
    auto* pending = new QObject(screen);
    pending->setObjectName(QLatin1String(pendingName));
    const QPointer<QWidget> back(caller);
    QObject::connect(screen, &ReferenceScreen::rowAddCancelled, pending, &QObject::deleteLater);
    QObject::connect(screen, &ReferenceScreen::rowAdded, pending, [=](qint64 key) {
        pending->deleteLater();
        // The caller may be gone by now, and `chosen` may capture pointers into it, so it is not
        // run then.
        if (!back)
            return;
        chosen(key);
        if (!wasOpen)
            screen->close();
        // The caller may be a box deep inside a window, so the parents are climbed until a
        // ChildWindow is met.
        ChildWindow* window = nullptr;
        for (QWidget* w = back; w && !window; w = w->parentWidget())
            window = qobject_cast<ChildWindow*>(w);
        if (window && ScreenHost::instance())
            ScreenHost::instance()->bringToFront(window);
        back->setFocus(Qt::OtherFocusReason);
    });
    screen->startAddWith(typed);
}

QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& caption,
                        const QString& noun)
{
    QPushButton* button =
        ::makeButton(parent, objectName, caption, ButtonRole::Add,
                     QStringLiteral("Click to make a new %1, named as typed in the list").arg(noun));
    button->setAccessibleName(QStringLiteral("New %1").arg(noun));
    return button;
}

} // namespace NewReferenceRow
