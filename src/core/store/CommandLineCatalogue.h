#pragma once

#include <QString>

class Connection;
struct DbError;
class QTextStream;

// The catalogue a command-line command works on, and the one rule of every command's exit
// code: 2 for a file that is missing or is not a catalogue, 1 for a catalogue that cannot be
// used as it is (damaged, locked by another program, read-only) and for work that failed.
// The reason goes to `errors`, naming the file and its state.
namespace CommandLineCatalogue {

enum Check
{
    Whole,    // read every page first (SQLite's quick check): a damaged file is refused
    Unchecked // the command checks the file itself
};

// Opens `path` on `catalogue`. Returns 0, or the exit code after telling why on `errors`.
int open(Connection& catalogue, const QString& path, QTextStream& errors, Check check = Whole);

// Tells why the work on `path` failed; returns the exit code.
int failed(const DbError& error, const QString& path, QTextStream& errors);

// 2 for a file that is missing or not a catalogue, else 1.
int exitCodeOf(const DbError& error);

} // namespace CommandLineCatalogue
