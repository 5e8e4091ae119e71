#pragma once

#include <QString>

#include <stdexcept>

// An error raised by the catalogue store, numbered as the screens test them.
struct DbError final : std::runtime_error
{
    enum Number : int
    {
        DuplicateKey = 3022,    // a unique pair or key exists already
        FileNotFound = 3024,    // the catalogue file is missing
        RelatedRecords = 3200,  // a row still used by another table
        InvalidFormat = 3343,   // not a catalogue: not a database, or tables missing
        InUse = 3356,           // another process holds the catalogue
        Damaged = 3049,         // the file is damaged: a read cut short, a check that failed
        ReadOnly = 3027,        // the file or its folder cannot be written
        TypeMismatch = 3421,    // a value that cannot be converted to the field's type
        NoCurrentRecord = 3021, // BOF or EOF where a row was needed
        RecordDeleted = 3167,   // the current row was deleted
        NotUpdatable = 3251,    // the row source cannot be written
        Required = 3314,        // a field that must hold a value
        Operation = 3001,       // anything else the store refused
        NewerVersion = 3041,    // a catalogue made by a newer version of the program
        Silenced = 3661         // a data source's error that every screen keeps quiet
    };

    DbError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), number(number), description(description)
    {}

    // The file is missing or is not a catalogue (rather than a catalogue that failed).
    bool isNoCatalogue() const { return number == FileNotFound || number == InvalidFormat; }
    // A catalogue that cannot be used as it is (damaged, held by another program, read-only,
    // made by a newer program); the description names the file and says what to do.
    bool isUnusableCatalogue() const
    {
        return number == Damaged || number == InUse || number == ReadOnly || number == NewerVersion;
    }

    int number;
    QString description;
};
