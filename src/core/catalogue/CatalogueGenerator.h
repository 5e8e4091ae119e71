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
    // The mean number of topics a book is classified under: every book gets the whole part,
    // and one more with the chance of the fraction (1.2: one topic, a fifth of them two).
    double topicsPerBook = 3;
};

// Adds `size.books` generated books, the same ones for the same seed, in one transaction.
void generate(Connection& connection, const Size& size, unsigned seed = 20261218);

// Creates a catalogue file at `path` holding a generated collection.
void createGenerated(const QString& path, const Size& size, unsigned seed = 20261218);

} // namespace CatalogueGenerator
