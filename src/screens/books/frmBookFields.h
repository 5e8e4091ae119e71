#pragma once

#include "store/OwnFields.h"
#include "window/ChildWindow.h"

#include <memory>

class Connection;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// Edit > Book Fields…: the book fields of the collector's own. Adds one of a kind (text, whole
// number, money, year, yes/no, choice list, ISBN, date), renames, reorders and removes them;
// the book screen, the search, the listing and both CSVs follow at once. A field that holds
// values is removed only after the user has been told how many books lose one and a copy of
// the catalogue has been made.
class frmBookFields final : public ChildWindow
{
    Q_OBJECT
public:
    explicit frmBookFields(QWidget* parent = nullptr);
    ~frmBookFields() override;

    void addClicked();
    void renameClicked();
    void moveClicked(int step);
    void removeClicked();

protected:
    // After an undo: the screen shows the catalogue's rows as they are now.
    void catalogueChanged(qint64 bookId) override;

private:
    void createControls();
    void layOut();
    void showFields(qint64 selected = 0);
    void selectionChanged();
    // The kind box and Rename as the typed name asks: a new field's kind, or the chosen one's.
    void followTypedName();
    BookFields::Kind shownKind() const;
    // Rename keeps a field's kind: offered only while the kind shown is the chosen field's.
    bool renameKeepsShownKind() const;
    // The selected field, none when nothing is selected.
    const OwnFields::Definition* selected() const;
    QStringList typedChoices() const;
    // Runs a change on a connection of its own; tells the user of an error. True when done.
    bool change(const std::function<void(Connection&)>& work);
    bool refused(const QString& problem);

    QList<OwnFields::Definition> m_fields;
    QListWidget* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_kind = nullptr;
    QLineEdit* m_choices = nullptr;
    QPushButton* m_cmdAdd = nullptr;
    QPushButton* m_cmdRename = nullptr;
    QPushButton* m_cmdUp = nullptr;
    QPushButton* m_cmdDown = nullptr;
    QPushButton* m_cmdRemove = nullptr;
    QPushButton* m_cmdExit = nullptr;
    QPushButton* m_cmdHelp = nullptr;
};
