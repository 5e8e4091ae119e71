#pragma once

#include "History.h"
#include "HistoryRows.h"

// The names and descriptions of the actions, and the fields and values the history window
// shows. For the history's own files only.
namespace ActionText {

struct Named
{
    History::Kind kind = History::Kind::Change;
    QString name;
    QString description;
    qint64 bookId = 0;
};
// An action named from its rows: one book saved, added or deleted (with its links and
// pictures), one link, one reference record, or counts of rows by table.
Named fromRows(const Connection& catalogue, const QList<HistoryRows::NetChange>& changes);

// How a row is named: "'Bleak House'", "the author 'Charles Dickens'".
QString rowName(const Connection& catalogue, const QString& table, const QJsonObject& image);
// A field's caption ("Price") and a value as shown ("£450.00", "Yes").
QString fieldCaption(const Connection& catalogue, const QString& table, const QString& column);
QString shownValue(const Connection& catalogue, const QString& table, const QString& column,
                   const QJsonValue& value);
// A title in quotes, shortened when long.
QString quoted(const QString& text);

} // namespace ActionText
