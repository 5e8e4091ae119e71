#pragma once

#include <QScrollArea>

class QLayout;

// The part of a screen that scrolls when the screen is given less room than it asks for (a
// small display), so that the buttons under it stay in view. It asks for the whole of its
// fields, needs only a few lines of them, takes no focus itself and keeps the focused field in
// sight, however the focus got there (Tab, a check putting it back, a button).
class FieldScrollArea final : public QScrollArea
{
    Q_OBJECT
public:
    // The fields laid out by `fields`, in a page of their own inside the area.
    FieldScrollArea(QLayout* fields, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void focusChanged(QWidget* now);
};
