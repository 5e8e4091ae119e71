/*
 * Asks the Google Books volumes API and turns its JSON into book facts. Both kinds of question
 * become one search text in the `q` parameter of the same address. Reading checks the document
 * first, then maps each item's volume details to facts; fields that are absent fall through Qt's
 * JSON defaults to empty texts and zeros, which is how the facts mark what was not said.
 */
#include "GoogleBooksSource.h"

#include "catalogue/Isbn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

// Keeps the order of the answer and drops blanks and repeats; values that are not strings convert
// to empty texts and go too.
QStringList textsIn(const QJsonArray& values)
{
    QStringList texts;
    for (const QJsonValue& value : values) {
        const QString text = value.toString().trimmed();
        if (!text.isEmpty() && !texts.contains(text))
            texts << text;
    }
    return texts;
}

// An ISBN_13 wins wherever it stands in the list. An ISBN_10 is only remembered, in case no
// thirteen-digit one follows, and other kinds of identifier are ignored.
QString isbnOf(const QJsonArray& identifiers)
{
    QString found;
    for (const QJsonValue& identifier : identifiers) {
        const QString type = identifier[QLatin1String("type")].toString();
        const QString value = identifier[QLatin1String("identifier")].toString();
        if (type == u"ISBN_13")
            return value;
        if (type == u"ISBN_10")
            found = value;
    }
    return found;
}

BookFacts volumeFacts(const QJsonObject& info)
{
    BookFacts facts;
    facts.title = info[QLatin1String("title")].toString().trimmed();
    // "The Hobbit" with the subtitle "There and Back Again" becomes "The Hobbit: There and Back
    // Again".
    if (const QString subtitle = info[QLatin1String("subtitle")].toString().trimmed(); !subtitle.isEmpty())
        facts.title += QStringLiteral(": ") + subtitle;
    facts.authors = textsIn(info[QLatin1String("authors")].toArray());
    facts.publisher = info[QLatin1String("publisher")].toString().trimmed();
    facts.year = BookFactsText::yearIn(info[QLatin1String("publishedDate")].toString());
    facts.pages = info[QLatin1String("pageCount")].toInt();
    facts.subjects = textsIn(info[QLatin1String("categories")].toArray());
    facts.isbn = isbnOf(info[QLatin1String("industryIdentifiers")].toArray());
    const QJsonObject images = info[QLatin1String("imageLinks")].toObject();
    // The smaller picture serves as the default when there is no thumbnail; with neither, the
    // address stays empty.
    QUrl cover(
        images[QLatin1String("thumbnail")].toString(images[QLatin1String("smallThumbnail")].toString()));
    // The API names its pictures by plain http; the same address serves them encrypted.
    if (cover.scheme() == u"http" && cover.host().endsWith(QLatin1String("google.com")))
        cover.setScheme(QStringLiteral("https"));
    facts.cover = cover;
    return facts;
}

QUrl volumesQuery(const QUrl& base, const QString& q)
{
    QUrl url = LookupSources::below(base, QStringLiteral("/volumes"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("q"), LookupSources::queryValue(q));
    url.setQuery(query);
    return url;
}

// A term of a volumes search: intitle:"The Hobbit".
QString term(const char* field, const QString& text)
{
    // Quotation marks inside the text would end the quoted phrase early, so they are removed; line
    // breaks and runs of spaces become single spaces.
    QString value = text.simplified();
    value.remove(u'"');
    return QLatin1String(field) + u':' + u'"' + value + u'"';
}

} // namespace

QString GoogleBooksSource::name() const
{
    return QStringLiteral("Google Books");
}

QString GoogleBooksSource::settingsKey() const
{
    return QStringLiteral("GoogleBooks");
}

QUrl GoogleBooksSource::defaultBase() const
{
    return QUrl(QStringLiteral("https://www.googleapis.com/books/v1"));
}

QUrl GoogleBooksSource::isbnQuery(const QUrl& base, const QString& isbn) const
{
    return volumesQuery(base, QStringLiteral("isbn:") + Isbn::toIsbn13(isbn));
}

QUrl GoogleBooksSource::titleQuery(const QUrl& base, const QString& title, const QString& author) const
{
    // With both given, the search text reads intitle:"The Hobbit" inauthor:"Tolkien"; an empty
    // part is left out.
    QStringList terms;
    if (!title.isEmpty())
        terms << term("intitle", title);
    if (!author.isEmpty())
        terms << term("inauthor", author);
    return volumesQuery(base, terms.join(u' '));
}

FoundBooks GoogleBooksSource::read(const QByteArray& body) const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {{}, QStringLiteral("not a JSON object")};
    const QJsonObject root = document.object();
    // An error object inside valid JSON is reported in the service's own words, which BookLookup
    // puts into its sentence.
    if (root.contains(QLatin1String("error")))
        return {{}, root[QLatin1String("error")][QLatin1String("message")].toString()};
    FoundBooks found;
    for (const QJsonValue& item : root[QLatin1String("items")].toArray())
        found.books << volumeFacts(item[QLatin1String("volumeInfo")].toObject());
    // Volumes without a title are dropped. If none remains, the list is empty without a problem,
    // and BookLookup reports the book as not found.
    found.books.removeIf([](const BookFacts& facts) { return facts.isEmpty(); });
    return found;
}
