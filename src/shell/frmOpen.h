#pragma once

#include "window/ChildWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Open Book Catalogue: the user picks the catalogue file and opens it as the current catalogue.
class frmOpen final : public ChildWindow
{
    Q_OBJECT

public:
    explicit frmOpen(QWidget* parent = nullptr);

    static QString proposedPath();

private:
    void findClicked();
    void openClicked();
    void openCatalogue(const QString& path);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showIncorrectName();

    QLabel* m_label = nullptr;
    QLineEdit* m_txtDataBase = nullptr;
    QPushButton* m_cmdFind = nullptr;
    QPushButton* m_cmdOpen = nullptr;
    QPushButton* m_cmdExit = nullptr;
    QPushButton* m_cmdHelp = nullptr;
    bool m_leftPathBoxForOpen = false;
};
