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
    // A book field of the collector's own was added, renamed, moved or removed: the screens
    // showing the books' fields make them again.
    void bookFieldsChanged();
};
