#pragma once

#include "lookup/BookFacts.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <vector>

// One public catalogue that can be asked about a book: where to ask and how to read its
// answer. The asking itself (the network, timeouts, the cache) is BookLookup's.
class LookupSource
{
public:
    virtual ~LookupSource() = default;

    // The name a user reads: "Open Library".
    virtual QString name() const = 0;
    // Its key in the settings' [Lookup] section, whose value is its base address.
    virtual QString settingsKey() const = 0;
    virtual QUrl defaultBase() const = 0;

    // Where to ask for the book with this (valid) ISBN, or for books by title and author.
    virtual QUrl isbnQuery(const QUrl& base, const QString& isbn) const = 0;
    virtual QUrl titleQuery(const QUrl& base, const QString& title, const QString& author) const = 0;

    // The books in an answer's body.
    virtual FoundBooks read(const QByteArray& body) const = 0;
};

namespace LookupSources {

// Every source the program knows, in the order offered when the settings choose none:
// Open Library, the Library of Congress, Google Books, the Deutsche Nationalbibliothek.
const std::vector<const LookupSource*>& all();

// The source with this settings key, or null.
const LookupSource* named(const QString& settingsKey);

// `base` with `path` added to its own path ("https://host/sru" + "/dnb").
QUrl below(const QUrl& base, const QString& path);

// A text as one quoted term of a CQL query (the SRU services' query language), so that what a
// user typed cannot change the query: quotes and backslashes escaped.
QString cqlTerm(const QString& text);

// A searchRetrieve request of SRU 1.1 for `cql`, answered in `recordSchema` ("marcxml").
QUrl sruQuery(const QUrl& base, const QString& cql, const QString& recordSchema);

// `text` as one value of a URL's query, every reserved character percent-encoded ("+" and
// "&" in a title stay what they are).
QString queryValue(const QString& text);

} // namespace LookupSources
