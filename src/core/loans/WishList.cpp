/*
 * Stores the wanted books in tblWish and reads them back. all() and find() share one select and
 * wishFrom(), while save() runs check() before it inserts or updates. The author is either a link
 * to tblAuthor or typed text: save() writes one and nulls the other, and reading gives the linked
 * name first. bought() passes that link on to the new book and drops the wish.
 */
#include "WishList.h"

#include "store/Connection.h"

#include <QSqlQuery>

#include <algorithm>

namespace WishList {
namespace {

// The linked author's name stands for the authors typed.
const QString wishColumns = QStringLiteral(
    "select w.WishID, w.WishTitle,"
    " coalesce(trim(ifnull(a.AuthorFirstName, '') || ' ' || a.AuthorSurname), w.WishAuthors),"
    " w.WishAuthorID, w.WishPublisher, w.WishEdition, w.WishMaxPrice, w.WishPriority, w.WishNotes"
    " from tblWish w left join tblAuthor a on a.AuthorID = w.WishAuthorID ");

// Indexes follow the order of wishColumns. Index 2 is the name to show: without a first name,
// trim() removes the leading space, and without a linked author the typed text is used.
Wish wishFrom(const QSqlQuery& row)
{
    Wish wish;
    wish.id = row.value(0).toLongLong();
    wish.title = row.value(1).toString();
    wish.authors = row.value(2).toString();
    if (!row.value(3).isNull())
        wish.authorId = row.value(3).toLongLong();
    wish.publisher = row.value(4).toString();
    wish.edition = row.value(5).toString();
    // No limit and a limit of 0 are different wishes, so null must not become 0.
    if (!row.value(6).isNull())
        wish.maxPrice = row.value(6).toDouble();
    wish.priority = row.value(7).toInt();
    wish.notes = row.value(8).toString();
    return wish;
}

QVariant textOrNull(const QString& text)
{
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed());
}

} // namespace

// A number outside 1 to 3 reads as "Medium".
QString priorityText(int priority)
{
    switch (priority) {
    case High:
        return QStringLiteral("High");
    case Low:
        return QStringLiteral("Low");
    default:
        return QStringLiteral("Medium");
    }
}

// High is 1 and Low is 3, so ascending order puts the most wanted first.
QList<Wish> all(const Connection& catalogue)
{
    QSqlQuery rows =
        catalogue.select(wishColumns + QStringLiteral("order by w.WishPriority, w.WishTitle, w.WishID"));
    QList<Wish> wishes;
    while (rows.next())
        wishes << wishFrom(rows);
    catalogue.throwIfCutShort(rows);
    return wishes;
}

std::optional<Wish> find(const Connection& catalogue, qint64 id)
{
    QSqlQuery row = catalogue.select(wishColumns + QStringLiteral("where w.WishID = ?"), {id});
    if (!row.next())
        return std::nullopt;
    return wishFrom(row);
}

// A price limit of 0 passes, as does a wish without one.
QString check(const Wish& wish)
{
    if (wish.title.trimmed().isEmpty())
        return QStringLiteral("Please enter the title of the book wanted.");
    if (wish.maxPrice && *wish.maxPrice < 0)
        return QStringLiteral("The most you would pay cannot be less than nothing.");
    return {};
}

// A number above 0 means the wish is already stored and is updated; 0, the default, inserts a new
// one. The values stand in the column order both statements share, so a change to one list must be
// made in the other and in `values`. Priority is clamped to 1 to 3: 0 is stored as 1 and 7 as 3.
qint64 save(Connection& catalogue, const Wish& wish)
{
    const QString refused = check(wish);
    if (!refused.isEmpty())
        throw DbError(DbError::Required, refused);
    // A linked author's name is read from the author; the text is kept only when typed.
    const QVariantList values{wish.title.trimmed(),
                              wish.authorId ? QVariant() : textOrNull(wish.authors),
                              wish.authorId ? QVariant(*wish.authorId) : QVariant(),
                              textOrNull(wish.publisher),
                              textOrNull(wish.edition),
                              wish.maxPrice ? QVariant(*wish.maxPrice) : QVariant(),
                              std::clamp(wish.priority, int(High), int(Low)),
                              textOrNull(wish.notes)};
    if (wish.id > 0) {
        QVariantList withId = values;
        // The number goes last, to match the closing "where WishID = ?".
        withId << wish.id;
        catalogue.execute(
            QStringLiteral("update tblWish set WishTitle = ?, WishAuthors = ?, WishAuthorID = ?,"
                           " WishPublisher = ?, WishEdition = ?, WishMaxPrice = ?,"
                           " WishPriority = ?, WishNotes = ? where WishID = ?"),
            withId);
        return wish.id;
    }
    catalogue.execute(
        QStringLiteral("insert into tblWish (WishTitle, WishAuthors, WishAuthorID, WishPublisher,"
                       " WishEdition, WishMaxPrice, WishPriority, WishNotes)"
                       " values (?, ?, ?, ?, ?, ?, ?, ?)"),
        values);
    QSqlQuery id = catalogue.select(QStringLiteral("select last_insert_rowid()"));
    return id.next() ? id.value(0).toLongLong() : 0;
}

void remove(Connection& catalogue, qint64 id)
{
    catalogue.execute(QStringLiteral("delete from tblWish where WishID = ?"), {id});
}

void bought(Connection& catalogue, qint64 id, qint64 bookId)
{
    // The insert reads the author from the wish's own row, so it must run before remove(). A wish
    // with only typed authors selects no row and adds nothing to tblBookAuthor; "or ignore" lets
    // the purchase go through when the book already has that author.
    catalogue.inTransaction([&] {
        catalogue.execute(QStringLiteral("insert or ignore into tblBookAuthor (BookID, AuthorID)"
                                         " select ?, WishAuthorID from tblWish where WishID = ? and"
                                         " WishAuthorID is not null"),
                          {bookId, id});
        remove(catalogue, id);
    });
}

int count(const Connection& catalogue)
{
    QSqlQuery rows = catalogue.select(QStringLiteral("select count(*) from tblWish"));
    return rows.next() ? rows.value(0).toInt() : 0;
}

} // namespace WishList
