/*
 * Builds SRU query addresses for the Library of Congress catalogue and passes its MARC XML answers
 * to the shared parser.
 */
#include "LibraryOfCongressSource.h"

#include "catalogue/Isbn.h"
#include "lookup/MarcXml.h"

QString LibraryOfCongressSource::name() const
{
    return QStringLiteral("Library of Congress");
}

QString LibraryOfCongressSource::settingsKey() const
{
    return QStringLiteral("LibraryOfCongress");
}

QUrl LibraryOfCongressSource::defaultBase() const
{
    return QUrl(QStringLiteral("http://lx2.loc.gov:210/lcdb"));
}

QUrl LibraryOfCongressSource::isbnQuery(const QUrl& base, const QString& isbn) const
{
    // Older records carry only the ten-digit form.
    const QString ten = Isbn::toIsbn10(isbn);
    const QString thirteen = Isbn::toIsbn13(isbn);
    // Both forms are joined with "or", as in bath.isbn=9780306406157 or bath.isbn=0306406152. A
    // number beginning 979 has no ten-digit form, so it is searched by its thirteen digits alone.
    const QString cql = ten.isEmpty() ? QStringLiteral("bath.isbn=%1").arg(thirteen)
                                      : QStringLiteral("bath.isbn=%1 or bath.isbn=%2").arg(thirteen, ten);
    return LookupSources::sruQuery(base, cql, QStringLiteral("marcxml"));
}

QUrl LibraryOfCongressSource::titleQuery(const QUrl& base, const QString& title, const QString& author) const
{
    // Only the parts that are given become terms, and "and" makes a record match both.
    QStringList terms;
    if (!title.isEmpty())
        terms << QStringLiteral("bath.title=") + LookupSources::cqlTerm(title);
    if (!author.isEmpty())
        terms << QStringLiteral("bath.author=") + LookupSources::cqlTerm(author);
    return LookupSources::sruQuery(base, terms.join(QStringLiteral(" and ")), QStringLiteral("marcxml"));
}

FoundBooks LibraryOfCongressSource::read(const QByteArray& body) const
{
    return MarcXml::read(body);
}
