#pragma once

#include "lookup/LookupSource.h"

// The Deutsche Nationalbibliothek's catalogue through its SRU service, answering in MARC 21 XML.
class DnbSource final : public LookupSource
{
public:
    QString name() const override;
    QString settingsKey() const override;
    QUrl defaultBase() const override;
    QUrl isbnQuery(const QUrl& base, const QString& isbn) const override;
    QUrl titleQuery(const QUrl& base, const QString& title, const QString& author) const override;
    FoundBooks read(const QByteArray& body) const override;
};
