#pragma once

#include "window/ChildWindow.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;
class TreeRowFeed;

// What sets one two-level tree of books apart from the other (by topic, by author).
struct BookTreeKind
{
    QString windowName;
    QString caption;
    QString treeName;
    QString treeToolTip;
    // Rows of (group number, group text, BookID, BookDescription), ordered by group text.
    QString treeQuery;
    QString groupImage;
    QString emptyMessage;
    QString emptyTitle;
    // A clicked book's details: the first statement ends in "BookID = "; it is given the
    // book number. `firstFields` names the box filled from each column list of its first
    // row (several columns joined by a blank).
    QString detailsQuery;
    QList<QPair<QString, QStringList>> firstFields;
    // The second statement, also given the book number: its first row fills `secondBox`,
    // no row shows `secondEmpty`.
    QString secondQuery;
    QString secondBox;
    QStringList secondColumns;
    QString secondEmpty;
    QString editTitle;
    QString expandCaption;
    QString expandToolTip;
    QString collapseCaption;
    QString collapseToolTip;
    QString editToolTip;
};

// A browsing window: the catalogue as groups (topics or authors) with their books beneath,
// a read-only panel with the clicked book's details, and Edit Book, which opens that book
// in the book screen.
class BookTreeWindow : public ChildWindow
{
    Q_OBJECT
public:
    BookTreeWindow(const BookTreeKind& kind, QWidget* parent);

    QTreeWidget* tree() const { return m_tree; }

protected:
    // After an undo: the screen shows the catalogue's rows as they are now.
    void catalogueChanged(qint64 bookId) override;

private:
    void createControls();
    void layOutControls();
    void loadTree(TreeRowFeed& rows);
    void nodeClicked(QTreeWidgetItem* node);
    bool showDetails(qint64 bookId);
    void expandClicked();
    void collapseClicked();
    void editClicked();
    QLineEdit* addField(const QString& name);
    QWidget* field(const QString& name) const;
    void setFieldText(const QString& name, const QString& text);

    const BookTreeKind m_kind;
    QTreeWidget* m_tree = nullptr;
    QLineEdit* m_txtBookID = nullptr;
    QPlainTextEdit* m_txtTitle = nullptr;
    QLineEdit* m_txtAuthor = nullptr;
    QLineEdit* m_txtPublisher = nullptr;
    QLineEdit* m_txtTopic = nullptr;
    QPushButton* m_cmdEdit = nullptr;
    QPushButton* m_cmdExpand = nullptr;
    QPushButton* m_cmdCollapse = nullptr;
    QPushButton* m_cmdExit = nullptr;
    QPushButton* m_cmdHelp = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_total = nullptr;
};
