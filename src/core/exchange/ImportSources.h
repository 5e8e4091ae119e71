#pragma once

#include "BookCsv.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The programs whose files of books the import knows, told by their header rows: how each of
// their columns is read, where their authors and topics are several to a cell and how they are
// divided there. (The names spreadsheets give the columns in other languages are those of the
// field descriptions, BookFields' aliases.)
namespace ImportSources {

enum class Origin
{
    Spreadsheet, // any other list of books
    Tomekeep,    // our own books CSV
    Goodreads,
    LibraryThing,
    Tellico,
    Calibre
};

inline constexpr Origin origins[] = {Origin::Spreadsheet,  Origin::Tomekeep, Origin::Goodreads,
                                     Origin::LibraryThing, Origin::Tellico,  Origin::Calibre};

// "Goodreads", "LibraryThing", ..., "a spreadsheet", "Tomekeep's own books CSV".
QString nameOf(Origin origin);
// The program that wrote a file with this header row.
Origin originOf(const QStringList& header);

// What a column of a known program's file gives beside the field it is mapped to.
enum class Extra
{
    None,
    Authors,    // more authors ("Additional Authors", "Secondary Author")
    Topics,     // more topics (shelves, tags)
    Notes,      // more notes (a review, a private comment)
    Publication // publisher, place and year in one line (CellValues::publicationOf)
};

struct Known
{
    std::optional<BookCsv::Column> column; // none: not read (a cover picture's path, an id)
    Extra extra = Extra::None;
};

// How the program names a column (normalised as BookImport::normalised makes it), if it is one
// of its own; nothing for a name it does not use (the usual names are tried then).
std::optional<Known> knownColumn(Origin origin, const QString& normalisedName);

// The authors of a cell as the program writes them: our own "Surname, First; ...", the rest as
// AuthorName::splitList reads them ("First Last" turned round).
QList<BookCsv::Author> authorsOf(Origin origin, const QString& text);
// The topics of a cell, divided as the program divides them (| ; and , where it uses them);
// `tags` for a column of tags or shelves, which are always divided by commas too.
QStringList topicsOf(Origin origin, const QString& text, bool tags = false);
// Whether the program keeps its comments as HTML.
bool writesHtmlNotes(Origin origin);
// Whether the column, by its normalised name, tells the shelf of a book that is wanted rather
// than owned (Goodreads' "Exclusive Shelf"), and whether a cell of it says the book is wanted
// ("to-read").
bool isWantedShelfColumn(Origin origin, const QString& normalisedName);
bool isWantedShelf(const QString& cell);

} // namespace ImportSources
