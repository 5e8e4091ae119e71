#pragma once

#include "ReferenceFamily.h"
#include "record/RecordScreen.h"

#include <QHash>

class QAbstractButton;

// The author, publisher and topic screens: browse every row of the screen's table in its sort
// order, pick one from the lookup list, edit it in place (a changed row is written when it is
// left), add one (Add, then Confirm Add or Cancel Add) and delete one, with the add and delete
// prompts. The record kit does the work; the descriptor names the table, fields and texts.
class ReferenceScreen : public RecordKit::RecordScreen
{
    Q_OBJECT

public:
    ReferenceScreen(const QString& windowName, const ReferenceFamily::Descriptor& descriptor,
                    QWidget* parent = nullptr);
    ~ReferenceScreen() override;

    const ReferenceFamily::Descriptor& descriptor() const { return m_d; }
    DataControl* browsingSet() const { return parts().browse; }
    DataControl* lookupSet() const { return parts().lookupRows; }
    bool validationFailed() const;

    void exitClicked();
    // Begins a new row (unless one is being entered already, as on an empty table) with `name`
    // in its name field (the publisher's name, the author's surname, the topic's description),
    // for a screen that needs the row (the book screen's New… buttons).
    void startAddWith(const QString& name);

protected:
    void unload() override;
    bool deleteCurrentRow() override;

private:
    Parts createDataControls();
    void buildLayout(Parts& parts);
    QWidget* createFieldControl(const ReferenceFamily::Field& field, DataControl* browse);
    void addMandatoryFields();
    void showRefusedDelete(const DbError& error);

    const ReferenceFamily::Descriptor& m_d;
    QHash<QString, QWidget*> m_controls;
};
