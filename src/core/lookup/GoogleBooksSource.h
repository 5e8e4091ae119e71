#pragma once

#include "lookup/LookupSource.h"

// Google Books' volumes API (JSON), by ISBN or by title and author.
class GoogleBooksSource final : public LookupSource
{
public:
    QString name() const override;
    QString settingsKey() const override;
    QUrl defaultBase() const override;
    QUrl isbnQuery(const QUrl& base, const QString& isbn) const override;
    QUrl titleQuery(const QUrl& base, const QString& title, const QString& author) const override;
    FoundBooks read(const QByteArray& body) const override;
};
