#pragma once

#include "JetReader.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <stdexcept>

// Brings a catalogue kept in a Jet file into the program's own store, whole and in one step:
// every book, author, publisher, topic, link and the owner's details, with the same keys.
//
// The conversion writes a new file beside the target in one transaction, checks it (integrity,
// relationships, row counts against the source), makes it durable and only then moves it into
// place. Converted in place, the original stays byte for byte under a name of its own
// ("Tomekeep2000 (Jet original).mdb"), linked or copied there before the converted catalogue
// takes the original name: at every moment the original's name holds either the original or a
// complete converted catalogue.
namespace JetConversion {

// A row that needed mending or could not come across, and why.
struct RowNote
{
    QString table;
    QString row;    // "BookID 12", "BookID 12, AuthorID 3"
    QString reason; // "its publisher 99 does not exist; it now has the publisher "UnKnown""
};

struct Summary
{
    QString source;
    QString catalogue;    // the converted catalogue
    QString keptOriginal; // where the original is kept (in-place conversion), else empty
    Jet::Version version = Jet::Version::Jet4;
    qint64 books = 0, authors = 0, publishers = 0, topics = 0, authorLinks = 0, topicLinks = 0;
    QVariantList owner;     // the thirteen fields of the control row as converted
    QList<RowNote> mended;  // kept, with a value changed or added
    QList<RowNote> leftOut; // not brought across
    QStringList notes;      // columns of the source that are not part of a catalogue

    // The summary as the program shows and prints it.
    QString text() const;
};

struct Failure final : std::runtime_error
{
    enum Kind
    {
        NotCatalogue, // not a Jet file, or a Jet file without the catalogue's tables
        Unreadable,   // damaged or protected
        Refused,      // the target exists, or its folder cannot be written
        Cancelled,    // the user stopped it; nothing changed
        Failed        // writing or checking the new catalogue failed; nothing changed
    };
    Failure(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString()), kind(kind), message(message)
    {}
    Kind kind;
    QString message;
};

// Called now and then with the rows converted so far and the rows to convert; returning
// false cancels the conversion.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Converts the Jet catalogue at `source` into a catalogue at `target`. A `target` naming the
// source itself converts in place (the original kept beside it); any other target must not
// exist yet. Throws Failure; after a failure nothing has changed.
Summary convert(const QString& source, const QString& target, const Progress& progress = {});

// The name under which an in-place conversion keeps the original: "<name> (Jet original).mdb"
// beside it, numbered when that name is taken by another file.
QString keptOriginalPathFor(const QString& source);

// The file a conversion into `target` writes before it becomes the catalogue; removed when the
// conversion fails, and by the next conversion when a kill left it.
QString workingPathFor(const QString& target);

// The steps at which the test hook (the environment variable TOMEKEEP_JET_ABORT_AT naming one
// of them) ends the process at once, as a kill or a power cut would. A second hook,
// TOMEKEEP_JET_CRASH_READING, makes the process crash while it reads the file, as a fault in
// the Jet library would.
const QStringList& steps();

} // namespace JetConversion
