#pragma once

#include "window/ChildWindow.h"

#include <QStringList>
#include <vector>

class QLineEdit;
class QPushButton;

// Edit > Catalogue Control: the catalogue's own record, its name and the owner's name,
// address, telephone, fax and e-mail. The boxes are not bound: the screen reads the row when
// it loads and writes it on Update, each time on a connection of its own.
class frmCatalogueControl final : public ChildWindow
{
    Q_OBJECT
public:
    explicit frmCatalogueControl(QWidget* parent = nullptr);

    // The thirteen columns of tblCatalogueControl, in their order.
    static const QStringList& columns();

    void updateClicked();

protected:
    void showEvent(QShowEvent* event) override;

    // Details being typed are updated or put back as the user says before an undo; after it the
    // screen shows the owner's details as they are now.
    bool settleEdit() override;
    void catalogueChanged(qint64 bookId) override;

private:
    void buildLayout();
    void setTabOrder();
    void loadDetails();
    // A box was typed into since the details were shown or stored.
    bool isEdited() const { return boxTexts() != m_shownTexts; }
    void storeDetails(const QStringList& values);
    QStringList boxTexts() const;

    QStringList m_shownTexts;        // the boxes' texts as last shown or stored
    std::vector<QLineEdit*> m_boxes; // one per column, in column order
    QPushButton* m_cmdUpdate = nullptr;
    QPushButton* m_cmdExit = nullptr;
    QPushButton* m_cmdHelp = nullptr;
    bool m_focusSet = false;
};
