#pragma once

#include "window/ChildWindow.h"

class QLineEdit;
class QPushButton;

// Collection Statistics: six figures about the whole catalogue, read once when the window
// opens, on the shared catalogue connection.
class frmBookStats final : public ChildWindow
{
    Q_OBJECT

public:
    explicit frmBookStats(QWidget* parent = nullptr);

protected:
    // After an undo: the screen shows the catalogue's rows as they are now.
    void catalogueChanged(qint64 bookId) override;

private:
    void loadFigures();

    QLineEdit* m_totalNoBooks = nullptr;
    QLineEdit* m_totalValue = nullptr;
    QLineEdit* m_averageCost = nullptr;
    QLineEdit* m_expensive = nullptr;
    QLineEdit* m_cheapest = nullptr;
    QLineEdit* m_oldest = nullptr;
    QLineEdit* m_history = nullptr;
};
