#pragma once

#include <QString>

class Connection;
class QWidget;
struct DbError;

// The statistics and revaluation windows work on the catalogue's shared connection.
namespace SharedCatalogue {

// The shared connection of the open catalogue; throws DbError when there is none (a
// compaction that could not reopen the catalogue).
Connection& connection();

// Shows a database failure: the error's number and description, under the window's title.
void reportError(QWidget* parent, const DbError& error, const QString& title);

} // namespace SharedCatalogue
