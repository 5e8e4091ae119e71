/*
 * Supplies the author view of the book tree: the queries, texts and box names that BookTreeWindow
 * works from. The class adds no behaviour of its own; kind() fills one BookTreeKind and the
 * constructor hands it to the base class.
 */
#include "frmAuthorBook.h"

// kind() is static, so it can be called here before the base class has been constructed.
frmAuthorBook::frmAuthorBook(QWidget* parent) : BookTreeWindow(kind(), parent) {}

BookTreeKind frmAuthorBook::kind()
{
    BookTreeKind k;
    k.windowName = QStringLiteral("frmAuthorBook");
    k.caption = QStringLiteral("Author/Book Listing");
    k.treeName = QStringLiteral("tvwAuthors");
    k.treeToolTip =
        QStringLiteral("Click on '+' to expand the books written by an author, then click on book title.");
    // A composed name has no collation of its own: names sort without regard to case, as
    // every other text does.
    k.treeQuery = QStringLiteral("select tblAuthor.AuthorID, tblAuthor.AuthorFirstName & ' ' & "
                                 "tblAuthor.AuthorSurName as AuthorName,  "
                                 "tblBook.BookID, tblBook.BookDescription from tblAuthor, tblBook, "
                                 "tblBookAuthor where tblBook.BookID = "
                                 "tblBookAuthor.BookID and tblBookAuthor.AuthorID = tblAuthor.AuthorID order "
                                 "by 2 collate nocase, tblBook.BookDescription ");
    k.groupImage = QStringLiteral("Author");
    k.emptyMessage = QStringLiteral("This form cannot be displayed as there are\r\n"
                                    "no authors linked to any books. Please allocate books\r\n"
                                    "to authors before using this form");
    k.emptyTitle = QStringLiteral("Author/Book form");
    // The publisher is joined on the left: a book whose publisher is missing still shows.
    k.detailsQuery = QStringLiteral(
        "Select tblBook.BookID, tblBook.BookDescription, tblpublisher.publishername, "
        "tblauthor.authorfirstname,tblauthor.authorsurname from tblAuthor, tblBookAuthor, tblBook left join "
        "tblPublisher on tblBook.BookPublisherID = tblPublisher.PublisherID where tblBook.BookID = "
        "tblBookAuthor.BookID and tblBookAuthor.AuthorID = tblAuthor.AuthorID and tblBook.BookID = ");
    // The column names must match those selected above. The author box takes two columns, so
    // "Jane" and "Austen" show as "Jane Austen".
    k.firstFields = {
        {QStringLiteral("txtBookID"), {QStringLiteral("BookID")}},
        {QStringLiteral("txtAuthor"), {QStringLiteral("authorfirstname"), QStringLiteral("authorsurname")}},
        {QStringLiteral("txtPublisher"), {QStringLiteral("publishername")}},
        {QStringLiteral("txtTitle"), {QStringLiteral("BookDescription")}}};
    // This ends in "BookID = " like the details query, since the book number is added at the end.
    // A book with several topics shows the one in the first row.
    k.secondQuery = QStringLiteral("Select tblTopic.TopicDescription from tblBookTopic, tblTopic where "
                                   "tblBookTopic.TopicID = tblTopic.TopicID and tblBookTopic.BookID = ");
    k.secondBox = QStringLiteral("txtTopic");
    k.secondColumns = {QStringLiteral("TopicDescription")};
    k.secondEmpty = QStringLiteral("No topic allocated to this book");
    k.editTitle = QStringLiteral("Author/Book List");
    k.expandCaption = QStringLiteral("E&xpand Authors");
    k.expandToolTip = QStringLiteral("Click here to expand all the authors, and show all books.");
    k.collapseCaption = QStringLiteral("&Collapse Authors");
    k.collapseToolTip = QStringLiteral("Click here to close up the display of books by each author.");
    k.editToolTip =
        QStringLiteral("If you click here the selected book will be dispayed in the Book Maintenance form.");
    return k;
}
