/*
 * Wraps the application's style so that title-bar icons are built once and then reused, while
 * other icons, and requests with a style option, go to the base style each time.
 */
#include "FrameIconStyle.h"

#include <QApplication>

namespace {

bool isTitleBarIcon(QStyle::StandardPixmap icon)
{
    switch (icon) {
    case QStyle::SP_TitleBarMenuButton:
    case QStyle::SP_TitleBarMinButton:
    case QStyle::SP_TitleBarMaxButton:
    case QStyle::SP_TitleBarCloseButton:
    case QStyle::SP_TitleBarNormalButton:
    case QStyle::SP_TitleBarShadeButton:
    case QStyle::SP_TitleBarUnshadeButton:
    case QStyle::SP_TitleBarContextHelpButton:
        return true;
    default:
        return false;
    }
}

} // namespace

FrameIconStyle::FrameIconStyle(const QString& styleName) : QProxyStyle(styleName) {}

void FrameIconStyle::install()
{
    if (qobject_cast<FrameIconStyle*>(QApplication::style()))
        return;
    // Passing the name makes the proxy create a base style of its own. The current style object
    // cannot serve as the base, because setStyle deletes the one it replaces.
    QApplication::setStyle(new FrameIconStyle(QApplication::style()->name()));
}

QIcon FrameIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                   const QWidget* widget) const
{
    // An option may ask for another look (a state, a size); the frames give none.
    if (option || !isTitleBarIcon(icon))
        return QProxyStyle::standardIcon(icon, option, widget);
    QIcon& kept = m_titleBarIcons[icon];
    if (kept.isNull())
        kept = QProxyStyle::standardIcon(icon, nullptr, widget);
    return kept;
}
