/*
 * Carries out the closing of a screen together with the sub-window around it. Both ways of closing
 * end in closeEvent, which asks, accepts, unloads and then closes the frame. One flag skips the
 * question during a forced close, the other marks the unload as done.
 */
#include "ChildWindow.h"

#include "ScreenDescription.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

ChildWindow::ChildWindow(const QString& windowName, const QString& caption, QWidget* parent) : QWidget(parent)
{
    setObjectName(windowName);
    setWindowTitle(caption);
    m_helpContextId = ScreenDescriptions::helpContextOf(windowName);
}

ChildWindow::~ChildWindow() = default;

QMdiSubWindow* ChildWindow::subWindow() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void ChildWindow::closeWithoutAsking()
{
    m_skipCloseCheck = true;
    if (QMdiSubWindow* frame = subWindow())
        frame->close();
    else
        close();
    m_skipCloseCheck = false;
}

void ChildWindow::closeEvent(QCloseEvent* event)
{
    if (m_unloaded) {
        event->accept();
        return;
    }
    if (!m_skipCloseCheck && !queryClose()) {
        event->ignore();
        return;
    }
    event->accept();
    finishUnload();
    // Closed from inside (Exit button, close()): take the sub-window with it. When the
    // sub-window's own close started this, closing it again is a no-op.
    if (QMdiSubWindow* frame = subWindow()) {
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->close();
    } else {
        setAttribute(Qt::WA_DeleteOnClose);
    }
}

void ChildWindow::finishUnload()
{
    // Set before unload() and the signal, so that a close arriving while they run is accepted at
    // once instead of unloading twice.
    m_unloaded = true;
    unload();
    emit unloaded(objectName());
}
