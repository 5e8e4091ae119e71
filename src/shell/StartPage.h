#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QFrame;
class QMenu;
class QVBoxLayout;

// What the empty frame shows while no catalogue is open: the ways to begin (open a
// catalogue, one of the recent ones, the demo, a new one, an import). It is drawn on the
// document area's background, behind every window there, and is no window itself.
class StartPage final : public QWidget
{
    Q_OBJECT

public:
    struct Commands
    {
        QAction* open = nullptr;
        QAction* newCatalogue = nullptr;
        QAction* openDemo = nullptr;
        QMenu* import = nullptr;
        QAction* reopenLast = nullptr; // checkable
        std::function<void(const QString& path)> openRecent;
    };

    // Covers `area` (the document area's viewport) and follows its size.
    StartPage(QWidget* area, Commands commands);

    // The recent catalogues, newest first; one whose file is missing is shown greyed.
    void showRecent(const QStringList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addCommand(QVBoxLayout* layout, QAction* action, const QString& name, const QString& description);

    Commands m_commands;
    QFrame* m_card = nullptr;
    QWidget* m_recentBox = nullptr;
    QVBoxLayout* m_recentList = nullptr;
    QCheckBox* m_reopenLast = nullptr;
};
