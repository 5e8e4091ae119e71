#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QMdiSubWindow;

// The base of every screen shown inside the main window's multiple-document area.
//
// objectName() is the window's name ("frmBookMaintenance"): the main window, the Print Screen
// list and compaction find screens by it. A screen lives in a QMdiSubWindow that the main window
// creates (MDIForm1::addChild / showScreen); when the screen closes, its sub-window closes and
// both are deleted (the sub-window owns the screen).
//
// Closing, from any route (the sub-window's close button, the screen's own Exit button calling
// close(), Close Catalogue, closing the main window): queryClose() is asked first and may refuse;
// once accepted, unload() runs and unloaded() is emitted, exactly once.
class ChildWindow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString tag READ tag WRITE setTag)
    Q_PROPERTY(int helpContextId READ helpContextId WRITE setHelpContextId)

public:
    // `windowName` becomes objectName(); `caption` the window title.
    ChildWindow(const QString& windowName, const QString& caption, QWidget* parent = nullptr);
    ~ChildWindow() override;

    QString windowName() const { return objectName(); }

    // "Ignore" keeps the window out of the Print Screen list.
    QString tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

    // The help topic of the window: its description's, unless the screen sets another.
    int helpContextId() const { return m_helpContextId; }
    void setHelpContextId(int id) { m_helpContextId = id; }

    // A fixed single border: the sub-window cannot be resized or maximised.
    bool hasFixedBorder() const { return m_fixedBorder; }
    void setFixedBorder(bool fixed) { m_fixedBorder = fixed; }

    // The screen this one was opened from (a picker's book screen): it opens centred on it.
    const ChildWindow* openedFrom() const { return m_openedFrom; }
    void setOpenedFrom(const ChildWindow* opener) { m_openedFrom = opener; }

    // The sub-window that holds this screen, or null while it is not in the main window.
    QMdiSubWindow* subWindow() const;

    // Asks the screen whether it may close, without closing it (the main window asks every
    // screen first when it closes, so one refusal cancels everything).
    bool mayClose() { return m_unloaded || queryClose(); }

    // Closes the screen without asking again: for use after mayClose() said yes.
    void closeWithoutAsking();

    bool isUnloaded() const { return m_unloaded; }

    // Called by the main window each time this screen becomes the active child window.
    void notifyActivated() { activate(); }

    // Before the catalogue is changed under the open screens (an undo or a redo): an edit the
    // screen has not saved yet is saved or dropped as the user says. False when the user goes
    // on editing: then nothing is changed.
    bool settleEditBeforeChange() { return m_unloaded || settleEdit(); }
    // After the catalogue was changed under the screen (an undo or a redo; `bookId` the book it
    // concerned, 0 when none): the screen shows the catalogue's rows as they are now.
    void notifyCatalogueChanged(qint64 bookId)
    {
        if (!m_unloaded)
            catalogueChanged(bookId);
    }

signals:
    // After a close that was not refused, once; the window is deleted soon after.
    void unloaded(const QString& windowName);

protected:
    // The close check: false cancels the close (e.g. an unsaved edit the user keeps).
    virtual bool queryClose() { return true; }
    // Runs after a close that was not refused (release data, re-enable commands).
    virtual void unload() {}
    // Runs each time the screen becomes the active child window, the first time too.
    virtual void activate() {}
    // See settleEditBeforeChange() and notifyCatalogueChanged(): a screen without edits of its
    // own has nothing to settle; a screen showing no catalogue rows has nothing to read again.
    virtual bool settleEdit() { return true; }
    virtual void catalogueChanged(qint64 /*bookId*/) {}

    void closeEvent(QCloseEvent* event) override;

private:
    void finishUnload();

    QPointer<const ChildWindow> m_openedFrom;
    QString m_tag;
    int m_helpContextId = 0;
    bool m_fixedBorder = false;
    bool m_skipCloseCheck = false;
    bool m_unloaded = false;
};
