#pragma once

#include "loans/LoanReports.h"
#include "loans/WishList.h"
#include "window/ChildWindow.h"

struct DbError;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;
class QVBoxLayout;

// Wish List: the books the collector is looking for, each with its authors (typed, or one of
// the catalogue's authors picked), publisher, the edition wanted, the most they would pay,
// its priority and a note. The list sorts by any column and filters on a text typed; the
// wish picked is edited below it. "Bought" turns a wish into a new book on the book screen
// with its fields filled in; the wish goes once that book is saved. Wishes are not books:
// no figure of the collection counts them.
class frmWishList final : public ChildWindow
{
    Q_OBJECT

public:
    explicit frmWishList(QWidget* parent = nullptr);

    enum Column
    {
        TitleColumn,
        AuthorsColumn,
        PublisherColumn,
        EditionColumn,
        MaxPriceColumn,
        PriorityColumn,
        NotesColumn
    };

    // Reads the wishes again, keeping the one picked when it is still there.
    void reload();

    // The pages Reports > Wish List prints on: A4, or pocket-sized when chosen here (a
    // setting).
    static LoanReports::PageSize printedPageSize();

protected:
    // After an undo: the screen shows the catalogue's rows as they are now.
    void catalogueChanged(qint64 bookId) override;
    // A wish being edited is saved or put back as the user says before an undo.
    bool settleEdit() override;

private:
    // The editor of the wish picked and the buttons, under the list.
    void buildEditor(QVBoxLayout& layout);
    void fillChoices();
    std::optional<qint64> pickedId() const;
    void pick(qint64 id);
    void showPicked();
    void clearEditor();
    // What the editor shows, field by field, to tell an edit from the wish as shown.
    QStringList editorTexts() const;
    bool isEdited() const { return editorTexts() != m_shownTexts; }
    // The wish as the editor holds it, or none with the reason shown.
    std::optional<WishList::Wish> editedWish();
    void newWish();
    void saveWish();
    void deleteWish();
    void bought();
    void reportError(const DbError& error);

    QStandardItemModel* m_model = nullptr;
    QSortFilterProxyModel* m_filtered = nullptr;
    QTableView* m_list = nullptr;
    QLineEdit* m_filter = nullptr;
    QLineEdit* m_title = nullptr;
    QComboBox* m_authors = nullptr;
    QComboBox* m_publisher = nullptr;
    QLineEdit* m_edition = nullptr;
    QLineEdit* m_maxPrice = nullptr;
    QComboBox* m_priority = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_bought = nullptr;
    QCheckBox* m_pocket = nullptr;
    qint64 m_editing = 0;     // the wish in the editor, 0 for a new one
    QStringList m_shownTexts; // the editor's texts as it last showed a wish (or none)
};
