#pragma once

#include "store/BookFields.h"
#include "window/ChildWindow.h"

#include <future>
#include <memory>

class BegunReads;
class BookFilter;
class Connection;
class QLineEdit;
struct BookListContents;
class BookListModel;
class QPushButton;
class QTreeView;

// Book Listing: every book in one table (first author, title, price, condition, publisher,
// year, first topic). A header click sorts by that column; ticking a row's box opens that
// book in the book screen.
class frmBookListing final : public ChildWindow
{
    Q_OBJECT
public:
    explicit frmBookListing(QWidget* parent = nullptr);
    ~frmBookListing() override;

    // Begins, while a catalogue is opened, the read of the list's rows that the window takes
    // when it opens, if nothing has been committed to the catalogue in between.
    static void beginRead(BegunReads& reads, const QString& connectionString);

    // Sorts `list` by a column holding numbers or dates (`column` counts from 1; `order` 0
    // ascending, 1 descending). Prices compare by the whole units they show.
    static void ListViewSortOnNonStringField(QTreeView* list, int column, int order, bool isDate);
    // Makes every column but the title as wide as its widest text (and its header, when
    // `includeHeaders`), with a small margin.
    static void ListViewAdjustColumnWidth(QTreeView* list, bool includeHeaders);

    // The list's one sort order, reversed by every header click: 0 ascending, 1 descending.
    int sortOrder() const { return m_sortOrder; }

    // The columns the header's menu offers after the seven: every book field of `fields` they
    // do not show.
    static BookFields::Table furtherFields(const BookFields::Table& fields);
    // The columns shown: the seven's headers and further fields' column names, as remembered.
    QStringList shownColumns() const { return m_shown; }
    // Shows these columns (as shownColumns() names them), reading the list again when its
    // further columns change, and remembers them.
    void showColumns(const QStringList& shown);

protected:
    // After an undo: the screen shows the catalogue's rows as they are now.
    void catalogueChanged(qint64 bookId) override;

private:
    static QString begunReadKey(const QString& connectionString);
    static std::future<BookListContents> readRows(const QString& connectionString,
                                                  const BookFields::Table& extras);
    BookFields::Table shownFurtherFields() const;
    // The catalogue's fields, its own included; the built-in ones when they cannot be read.
    static BookFields::Table catalogueFields(const QString& connectionString);
    // The book fields changed: their columns are read again.
    void followBookFields();
    void chooseColumns(const QPoint& at);
    void hideUnchosen();
    void loadBooks(std::future<BookListContents>& read);
    // Wide enough for every column, once they are sized to their texts.
    void widenToColumns();
    void lstBookList_ColumnClick(int column);
    void lstBookList_ItemCheck(qint64 bookId);
    // The filter box: only the books whose words begin with every word typed stay listed.
    void filterBooks(const QString& typed);

    QLineEdit* m_txtFilter = nullptr;
    QTreeView* m_lstBookList = nullptr;
    BookListModel* m_model = nullptr;
    QPushButton* m_cmdExit = nullptr;
    QPushButton* m_cmdHelp = nullptr;
    int m_sortOrder = 0;
    QStringList m_shown;
    // Opened with the first words typed into the filter box.
    std::unique_ptr<BookFilter> m_filter;
    BookFields::Table m_fields;
};
