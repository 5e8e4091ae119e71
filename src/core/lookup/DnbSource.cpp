/*
 * Builds SRU query addresses for the Deutsche Nationalbibliothek and leaves reading the MARC XML
 * answers to the shared parser.
 */
#include "DnbSource.h"

#include "catalogue/Isbn.h"
#include "lookup/MarcXml.h"

QString DnbSource::name() const
{
    return QStringLiteral("Deutsche Nationalbibliothek");
}

QString DnbSource::settingsKey() const
{
    return QStringLiteral("DNB");
}

QUrl DnbSource::defaultBase() const
{
    return QUrl(QStringLiteral("https://services.dnb.de/sru/dnb"));
}

QUrl DnbSource::isbnQuery(const QUrl& base, const QString& isbn) const
{
    // Whatever form the ISBN came in, only its thirteen-digit form is searched.
    return LookupSources::sruQuery(base, QStringLiteral("isbn=") + Isbn::toIsbn13(isbn),
                                   QStringLiteral("MARC21-xml"));
}

QUrl DnbSource::titleQuery(const QUrl& base, const QString& title, const QString& author) const
{
    // An empty title or author adds no term, so "and" appears only when both are given: tit=...
    // and per=...
    QStringList terms;
    if (!title.isEmpty())
        terms << QStringLiteral("tit=") + LookupSources::cqlTerm(title);
    if (!author.isEmpty())
        terms << QStringLiteral("per=") + LookupSources::cqlTerm(author);
    return LookupSources::sruQuery(base, terms.join(QStringLiteral(" and ")), QStringLiteral("MARC21-xml"));
}

FoundBooks DnbSource::read(const QByteArray& body) const
{
    return MarcXml::read(body);
}
