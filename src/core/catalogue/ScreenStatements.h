#pragma once

#include "store/ListingStatements.h"

#include <QLatin1String>
#include <QString>

// The statements the screens run on the catalogue, by name, so that the tests run the very
// text the screens do. Statements that end in "= " take a number the program writes.
namespace ScreenStatements {

// The book screen: every book, the lookup list, and the two of the hit list (filtered).
inline constexpr QLatin1String books{"select * from tblBook order by bookdescription"};
inline constexpr QLatin1String bookLookup{
    "select BookID,bookdescription from tblbook order by bookdescription"};
inline constexpr QLatin1String hitListLookup{
    "select tblbook.BookID, tblbook.bookdescription from tblbook, tblCriteriaHits where "
    "tblcriteriahits.BookID = tblBook.BookID order by tblBook.bookdescription"};
inline constexpr QLatin1String hitListBooks{"Select tblBook.* from tblBook,tblCriteriaHits where "
                                            "tblcriteriahits.BookID = tblBook.BookID order by "
                                            "tblBook.BookDescription"};
inline constexpr QLatin1String bookPublishers{"select * from tblPublisher order by PublisherName"};
// Whether the catalogue has publishers, authors and topics at all (the book screen's guidance).
inline constexpr QLatin1String referenceRowsExist{
    "select exists(select 1 from tblPublisher), exists(select 1 from tblAuthor), "
    "exists(select 1 from tblTopic)"};

// A book's topics and authors, followed by the book's number.
inline constexpr QLatin1String topicsOfBook{"Select tblbooktopic.topicid,tblbooktopic.BookId, "
                                            "tbltopic.topicdescription, tbltopic.topicnotes from "
                                            "tbltopic inner join tblbooktopic on tblbooktopic.topicid = "
                                            "tbltopic.topicid where tblbooktopic.bookid = "};
inline constexpr QLatin1String authorsOfBook{
    "select tblauthor.authorid, tblauthor.authorfirstname, tblauthor.authorsurname from tblauthor inner "
    "join "
    "tblbookauthor on tblbookauthor.authorid =  tblauthor.authorid where tblbookauthor.bookid = "};

// The book listing's reads.
inline constexpr QLatin1String listingBooks = ListingStatements::books;
inline constexpr QLatin1String listingAuthorNames = ListingStatements::authorNames;
inline constexpr QLatin1String listingBookAuthors = ListingStatements::bookAuthors;
inline constexpr QLatin1String listingTopicNames = ListingStatements::topicNames;
inline constexpr QLatin1String listingBookTopics = ListingStatements::bookTopics;
inline constexpr QLatin1String listingPublishers = ListingStatements::publishers;

// The lookup lists of the book screen, the search, the pickers and the reference screens.
inline constexpr QLatin1String authorLookup{"select * from tblauthor order by authorsurname"};
inline constexpr QLatin1String topicLookup{"select * from tbltopic order by topicdescription"};
inline constexpr QLatin1String publisherLookup{"select * from tblpublisher order by publishername"};

// The topic tree: every topic with its books.
inline constexpr QLatin1String topicTree{
    "select tblTopic.TopicID, tblTopic.TopicDescription,  tblBook.BookID, "
    "tblBook.BookDescription from tblTopic, "
    "tblBook, tblBookTopic where tblBook.BookID = tblBookTopic.BookID and "
    "tblBookTopic.TopicID = tblTopic.TopicID "
    "order by tblTopic.TopicDescription, tblBook.BookDescription "};

// The collection's figures (Catalogue Statistics) and the label of one book, followed by its number.
inline constexpr QLatin1String statistics{
    "select count(*) as TotalNoBooks, sum(BookPrice) as TotalValue,"
    " avg(BookPrice) as AverageCost, max(BookPrice) as Expensive,"
    " min(BookPrice) as Cheapest, min(BookWhenPublished) as Oldest from tblBook"};
inline constexpr QLatin1String oneLabel{"select * from `qryBookLabel01` where BookId = "};
// Whether the catalogue holds the book of the number bound.
inline constexpr QLatin1String bookExists{"select 1 from tblBook where BookID = ?"};

// The wish list's choices of the catalogue's authors (number and name) and publishers, and the
// title of one book (the loan panel's Lend…, the pictures window's caption).
inline constexpr QLatin1String wishAuthors{
    "select AuthorID, trim(ifnull(AuthorFirstName, '') || ' ' || AuthorSurname) from tblAuthor"
    " order by AuthorSurname, AuthorFirstName"};
inline constexpr QLatin1String wishPublishers{
    "select PublisherName from tblPublisher where PublisherName <> 'UnKnown' order by PublisherName"};
inline constexpr QLatin1String bookTitle{"select BookDescription from tblBook where BookID = ?"};

// The cover wall's books, one tile each, in book-number order.
inline constexpr QLatin1String coverWallBooks{"select BookID, BookDescription from tblBook order by BookID"};

// The listing's "On loan to" column: the borrower who has the book now, read beside each book.
inline constexpr QLatin1String onLoanToColumn{"BookOnLoanTo"};
inline constexpr QLatin1String onLoanTo{
    "(select coalesce(r.BorrowerName, l.LoanBorrowerName) from tblLoan l left join tblBorrower r on"
    " r.BorrowerID = l.LoanBorrowerID where l.LoanBookID = tblBook.BookID and l.LoanReturned is null)"};

// The author picker's list: every author as "Surname ,  First name".
inline constexpr QLatin1String authorPickerList{
    "select authorid,authorsurname & ' ,  ' & authorfirstname as AuthorName from tblauthor "
    "order by authorsurname"};

// Linking and unlinking a book and a topic or an author (book, other).
inline constexpr QLatin1String linkTopic{"Insert into tblBookTopic (BookID,TopicID) values (?,?)"};
inline constexpr QLatin1String unlinkTopic{"Delete from tblBookTopic where BookID = ? and TopicID = ?"};
inline constexpr QLatin1String linkAuthor{"Insert into tblBookAuthor (BookID,authorID) values (?,?)"};
inline constexpr QLatin1String unlinkAuthor{"Delete from tblBookauthor where BookID = ? and authorID = ?"};

// The hit list: emptied, then filled from a search's select or with one book.
inline constexpr QLatin1String clearHitList{"Delete from tblcriteriahits"};
inline constexpr QLatin1String fillHitList{"Insert into tblcriteriahits (BookID) "};
inline constexpr QLatin1String fillHitListWithBook{"Insert into tblcriteriahits (BookID) values (%1)"};

// The reference screens' browsing rows.
inline constexpr QLatin1String authorBrowse{"select * from tblAuthor order by AuthorSurname"};
inline constexpr QLatin1String publisherLookupByName{"select * from tblPublisher order by publishername"};
inline constexpr QLatin1String topicBrowse{"select * from tblTopic order by topicdescription"};

// The author tree: every author with their books, by name without regard to case (a composed
// name has no collation of its own), then title.
inline constexpr QLatin1String authorTree{
    "select tblAuthor.AuthorID, tblAuthor.AuthorFirstName & ' ' & "
    "tblAuthor.AuthorSurName as AuthorName,  "
    "tblBook.BookID, tblBook.BookDescription from tblAuthor, tblBook, "
    "tblBookAuthor where tblBook.BookID = "
    "tblBookAuthor.BookID and tblBookAuthor.AuthorID = tblAuthor.AuthorID order "
    "by 2 collate nocase, tblBook.BookDescription "};
// The trees' details of one book, followed by its number: its title, publisher (joined on the
// left, so a book whose publisher is missing still shows) and author or topic; then its topics
// or authors.
inline constexpr QLatin1String authorTreeDetails{
    "Select tblBook.BookID, tblBook.BookDescription, tblpublisher.publishername, "
    "tblauthor.authorfirstname,tblauthor.authorsurname from tblAuthor, tblBookAuthor, tblBook left join "
    "tblPublisher on tblBook.BookPublisherID = tblPublisher.PublisherID where tblBook.BookID = "
    "tblBookAuthor.BookID and tblBookAuthor.AuthorID = tblAuthor.AuthorID and tblBook.BookID = "};
inline constexpr QLatin1String topicsOfTreeBook{
    "Select tblTopic.TopicDescription from tblBookTopic, tblTopic where "
    "tblBookTopic.TopicID = tblTopic.TopicID and tblBookTopic.BookID = "};
inline constexpr QLatin1String topicTreeDetails{
    "Select tblTopic.TopicDescription, tblBook.BookID, "
    "tblBook.BookDescription, tblpublisher.publishername from "
    "tblTopic, tblBookTopic, tblBook left join tblPublisher on "
    "tblBook.BookPublisherID = tblPublisher.PublisherID "
    "where tblBook.BookID = tblBookTopic.BookID and tblBookTopic.TopicID = "
    "tblTopic.TopicID and tblBook.BookID = "};
inline constexpr QLatin1String authorsOfTreeBook{
    "Select tblauthor.authorfirstname,tblauthor.authorsurname from "
    "tblBookAuthor, "
    "tblAuthor where tblBookAuthor.AuthorID = tblAuthor.AuthorID and "
    "tblBookAuthor.BookID = "};

// The catalogue's control row: read whole; updated ("%1": "CatalogueName = ?, ..."), or
// written when missing ("%1" the columns, "%2" their "?" marks).
inline constexpr QLatin1String catalogueControl{"select * from tblCatalogueControl"};
inline constexpr QLatin1String updateCatalogueControl{"update tblCatalogueControl set %1"};
inline constexpr QLatin1String insertCatalogueControl{"insert into tblCatalogueControl (%1) values (%2)"};

// Read first after another program changed the schema: a connection then prepares its next
// statements on the new one.
inline constexpr QLatin1String readSchema{"select count(*) from sqlite_master"};

// The values a book field holds (`column` is a column of the field descriptions), each once,
// in order, for its box to offer as the user types.
inline QString knownValuesOf(const QString& column)
{
    return QStringLiteral("select distinct %1 from tblBook where %1 <> '' order by %1").arg(column);
}

// The quick filter, bound to the word index's query (BookSearchIndex::matchExpression): how
// many books it finds; those books in title order, at most the number bound second, with
// their authors, publisher and year; and their numbers alone (the listing's filter box).
// Where the words find many books, the titles' index is read in order until enough are
// found; where they find few, those few are sorted.
#define TK_QUICK_FILTER_BOOKS(indexed)                                                                       \
    "select b.BookID, b.BookDescription,"                                                                    \
    " (select group_concat(a.AuthorSurname || ifnull(', ' || nullif(trim(a.AuthorFirstName), ''), ''), '; "  \
    "')"                                                                                                     \
    "  from tblBookAuthor ba join tblAuthor a on a.AuthorID = ba.AuthorID where ba.BookID = b.BookID),"      \
    " p.PublisherName, b.BookWhenPublished"                                                                  \
    " from tblBook b " indexed "left join tblPublisher p on p.PublisherID = b.BookPublisherId"               \
    " where b.BookID in (select rowid from tblBookSearch where tblBookSearch match ?)"                       \
    " order by b.BookDescription, b.BookID limit ?"
inline constexpr QLatin1String quickFilterFewBooks{TK_QUICK_FILTER_BOOKS("")};
inline constexpr QLatin1String quickFilterManyBooks{TK_QUICK_FILTER_BOOKS("indexed by idxBookDescription ")};
#undef TK_QUICK_FILTER_BOOKS
// From this many books found on, the titles' index is read in order.
inline constexpr int quickFilterManyFrom = 2000;
inline constexpr QLatin1String quickFilterCount{
    "select count(*) from tblBookSearch where tblBookSearch match ?"};
inline constexpr QLatin1String quickFilterBookIds{
    "select rowid from tblBookSearch where tblBookSearch match ?"};

// The book's own authors and topics, as a look-up compares them with its answers.
inline constexpr QLatin1String lookupAuthorsOfBook{
    "select a.AuthorSurname, a.AuthorFirstName from tblBookAuthor ba join tblAuthor a"
    " on a.AuthorID = ba.AuthorID where ba.BookID = ? order by a.AuthorSurname"};
inline constexpr QLatin1String lookupTopicsOfBook{
    "select t.TopicDescription from tblBookTopic bt join tblTopic t on t.TopicID = bt.TopicID"
    " where bt.BookID = ? order by t.TopicDescription"};

// Likely duplicates (Find Duplicates, and the import's search of the catalogue): every book's
// title, publisher, year and ISBN (%1: the ISBN column, or null where the catalogue has none),
// then every author of every book, book by book; the pairs said to be two books.
inline constexpr QLatin1String duplicateKeysOfBooks{
    "select b.BookID, b.BookDescription, p.PublisherName, b.BookWhenPublished, %1"
    " from tblBook b left join tblPublisher p on p.PublisherID = b.BookPublisherId"};
inline constexpr QLatin1String duplicateKeysOfAuthors{
    "select ba.BookID, a.AuthorSurname from tblBookAuthor ba"
    " join tblAuthor a on a.AuthorID = ba.AuthorID order by ba.BookID"};
inline constexpr QLatin1String dismissedDuplicateTableExists{
    "select 1 from sqlite_master where type = 'table' and name = 'tblDismissedDuplicate'"};
inline constexpr QLatin1String dismissedDuplicates{"select BookID, OtherBookID from tblDismissedDuplicate"};
inline constexpr QLatin1String dismissedDuplicateCount{"select count(*) from tblDismissedDuplicate"};
inline constexpr QLatin1String titlesOfTwoBooks{
    "select BookDescription from tblBook where BookID in (?, ?) order by BookID"};
// A pair dismissed twice is kept once; a "pair" of one book is refused.
inline constexpr QLatin1String dismissDuplicate{
    "insert into tblDismissedDuplicate (BookID, OtherBookID) values (?, ?) on conflict do nothing"};

} // namespace ScreenStatements
