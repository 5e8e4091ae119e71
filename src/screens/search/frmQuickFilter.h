#pragma once

#include "window/ChildWindow.h"

#include <memory>

class Connection;
class QLabel;
class QPushButton;
class QTreeWidget;

// Quick Filter: the books whose words begin with every word typed into the toolbar's filter
// box, listed at once as the user types; Return or a double-click on a row (or Open Book)
// shows that book in the book screen.
class frmQuickFilter final : public ChildWindow
{
    Q_OBJECT
public:
    explicit frmQuickFilter(QWidget* parent = nullptr);
    ~frmQuickFilter() override;

    // Lists the books for what is typed now.
    void showBooksFor(const QString& typed);
    // Shows the chosen book (the first when none is chosen) in the book screen; false when
    // the list is empty.
    bool openChosenBook();
    // Puts the focus in the list, on the chosen row (the first when none is).
    void focusList();

protected:
    // After an undo: the screen shows the catalogue's rows as they are now.
    void catalogueChanged(qint64 bookId) override;

private:
    void openBook(qint64 bookId);

    std::unique_ptr<Connection> m_connection;
    QString m_typed; // what the list was last made for
    QLabel* m_lblFound = nullptr;
    QTreeWidget* m_lstFound = nullptr;
    QPushButton* m_cmdOpenBook = nullptr;
    QPushButton* m_cmdExit = nullptr;
    QPushButton* m_cmdHelp = nullptr;
};
