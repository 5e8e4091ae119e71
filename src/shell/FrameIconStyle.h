#pragma once

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

// The program's style as chosen (Qt's default, or -style), keeping the title-bar icons it has
// made: every screen's frame asks for its system menu's icons when it is made, and Qt's styles
// build each anew from its image files.
class FrameIconStyle final : public QProxyStyle
{
    Q_OBJECT
public:
    // Puts the style in place of the application's own, once; widgets made earlier are styled
    // again as after any change of style.
    static void install();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    explicit FrameIconStyle(const QString& styleName);

    mutable QHash<int, QIcon> m_titleBarIcons;
};
