#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class Connection;

// The catalogue store: every table, relationship and stored query of a catalogue file.
namespace Schema {

// The shape of the catalogues this program makes, stored in the file's header
// (PRAGMA user_version). Version 0 is a catalogue made before versions were written: its
// tables are those of version 1.
inline constexpr int currentVersion = 10;
// The version that brought the fields collectors catalogue by (ISBN, series and number,
// edition, location, signed, acquired from).
inline constexpr int collectorFieldsVersion = 4;
// The version that brought the books' pictures (tblBookPicture).
inline constexpr int picturesVersion = 5;
// The version that brought the book fields of the collector's own (tblBookField).
inline constexpr int ownFieldsVersion = 6;
// The version that brought the quick filter's word index of the books (tblBookSearch), and
// the program's application id in the file's header.
inline constexpr int wordIndexVersion = 7;
// The version that brought the pairs of books Find Duplicates was told are two books
// (tblDismissedDuplicate).
inline constexpr int dismissedDuplicatesVersion = 8;
// The version that brought the history of the catalogue's changes (HistoryTables).
inline constexpr int historyVersion = 9;
// The version that brought the revaluations' prices kept by the history (tblHistoryPrice).
inline constexpr int historyPricesVersion = 10;
// PRAGMA application_id of a catalogue: "Tomk", by which the desktop's file type of a
// catalogue knows one by its content (resources/desktop/org.tomekeep.Tomekeep.mime.xml).
inline constexpr int applicationId = 0x546f6d6b;

// One step from `version - 1` to `version`; its statements run in one transaction with the
// new version number. A step without statements only numbers the catalogue; a step that is
// `speedOnly` (indexes, stored queries giving the same rows faster, or a table whose absence
// reads as empty) is left out of a catalogue that cannot be written.
// A step's `bookColumns` are definitions of columns it adds to tblBook, each added only when
// the table lacks it, before the statements run.
struct Migration
{
    int version;
    QString what;
    QStringList statements;
    bool speedOnly = false;
    QStringList bookColumns = {};
};
// Every step, in order: a new table or column the program needs arrives as the next step.
const std::vector<Migration>& migrations();

// The statements that create an empty catalogue of `version`, one statement per entry: the
// first version's tables and stored queries, the statements of the migrations up to
// `version`, and last the version itself.
QStringList createStatements(int version = currentVersion);

// The version the open catalogue says it has. Throws DbError.
int versionOf(const Connection& connection);

// Called when a catalogue is opened: a catalogue of a newer version is refused
// (DbError::NewerVersion, saying which); an older one is brought up to the current version
// step by step. A catalogue that cannot be written is left as it is when the steps it lacks
// only number it, and refused otherwise. Throws DbError.
void upgrade(Connection& connection);

// Writes a new catalogue file at `path` (replacing none: the file must not exist) holding
// every table and stored query, the one control row named `catalogueName` and the
// publisher "UnKnown". Throws DbError.
void createCatalogue(const QString& path, const QString& catalogueName);

} // namespace Schema
