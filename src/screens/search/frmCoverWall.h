#pragma once

#include "window/ChildWindow.h"

#include <memory>

class BookFilter;
class CoverWallModel;
class QLabel;
class QLineEdit;
class QListView;

// "Cover Wall": every book as its front cover with its title under it, in a grid, in the
// order of the book listing, narrowed by words typed in its filter box as the listing is; a
// double-click opens the book. The books' titles are read when it
// opens; their covers only as they come into view, on a thread of their own, so a large
// catalogue opens and scrolls at once.
class frmCoverWall final : public ChildWindow
{
    Q_OBJECT

public:
    explicit frmCoverWall(QWidget* parent = nullptr);
    ~frmCoverWall() override;

    QListView* wall() const { return m_wall; }
    // The book shown at `row` of the wall.
    qint64 bookAt(int row) const;

protected:
    // After an undo: the screen shows the catalogue's rows as they are now.
    void catalogueChanged(qint64 bookId) override;

private:
    void openBook(int row);
    void filterBooks(const QString& typed);
    void showCount();

    std::unique_ptr<BookFilter> m_filter;
    CoverWallModel* m_model = nullptr;
    QLineEdit* m_txtFilter = nullptr;
    QListView* m_wall = nullptr;
    QLabel* m_count = nullptr;
};
