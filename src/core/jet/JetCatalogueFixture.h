#pragma once

#include "JetReader.h"

#include <QString>

// Catalogues kept as Jet 4 files, as the classic program kept them: for tests and benchmarks
// of the conversion. The tables have the classic design (counters, currency, yes/no fields,
// memos) and hold generated books plus a few rows that test the edges: texts outside Latin-1,
// memos longer than a page, money with four decimals, nulls.
namespace JetCatalogueFixture {

struct Options
{
    int books = 50;
    // Adds rows that break the catalogue's rules: links to a missing book and topic, a link
    // pair twice, a book with a missing publisher and one with none, an author without a
    // surname; and leaves out the control row.
    bool brokenRows = false;
    // Jet 3 files keep one byte per character: their edge rows stay within Latin-1.
    Jet::Version version = Jet::Version::Jet4;
};

// Writes the catalogue at `sqlitePath` (the program's own store) into a new Jet file.
void writeJet(const QString& sqlitePath, const QString& jetPath, bool brokenRows = false,
              Jet::Version version = Jet::Version::Jet4);

// Generates a catalogue of `options.books` books with the edge rows and writes it as a Jet
// file at `jetPath`; when `sqliteCopy` is given, the same catalogue in the program's own store
// is kept there for comparison. Throws std::exception.
void create(const QString& jetPath, const Options& options, const QString& sqliteCopy = {});

} // namespace JetCatalogueFixture
