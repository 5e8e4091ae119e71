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
    // A book was lent or returned, or a borrower changed: loan states read again.
    void loansChanged();
    // A book was added to the catalogue (its number): a wish that became it is done with.
    void bookAdded(qint64 bookId);
    // A book field of the collector's own was added, renamed, moved or removed: the screens
    // showing the books' fields make them again.
    void bookFieldsChanged();
    // An undo or redo (History::undo) put rows back that any screen may show: every screen reads
    // its rows again, and those showing the books' fields make them again. `actionId` is the
    // undo's or redo's action.
    void historyApplied(qint64 actionId);
};
