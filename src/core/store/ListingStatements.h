#pragma once

#include <QLatin1String>

// The reads of the book listing (the screens name them as ScreenStatements::listing...): every
// book's own columns in book-number order, every book's authors and topics, and the publishers
// by number. The data environment's Complete Catalogue command reads the authors and topics
// joined to their links; the listing window reads names and links apart (below).
namespace ListingStatements {

// The books' read is written once; with further columns, "%1" is ", BookSeries, ..." (columns
// of the field descriptions).
#define TK_LISTING_BOOKS(further)                                                                            \
    "SELECT BookCondition, BookDescription, BookID, BookPrice, BookWhenPublished, BookPublisherId" further   \
    " FROM tblBook ORDER BY BookID"
inline constexpr QLatin1String books{TK_LISTING_BOOKS("")};
inline constexpr QLatin1String booksWithFurther{TK_LISTING_BOOKS("%1")};
#undef TK_LISTING_BOOKS
inline constexpr QLatin1String authors{
    "SELECT tblAuthor.AuthorFirstName, tblAuthor.AuthorSurname, tblBookAuthor.BookID FROM tblBookAuthor, "
    "tblAuthor WHERE tblBookAuthor.AuthorID = tblAuthor.AuthorID"};
inline constexpr QLatin1String topics{"SELECT tblTopic.TopicDescription, tblBookTopic.BookID FROM tblTopic, "
                                      "tblBookTopic WHERE tblTopic.TopicID = tblBookTopic.TopicID"};
inline constexpr QLatin1String publishers{"SELECT PublisherName, PublisherID FROM tblPublisher"};

// The listing's own reads of the authors and topics, without a join for each link: the names by
// number, and the links in the order they were made (the order the joins above give them in,
// a scan of the links), so the first of a book's links is the one those give first.
inline constexpr QLatin1String authorNames{"SELECT AuthorID, AuthorFirstName, AuthorSurname FROM tblAuthor"};
inline constexpr QLatin1String bookAuthors{"SELECT BookID, AuthorID FROM tblBookAuthor NOT INDEXED"};
inline constexpr QLatin1String topicNames{"SELECT TopicID, TopicDescription FROM tblTopic"};
inline constexpr QLatin1String bookTopics{"SELECT BookID, TopicID FROM tblBookTopic NOT INDEXED"};

} // namespace ListingStatements
