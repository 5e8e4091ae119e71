#pragma once

#include "window/ChildWindow.h"

#include <QPointer>

class DataCombo;
class DataControl;
class frmBookMaintenance;
struct LinkSide;

// A modeless picker that links one author or topic to the book current on the book screen
// when OK is pressed; it stays open when nothing is picked, the link exists already or the
// insert fails.
class LinkPicker : public ChildWindow
{
    Q_OBJECT
public:
    struct Texts
    {
        QString windowName, caption;
        QString dataSource, recordSource, list, listField, boundColumn, listToolTip;
        QString nothingPicked, alreadyLinked;
        QString listName; // the list's accessible name
    };

    DataCombo* list() const { return m_list; }
    void okClicked();
    // The focus in the list, as the picker opens or comes forward.
    void focusList();
    // New…: an author or topic made on its screen, then picked here.
    void newRow();

protected:
    LinkPicker(const Texts& texts, frmBookMaintenance* books, bool topicSide);
    // Return confirms as OK does, Escape cancels.
    void keyPressEvent(QKeyEvent* event) override;

private:
    Texts m_texts;
    QPointer<frmBookMaintenance> m_books;
    bool m_topicSide;
    DataControl* m_rows = nullptr;
    DataCombo* m_list = nullptr;
};

class dlgGetTopic final : public LinkPicker
{
    Q_OBJECT
public:
    explicit dlgGetTopic(frmBookMaintenance* books);
};

class dlgGetAuthor final : public LinkPicker
{
    Q_OBJECT
public:
    explicit dlgGetAuthor(frmBookMaintenance* books);
};
