#pragma once

#include <QString>

class Connection;

// Fills catalogues with books: a small hand-picked demo collection for a first look, and
// large synthetic but realistic collections for benchmarks and large-data tests.
namespace CatalogueGenerator {

// About fifty real books with authors, publishers, topics and links; some with several
// authors or topics, some without a year or a price.
void fillDemo(Connection& connection);

struct Size
{
    int books = 32767;
    int authors = 0;    // 0: one author for every four books (at least 50)
    int publishers = 0; // 0: one for every 150 books (at least 20)
    int topics = 0;     // 0: one for every 300 books (at least 30)
};

// Adds `size.books` generated books, the same ones for the same seed, in one transaction.
void generate(Connection& connection, const Size& size, unsigned seed = 20261218);

// Creates a catalogue file at `path` holding a generated collection.
void createGenerated(const QString& path, const Size& size, unsigned seed = 20261218);

} // namespace CatalogueGenerator
