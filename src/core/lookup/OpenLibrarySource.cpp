/*
 * Builds Open Library requests and turns the two JSON shapes it answers with into BookFacts.
 * isbnQuery() leads to an object keyed by ISBN, whose entries editionFacts() reads; titleQuery()
 * leads to an object with a "docs" array, whose elements searchFacts() reads. read() is not told
 * which request was made and tells the shapes apart by the presence of "docs". Missing or mistyped
 * values inside a book fall back to empty texts, empty lists or 0, so a sparse entry gives sparse
 * facts rather than an error.
 */
#include "OpenLibrarySource.h"

#include "catalogue/Isbn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

QStringList namesIn(const QJsonArray& entities)
{
    QStringList names;
    for (const QJsonValue& entity : entities) {
        // The books API gives objects with a name and the search API plain strings; a value of
        // another type becomes an empty text and is skipped.
        const QString name = entity.isObject() ? entity[QLatin1String("name")].toString() : entity.toString();
        if (!name.isEmpty() && !names.contains(name))
            names << name.trimmed();
    }
    return names;
}

QString firstOf(const QJsonArray& values)
{
    const QStringList names = namesIn(values);
    return names.isEmpty() ? QString() : names.first();
}

// A book of the books API: {"title": ..., "authors": [{"name": ...}], "publishers": [...], ...}.
BookFacts editionFacts(const QJsonObject& book, const QString& isbn)
{
    BookFacts facts;
    facts.isbn = isbn;
    facts.title = book[QLatin1String("title")].toString().trimmed();
    if (const QString subtitle = book[QLatin1String("subtitle")].toString().trimmed(); !subtitle.isEmpty())
        facts.title += QStringLiteral(": ") + subtitle;
    facts.authors = namesIn(book[QLatin1String("authors")].toArray());
    facts.publisher = firstOf(book[QLatin1String("publishers")].toArray());
    facts.place = firstOf(book[QLatin1String("publish_places")].toArray());
    facts.year = BookFactsText::yearIn(book[QLatin1String("publish_date")].toString());
    facts.pages = book[QLatin1String("number_of_pages")].toInt();
    // An absent or non-numeric page count reads as 0, and the free-text pagination is then tried.
    if (facts.pages == 0)
        facts.pages = BookFactsText::pagesIn(book[QLatin1String("pagination")].toString());
    facts.subjects = namesIn(book[QLatin1String("subjects")].toArray());
    facts.edition = book[QLatin1String("edition_name")].toString().trimmed();
    const QJsonObject cover = book[QLatin1String("cover")].toObject();
    // The medium cover is the default for a missing large one; with neither, the address stays
    // empty.
    facts.cover = QUrl(cover[QLatin1String("large")].toString(cover[QLatin1String("medium")].toString()));
    return facts;
}

// A document of the search API: {"title": ..., "author_name": [...], "cover_i": 123, ...}.
BookFacts searchFacts(const QJsonObject& doc, const QUrl& coversBase)
{
    BookFacts facts;
    facts.title = doc[QLatin1String("title")].toString().trimmed();
    facts.authors = namesIn(doc[QLatin1String("author_name")].toArray());
    facts.publisher = firstOf(doc[QLatin1String("publisher")].toArray());
    facts.place = firstOf(doc[QLatin1String("publish_place")].toArray());
    facts.year = doc[QLatin1String("first_publish_year")].toInt();
    facts.pages = doc[QLatin1String("number_of_pages_median")].toInt();
    // Cut to the first ten after namesIn() has dropped repeats; a shorter list comes through
    // whole.
    facts.subjects = namesIn(doc[QLatin1String("subject")].toArray()).mid(0, 10);
    facts.isbn = firstOf(doc[QLatin1String("isbn")].toArray());
    // An absent cover_i reads as 0 and gives no cover. An id of 123 gives the path
    // "/b/id/123-L.jpg".
    if (const int coverId = doc[QLatin1String("cover_i")].toInt(); coverId > 0 && coversBase.isValid())
        facts.cover = LookupSources::below(coversBase, QStringLiteral("/b/id/%1-L.jpg").arg(coverId));
    return facts;
}

} // namespace

QString OpenLibrarySource::name() const
{
    return QStringLiteral("Open Library");
}

QString OpenLibrarySource::settingsKey() const
{
    // LookupSources::named() finds the source by this text, ignoring case. A change would leave
    // settings already written under it unmatched.
    return QStringLiteral("OpenLibrary");
}

QUrl OpenLibrarySource::defaultBase() const
{
    return QUrl(QStringLiteral("https://openlibrary.org"));
}

QUrl OpenLibrarySource::isbnQuery(const QUrl& base, const QString& isbn) const
{
    QUrl url = LookupSources::below(base, QStringLiteral("/api/books"));
    QUrlQuery query;
    // The answer's entry carries this same key, and read() takes what follows its colon as the
    // book's ISBN.
    query.addQueryItem(QStringLiteral("bibkeys"), QStringLiteral("ISBN:") + Isbn::toIsbn13(isbn));
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("json"));
    query.addQueryItem(QStringLiteral("jscmd"), QStringLiteral("data"));
    url.setQuery(query);
    return url;
}

QUrl OpenLibrarySource::titleQuery(const QUrl& base, const QString& title, const QString& author) const
{
    QUrl url = LookupSources::below(base, QStringLiteral("/search.json"));
    QUrlQuery query;
    // An empty part is left out, so a search by author alone carries no title condition.
    if (!title.isEmpty())
        query.addQueryItem(QStringLiteral("title"), LookupSources::queryValue(title));
    if (!author.isEmpty())
        query.addQueryItem(QStringLiteral("author"), LookupSources::queryValue(author));
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("10"));
    url.setQuery(query);
    return url;
}

FoundBooks OpenLibrarySource::read(const QByteArray& body) const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {{}, QStringLiteral("not a JSON object")};
    const QJsonObject root = document.object();
    FoundBooks found;
    if (root.contains(QLatin1String("docs"))) {
        // Covers are on a service of their own; a mirror or test server serves them below its
        // own address.
        const QUrl coversBase(QStringLiteral("https://covers.openlibrary.org"));
        for (const QJsonValue& doc : root[QLatin1String("docs")].toArray())
            found.books << searchFacts(doc.toObject(), coversBase);
    } else {
        // An empty object passes through with no books and no problem: nothing was found, which is
        // not an error.
        for (auto it = root.begin(); it != root.end(); ++it) {
            if (!it.value().isObject())
                return {{}, QStringLiteral("an entry that is not a book")};
            // section() from field 1 keeps all after the first colon: "ISBN:9780261102217" gives
            // "9780261102217".
            found.books << editionFacts(it.value().toObject(), it.key().section(u':', 1));
        }
    }
    found.books.removeIf([](const BookFacts& facts) { return facts.isEmpty(); });
    return found;
}
