/*
 * Describes the topic/book tree window to the shared BookTreeWindow, which gets its captions,
 * statements, box names and messages from one filled-in BookTreeKind. There is no behaviour of its
 * own here, so a change to how the tree works belongs in the base class.
 */
#include "frmTopicBook.h"

#include "catalogue/ScreenStatements.h"

// kind() is static, so it can run here before the base class is constructed; it must not come to
// depend on the window's state.
frmTopicBook::frmTopicBook(QWidget* parent) : BookTreeWindow(kind(), parent) {}

BookTreeKind frmTopicBook::kind()
{
    BookTreeKind k;
    k.windowName = QStringLiteral("frmTopicBook");
    k.caption = QStringLiteral("Topic/Book Listing");
    k.treeName = QStringLiteral("tvwTopics");
    k.treeToolTip =
        QStringLiteral("Click on '+' to expand the books written against a topic, then click on book title.");
    k.treeQuery = ScreenStatements::topicTree;
    k.groupImage = QStringLiteral("Topic");
    k.emptyMessage = QStringLiteral("This form cannot be displayed as there are\r\n"
                                    "no topics linked to any books. Please allocate books\r\n"
                                    "to topics before using this form");
    k.emptyTitle = QStringLiteral("Topic/Book form");
    k.detailsQuery = ScreenStatements::topicTreeDetails;
    // Each entry pairs a box's object name with the columns that fill it, so the column names must
    // match those the details statement returns.
    k.firstFields = {{QStringLiteral("txtBookID"), {QStringLiteral("BookID")}},
                     {QStringLiteral("txtPublisher"), {QStringLiteral("publishername")}},
                     {QStringLiteral("txtTopic"), {QStringLiteral("TopicDescription")}},
                     {QStringLiteral("txtTitle"), {QStringLiteral("BookDescription")}}};
    k.secondQuery = ScreenStatements::authorsOfTreeBook;
    k.secondBox = QStringLiteral("txtAuthor");
    k.secondColumns = {QStringLiteral("authorfirstname"), QStringLiteral("authorsurname")};
    k.secondEmpty = QStringLiteral("No author allocated to this book");
    k.editTitle = QStringLiteral("Topic/Book List");
    // The ampersand marks the Alt shortcut letter: X here, C for collapse.
    k.expandCaption = QStringLiteral("E&xpand Topics");
    k.collapseCaption = QStringLiteral("&Collapse Topics");
    return k;
}
