/*
 * Describes the author version of the two-level book tree as plain data and hands it to
 * BookTreeWindow, which does the work. `kind()` is static because it runs while the base class is
 * still being constructed, when no member of this object may be used.
 */
#include "frmAuthorBook.h"

#include "catalogue/ScreenStatements.h"

frmAuthorBook::frmAuthorBook(QWidget* parent) : BookTreeWindow(kind(), parent) {}

BookTreeKind frmAuthorBook::kind()
{
    BookTreeKind k;
    k.windowName = QStringLiteral("frmAuthorBook");
    k.caption = QStringLiteral("Author/Book Listing");
    k.treeName = QStringLiteral("tvwAuthors");
    k.treeToolTip =
        QStringLiteral("Click on '+' to expand the books written by an author, then click on book title.");
    k.treeQuery = ScreenStatements::authorTree;
    k.groupImage = QStringLiteral("Author");
    k.emptyMessage = QStringLiteral("This form cannot be displayed as there are\r\n"
                                    "no authors linked to any books. Please allocate books\r\n"
                                    "to authors before using this form");
    k.emptyTitle = QStringLiteral("Author/Book form");
    k.detailsQuery = ScreenStatements::authorTreeDetails;
    // Each pair is a box and the columns shown in it, so the names must match the result columns
    // of `detailsQuery`. The author box takes two: first name Ann and surname Lee show as Ann Lee.
    k.firstFields = {
        {QStringLiteral("txtBookID"), {QStringLiteral("BookID")}},
        {QStringLiteral("txtAuthor"), {QStringLiteral("authorfirstname"), QStringLiteral("authorsurname")}},
        {QStringLiteral("txtPublisher"), {QStringLiteral("publishername")}},
        {QStringLiteral("txtTitle"), {QStringLiteral("BookDescription")}}};
    k.secondQuery = ScreenStatements::topicsOfTreeBook;
    k.secondBox = QStringLiteral("txtTopic");
    k.secondColumns = {QStringLiteral("TopicDescription")};
    k.secondEmpty = QStringLiteral("No topic allocated to this book");
    k.editTitle = QStringLiteral("Author/Book List");
    // The ampersand marks the shortcut letter: Alt+X for this button, Alt+C for the collapse
    // button.
    k.expandCaption = QStringLiteral("E&xpand Authors");
    k.expandToolTip = QStringLiteral("Click here to expand all the authors, and show all books.");
    k.collapseCaption = QStringLiteral("&Collapse Authors");
    k.collapseToolTip = QStringLiteral("Click here to close up the display of books by each author.");
    k.editToolTip =
        QStringLiteral("If you click here the selected book will be dispayed in the Book Maintenance form.");
    return k;
}
