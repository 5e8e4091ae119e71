/*
 * Holds the one list of look-up sources, searches it by settings key and builds request addresses.
 * User text passes through two escapings: cqlTerm() quotes it for the query language, then
 * sruQuery() percent-encodes the whole query for the address. They must stay in that order.
 */
#include "LookupSource.h"

#include "lookup/DnbSource.h"
#include "lookup/GoogleBooksSource.h"
#include "lookup/LibraryOfCongressSource.h"
#include "lookup/OpenLibrarySource.h"

#include <QUrlQuery>

namespace LookupSources {

const std::vector<const LookupSource*>& all()
{
    // Static objects, so the pointers handed out stay valid until the program ends, and callers
    // must not delete them.
    static const OpenLibrarySource openLibrary;
    static const LibraryOfCongressSource libraryOfCongress;
    static const GoogleBooksSource googleBooks;
    static const DnbSource dnb;
    static const std::vector<const LookupSource*> sources{&openLibrary, &libraryOfCongress, &googleBooks,
                                                          &dnb};
    return sources;
}

const LookupSource* named(const QString& settingsKey)
{
    for (const LookupSource* source : all()) {
        if (source->settingsKey().compare(settingsKey.trimmed(), Qt::CaseInsensitive) == 0)
            return source;
    }
    return nullptr;
}

QUrl below(const QUrl& base, const QString& path)
{
    QUrl url = base;
    QString own = url.path();
    // A base path of "/sru/" and a path of "/dnb" give "/sru/dnb", not "/sru//dnb".
    while (own.endsWith(u'/'))
        own.chop(1);
    url.setPath(own + path);
    return url;
}

QString cqlTerm(const QString& text)
{
    QString escaped = text.simplified();
    // Backslashes first: done second, this would double those added before the quotes.
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

QString queryValue(const QString& text)
{
    // QUrlQuery leaves a bare "+" alone, which many servers read as a space; here it becomes
    // "%2B".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QUrl sruQuery(const QUrl& base, const QString& cql, const QString& recordSchema)
{
    QUrl url = base;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("version"), QStringLiteral("1.1"));
    query.addQueryItem(QStringLiteral("operation"), QStringLiteral("searchRetrieve"));
    query.addQueryItem(QStringLiteral("query"), queryValue(cql));
    query.addQueryItem(QStringLiteral("maximumRecords"), QStringLiteral("10"));
    query.addQueryItem(QStringLiteral("recordSchema"), recordSchema);
    url.setQuery(query);
    return url;
}

} // namespace LookupSources
