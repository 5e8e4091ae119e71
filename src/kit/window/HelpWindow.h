#pragma once

#include <QMainWindow>

class QAction;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;

// The help viewer: the contents on the left, the topic on the right, with Back, Forward and
// Contents. Topics link to each other; the contents follow the topic shown.
class HelpWindow final : public QMainWindow
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows a topic by its file name under ":/help/", optionally with "#anchor".
    void showTopic(const QString& file);
    // The file name of the topic shown ("search.html"), without any anchor.
    QString currentTopic() const;

    QTextBrowser* browser() const { return m_browser; }

private:
    void buildContents();
    void buildToolBar();
    void onSourceChanged(const QUrl& source);
    void onContentsItemClicked(QTreeWidgetItem* item);

    QTreeWidget* m_contents = nullptr;
    QTextBrowser* m_browser = nullptr;
    QAction* m_back = nullptr;
    QAction* m_forward = nullptr;
    QAction* m_home = nullptr;
};
