#pragma once

#include <QObject>

// What one screen announces and others follow, without either knowing the other: the frame
// that holds the screens owns one (ScreenHost::events()).
class ScreenEvents final : public QObject
{
    Q_OBJECT

signals:
    // The publishers were edited: lists of publishers read again.
    void publishersChanged();
};
