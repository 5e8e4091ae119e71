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
    // Open's checks, messages and steps short of its success message: a wrong name, a missing
    // file or a file that cannot be opened as a catalogue is told (over `parent`) and leaves no
    // catalogue open. A Jet file is offered for conversion first; `path` then names the
    // converted file. True once the catalogue is open.
    static bool openCatalogue(QWidget* parent, QString& path);

private:
    void findClicked();
    void openClicked();
    bool eventFilter(QObject* watched, QEvent* event) override;
    static void showIncorrectName(QWidget* parent);

    QLabel* m_label = nullptr;
    QLineEdit* m_txtDataBase = nullptr;
    QPushButton* m_cmdFind = nullptr;
    QPushButton* m_cmdOpen = nullptr;
    QPushButton* m_cmdExit = nullptr;
    QPushButton* m_cmdHelp = nullptr;
    bool m_leftPathBoxForOpen = false;
};
