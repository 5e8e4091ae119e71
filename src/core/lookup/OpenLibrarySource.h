#pragma once

#include "lookup/LookupSource.h"

// Open Library (openlibrary.org): its books API by ISBN (jscmd=data) and its search API by
// title and author, both JSON, with covers on its covers service.
class OpenLibrarySource final : public LookupSource
{
public:
    QString name() const override;
    QString settingsKey() const override;
    QUrl defaultBase() const override;
    QUrl isbnQuery(const QUrl& base, const QString& isbn) const override;
    QUrl titleQuery(const QUrl& base, const QString& title, const QString& author) const override;
    FoundBooks read(const QByteArray& body) const override;
};
