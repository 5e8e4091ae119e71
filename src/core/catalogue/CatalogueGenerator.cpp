/*
 * Fills a catalogue with made-up books, either a fixed demonstration collection or a random one of
 * a requested size. Both work inside one transaction and follow the same course: the history
 * triggers are dropped, the rows are written, and the history is started again. Publishers,
 * authors and topics are written before the rows that refer to their numbers. The random
 * collection draws from a single seeded generator, so the order of the draws is part of its
 * result. It also sets the search index aside during the inserts and restores it at the end.
 */
#include "CatalogueGenerator.h"

#include "history/HistoryTables.h"

#include "store/BookFields.h"
#include "store/BookSearchIndex.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/Schema.h"
#include "store/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace CatalogueGenerator {
namespace {

// One row of the demonstration table. The fields are filled by position in the braces below, so a
// new field has to go into every row at the same place.
struct DemoBook
{
    const char* title;
    const char* authors; // "First Surname" separated by ';'
    // Must be spelt exactly as in demoPublishers: the book finds its publisher's number by this
    // name, and an unknown name would give 0.
    const char* publisher;
    const char* topics; // separated by ';'
    // 0 when the year is unknown; the year of purchase is then stored as 0 too.
    int year;
    // 0 when no price is recorded.
    double price;
    const char* cover;
    const char* condition;
    // Also the source of made-up details: fillDemo() derives the year of purchase, the preliminary
    // pages and the bibliography flag from it.
    int pages;
    bool firstEdition;
    bool illustrated;
    // A null pointer is stored as NULL, not as an empty text.
    const char* notes;
};

// Publisher names and places of the demo collection.
const char* const demoPublishers[][2] = {{"Chapman & Hall", "London"},
                                         {"Macmillan", "London"},
                                         {"John Murray", "London"},
                                         {"Smith, Elder & Co.", "London"},
                                         {"Faber & Faber", "London"},
                                         {"Penguin Books", "Harmondsworth"},
                                         {"Oxford University Press", "Oxford"},
                                         {"Cambridge University Press", "Cambridge"},
                                         {"Jonathan Cape", "London"},
                                         {"Hodder & Stoughton", "London"},
                                         {"Collins", "Glasgow"},
                                         {"Secker & Warburg", "London"},
                                         {"Bradbury & Evans", "London"},
                                         {"Edward Moxon", "London"}};

const DemoBook demoBooks[] = {
    {"Great Expectations", "Charles Dickens", "Chapman & Hall", "Fiction;Victorian Literature", 1861, 450.00,
     "Half Calf", "Good", 544, true, false, "Three volumes bound as one."},
    {"Bleak House", "Charles Dickens", "Bradbury & Evans", "Fiction;Victorian Literature", 1853, 320.00,
     "Full Calf", "Fair", 624, true, true, "Illustrations by Phiz."},
    {"Our Mutual Friend", "Charles Dickens", "Chapman & Hall", "Fiction", 1865, 180.00, "Half Calf", "Good",
     320, false, true, nullptr},
    {"Middlemarch", "George Eliot", "John Murray", "Fiction;Victorian Literature", 1872, 275.50,
     "Leather Spine with Boards", "Good", 688, false, false, nullptr},
    {"Jane Eyre", "Charlotte Bronte", "Smith, Elder & Co.", "Fiction;Victorian Literature", 1847, 1250.00,
     "Full Calf", "Excl", 462, true, false, "Published under the name Currer Bell."},
    {"Wuthering Heights", "Emily Bronte", "Smith, Elder & Co.", "Fiction", 1858, 95.00, "Hard Back no DW",
     "Fair", 380, false, false, nullptr},
    {"The Mill on the Floss", "George Eliot", "John Murray", "Fiction", 1860, 0.0, "Half Calf", "Poor", 420,
     false, false, "Price not recorded: a gift."},
    {"Far from the Madding Crowd", "Thomas Hardy", "Smith, Elder & Co.", "Fiction", 1874, 210.00, "Half Calf",
     "Good", 470, true, true, nullptr},
    {"Tess of the d'Urbervilles", "Thomas Hardy", "Macmillan", "Fiction;Victorian Literature", 1891, 85.00,
     "Hard Back no DW", "Good", 508, false, false, "Wessex edition."},
    {"The Return of the Native", "Thomas Hardy", "Macmillan", "Fiction", 0, 12.50, "Soft Back", "Fair", 412,
     false, false, "Year of this printing unknown."},
    {"Pride and Prejudice", "Jane Austen", "Macmillan", "Fiction", 1894, 340.00, "Full Calf", "Excl", 476,
     false, true, "The Peacock edition, illustrated by Hugh Thomson."},
    {"Emma", "Jane Austen", "John Murray", "Fiction", 1816, 0.0, "Half Calf", "Fair", 360, true, false,
     nullptr},
    {"Persuasion", "Jane Austen", "Penguin Books", "Fiction", 1965, 2.50, "Paper Back", "Good", 256, false,
     false, nullptr},
    {"The Waste Land", "T. S. Eliot", "Faber & Faber", "Poetry", 1923, 150.00, "Hard Back & DW", "Good", 64,
     false, false, nullptr},
    {"Four Quartets", "T. S. Eliot", "Faber & Faber", "Poetry", 1944, 60.00, "Hard Back & DW", "Excl", 48,
     true, false, nullptr},
    {"Collected Poems", "W. H. Auden", "Faber & Faber", "Poetry", 1976, 18.00, "Hard Back & DW", "Mint", 696,
     false, false, nullptr},
    {"The Lyrical Ballads", "William Wordsworth;Samuel Taylor Coleridge", "Edward Moxon", "Poetry", 1805,
     800.00, "Full Calf", "Fair", 232, false, false, "Two authors: the joint collection."},
    {"Idylls of the King", "Alfred Tennyson", "Edward Moxon", "Poetry;Victorian Literature", 1859, 120.00,
     "Full Calf", "Good", 261, true, false, nullptr},
    {"Nineteen Eighty-Four", "George Orwell", "Secker & Warburg", "Fiction;Politics", 1949, 950.00,
     "Hard Back & DW", "Excl", 312, true, false, "Green dust wrapper."},
    {"Animal Farm", "George Orwell", "Secker & Warburg", "Fiction;Politics", 1945, 600.00, "Hard Back & DW",
     "Good", 92, true, false, nullptr},
    {"The Road to Wigan Pier", "George Orwell", "Jonathan Cape", "Politics;History", 1937, 45.00,
     "Hard Back no DW", "Fair", 264, false, true, "Left Book Club edition."},
    {"Brave New World", "Aldous Huxley", "Jonathan Cape", "Fiction", 1932, 0.0, "Hard Back no DW", "Good",
     306, false, false, nullptr},
    {"To the Lighthouse", "Virginia Woolf", "Jonathan Cape", "Fiction", 1927, 75.00, "Hard Back no DW",
     "Good", 320, false, false, nullptr},
    {"The Hobbit", "J. R. R. Tolkien", "Collins", "Fiction;Children's Books", 1951, 180.00, "Hard Back & DW",
     "Good", 310, false, true, "Second edition, fourth impression."},
    {"The Lion, the Witch and the Wardrobe", "C. S. Lewis", "Collins", "Children's Books", 1950, 1100.00,
     "Hard Back & DW", "Excl", 172, true, true, nullptr},
    {"Alice's Adventures in Wonderland", "Lewis Carroll", "Macmillan", "Children's Books;Fiction", 1866,
     2200.00, "Full Calf", "Good", 192, false, true, "Illustrations by John Tenniel."},
    {"The Wind in the Willows", "Kenneth Grahame", "Macmillan", "Children's Books", 0, 0.0, "Hard Back no DW",
     "Poor", 302, false, false, "Spine faded; year and price unknown."},
    {"Treasure Island", "Robert Louis Stevenson", "Collins", "Children's Books;Fiction", 1883, 95.00,
     "Half Calf", "Fair", 292, false, true, nullptr},
    {"Kidnapped", "Robert Louis Stevenson", "Collins", "Fiction", 1886, 35.00, "Soft Back", "Fair", 311,
     false, false, nullptr},
    {"The Origin of Species", "Charles Darwin", "John Murray", "Natural History;Science", 1859, 4500.00,
     "Full Calf", "Good", 502, true, false, "A first edition, second issue."},
    {"The Voyage of the Beagle", "Charles Darwin", "John Murray", "Natural History;Travel", 1890, 110.00,
     "Half Calf", "Good", 520, false, true, nullptr},
    {"A Brief History of Time", "Stephen Hawking", "Penguin Books", "Science", 1988, 8.99, "Paper Back",
     "Mint", 198, false, true, nullptr},
    {"The Selfish Gene", "Richard Dawkins", "Oxford University Press", "Science;Natural History", 1976, 25.00,
     "Hard Back & DW", "Good", 224, true, false, nullptr},
    {"Principia Ethica", "G. E. Moore", "Cambridge University Press", "Philosophy", 1903, 140.00,
     "Hard Back no DW", "Fair", 232, true, false, nullptr},
    {"Principia Mathematica", "Alfred North Whitehead;Bertrand Russell", "Cambridge University Press",
     "Philosophy;Mathematics", 1910, 3000.00, "Half Calf", "Good", 666, true, false,
     "Volume one of three; two authors."},
    {"The Problems of Philosophy", "Bertrand Russell", "Oxford University Press", "Philosophy", 0, 4.50,
     "Paper Back", "Fair", 168, false, false, nullptr},
    {"A History of the English-Speaking Peoples", "Winston Churchill", "Collins", "History", 1956, 60.00,
     "Hard Back & DW", "Excl", 432, true, false, "Volume one of four."},
    {"The Decline and Fall of the Roman Empire", "Edward Gibbon", "Oxford University Press", "History", 1903,
     220.00, "Full Calf", "Good", 1200, false, false, "Seven volumes."},
    {"The Histories", "Herodotus", "Penguin Books", "History;Classics", 1954, 3.00, "Paper Back", "Good", 624,
     false, false, nullptr},
    {"The Odyssey", "Homer", "Penguin Books", "Classics;Poetry", 1946, 0.0, "Paper Back", "Poor", 368, false,
     false, "Translated by E. V. Rieu."},
    {"Seven Pillars of Wisdom", "T. E. Lawrence", "Jonathan Cape", "History;Travel", 1935, 240.00,
     "Hard Back no DW", "Good", 672, true, true, nullptr},
    {"Eothen", "Alexander Kinglake", "John Murray", "Travel", 1844, 90.00, "Half Calf", "Fair", 418, false,
     false, nullptr},
    {"Travels with a Donkey in the Cevennes", "Robert Louis Stevenson", "Chapman & Hall", "Travel", 1879,
     150.00, "Half Calf", "Good", 288, true, false, nullptr},
    {"Mrs Beeton's Book of Household Management", "Isabella Beeton", "Collins", "Cookery", 1861, 650.00,
     "Half Calf", "Fair", 1112, true, true, nullptr},
    {"The Compleat Angler", "Izaak Walton;Charles Cotton", "Macmillan", "Sport;Natural History", 1902, 55.00,
     "Full Calf", "Good", 350, false, true, "Two authors; the second part by Cotton."},
    {"The Natural History of Selborne", "Gilbert White", "Macmillan", "Natural History", 0, 40.00,
     "Half Calf", "Good", 486, false, true, nullptr},
    {"The Wealth of Nations", "Adam Smith", "Oxford University Press", "Economics;Politics", 1904, 130.00,
     "Hard Back no DW", "Good", 1000, false, false, "Cannan edition, two volumes."},
    {"The General Theory of Employment, Interest and Money", "John Maynard Keynes", "Macmillan", "Economics",
     1936, 900.00, "Hard Back & DW", "Good", 403, true, false, nullptr},
    {"Goodbye to All That", "Robert Graves", "Jonathan Cape", "History;Biography", 1929, 85.00,
     "Hard Back no DW", "Fair", 448, true, false, nullptr},
    {"The Life of Samuel Johnson", "James Boswell", "Oxford University Press", "Biography", 1904, 0.0,
     "Leather Spine with Boards", "Good", 1500, false, false, "Two volumes; price not recorded."},
    {"Eminent Victorians", "Lytton Strachey", "Collins", "Biography;Victorian Literature", 1918, 30.00,
     "Boxed", "Excl", 310, false, false, nullptr},
    {"Mr O'Brien's Guide to Irish Country Houses", "Patrick O'Brien", "Hodder & Stoughton",
     "Architecture;Travel", 1998, 1234.50, "Hard Back & DW", "Mint", 256, true, true,
     "An apostrophe in the title and the surname."}};

// Runs one insert and returns the number SQLite gave the new row. SQLite keeps that number per
// connection, so it has to be asked for on the same connection and before any other insert.
int insertReturningId(Connection& connection, const QString& sql, const QVariantList& values)
{
    connection.execute(sql, values);
    QSqlQuery last = connection.select(QStringLiteral("select last_insert_rowid()"));
    last.next();
    return last.value(0).toInt();
}

// Finds or creates a row by its name; ids are cached per name.
template <typename Create> int idOf(QHash<QString, int>& cache, const QString& name, Create create)
{
    // The create function runs only the first time a name is seen. The three Dickens books
    // therefore share one author row, and the second and third merely link to it.
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return it.value();
    const int id = create();
    // Stored only once create() has returned, so an insert that throws leaves no number behind in
    // the cache.
    cache.insert(name, id);
    return id;
}

} // namespace

void fillDemo(Connection& connection)
{
    connection.inTransaction([&] {
        // A made catalogue's history starts after its making.
        HistoryTables::dropTriggers(connection);
        // An update without a condition: it changes the control row the catalogue already has and
        // adds none.
        connection.execute(QStringLiteral(
            "update tblCatalogueControl set CatalogueName = 'The Hartley Collection', Firstname = 'Eleanor',"
            " Surname = 'Hartley', Addr1 = '14 Cathedral Close', Addr2 = 'Wells', Addr3 = 'Somerset',"
            " PostCode = 'BA5 2PA', TelNo1 = '01749 672311', Email = 'eleanor.hartley@example.org'"));
        // The caches start empty at each call and nothing is looked up in the tables, so rows that
        // were there before are not reused.
        QHash<QString, int> publishers, authors, topics;
        for (const auto& publisher : demoPublishers) {
            // Named copies, not structured bindings: clang before 16 cannot capture those.
            const char* const name = publisher[0];
            const char* const place = publisher[1];
            // All the publishers are entered before the first book, so the books below need only a
            // lookup. The key is read as Latin-1 here and as UTF-8 there, which agree as long as
            // the names are plain ASCII.
            idOf(publishers, QLatin1String(name), [&] {
                return insertReturningId(
                    connection,
                    QStringLiteral("insert into tblPublisher (PublisherName, PublisherPlace, "
                                   "PublisherNotes) values (?, ?, ?)"),
                    {QString::fromUtf8(name), QString::fromUtf8(place), QVariant()});
            });
        }
        for (const DemoBook& book : demoBooks) {
            const int publisher = publishers.value(QString::fromUtf8(book.publisher));
            // The columns written as 0 in the statement have no mark, so the values skip them.
            // "Great Expectations" with its 544 pages gets 1990 + 544 % 30 = 1994 as year of
            // purchase, "xii" because it has over 400 pages, and a bibliography because it has
            // over 450. The count of illustrations, 8 or 0, and the illustrated flag come from the
            // same field and so agree.
            const int bookId = insertReturningId(
                connection,
                QStringLiteral(
                    "insert into tblBook (BookDescription, BookPublisherId, BookCover, BookCondition,"
                    " BookPrice, BookSellPrice, BookWhenPublished, BookWhenPurchased, BookWhenSold,"
                    " BookPagesText, BookPagesInto, BookIllustrations, BookPlans, BookMaps,"
                    " BookIllustrated, Book1stEd, BookBibliography, BookNotes)"
                    " values (?, ?, ?, ?, ?, 0, ?, ?, 0, ?, ?, ?, 0, 0, ?, ?, ?, ?)"),
                {QString::fromUtf8(book.title), publisher, QString::fromUtf8(book.cover),
                 QString::fromUtf8(book.condition), book.price, book.year,
                 book.year ? 1990 + book.pages % 30 : 0, book.pages,
                 book.pages > 400 ? QStringLiteral("xii") : QString(), book.illustrated ? 8 : 0,
                 book.illustrated ? 1 : 0, book.firstEdition ? 1 : 0, book.pages > 450 ? 1 : 0,
                 book.notes ? QVariant(QString::fromUtf8(book.notes)) : QVariant()});
            for (const QString& author : QString::fromUtf8(book.authors).split(u';')) {
                // The last blank divides the name: "J. R. R. Tolkien" becomes "J. R. R." and
                // "Tolkien". "Homer" has no blank, so the position is -1, the first name is NULL
                // and the surname starts at 0, which is the whole name.
                const qsizetype space = author.lastIndexOf(u' ');
                const int authorId = idOf(authors, author, [&] {
                    return insertReturningId(
                        connection,
                        QStringLiteral(
                            "insert into tblAuthor (AuthorFirstName, AuthorSurname, AuthorNationality)"
                            " values (?, ?, ?)"),
                        {space < 0 ? QVariant() : QVariant(author.left(space)), author.mid(space + 1),
                         QStringLiteral("English")});
                });
                // One link for each author, so "The Lyrical Ballads" gets two.
                connection.execute(
                    QStringLiteral("insert into tblBookAuthor (BookID, AuthorID) values (?, ?)"),
                    {bookId, authorId});
            }
            for (const QString& topic : QString::fromUtf8(book.topics).split(u';')) {
                // A topic's row is made when the first book names it, so the topics are numbered
                // in the order they appear in the table.
                const int topicId = idOf(topics, topic, [&] {
                    return insertReturningId(
                        connection,
                        QStringLiteral("insert into tblTopic (TopicDescription, TopicNotes) values (?, ?)"),
                        {topic, QStringLiteral("Books on %1.").arg(topic.toLower())});
                });
                connection.execute(QStringLiteral("insert into tblBookTopic (BookID, TopicID) values (?, ?)"),
                                   {bookId, topicId});
            }
        }
        HistoryTables::follow(connection);
    });
}

namespace {

// The word lists for the random collection. pick() takes their lengths from the arrays, so words
// can be added freely, but this changes what a given seed produces.
const char* const firstNames[] = {"John",  "Mary",   "William", "Elizabeth", "Thomas", "Anne",    "George",
                                  "Jane",  "Henry",  "Sarah",   "Edward",    "Emily",  "Charles", "Margaret",
                                  "James", "Alice",  "Robert",  "Catherine", "Arthur", "Dorothy", "Walter",
                                  "Agnes", "Samuel", "Harriet", "Patrick",   "Grace",  "Hugh",    "Frances"};
const char* const surnames[] = {
    "Smith",   "Jones",    "Taylor",  "Brown",  "Williams", "Wilson",  "Johnson", "Davies",  "Robinson",
    "Wright",  "Thompson", "Evans",   "Walker", "White",    "Roberts", "Green",   "Hall",    "Wood",
    "Jackson", "Clarke",   "O'Brien", "Hughes", "Edwards",  "Turner",  "Harris",  "Lewis",   "Baker",
    "Carter",  "Morgan",   "Cooper",  "Ward",   "Morris",   "King",    "Watson",  "Fletcher"};
const char* const nationalities[] = {"English", "Scottish", "Welsh", "Irish", "American", "French", "German"};
const char* const titleWords[] = {
    "History",   "Garden",   "Voyage",   "Letters",   "Memoirs", "Country", "River",   "Island",   "Empire",
    "Cathedral", "Winter",   "Shadow",   "Journey",   "Kingdom", "Harvest", "Sea",     "Mountain", "Castle",
    "Village",   "Sketches", "Portrait", "Chronicle", "Legends", "Birds",   "Flowers", "Railways", "Ships",
    "Abbey",     "Forest",   "Poems",    "Tales",     "Notes",   "Songs",   "Essays",  "Studies",  "Maps"};
const char* const titleLinks[] = {"of the", "in the", "and the", "beyond the", "under the", "from the"};
// The same texts as BookChoices::covers(), so generated books hold only covers the book screen
// offers. A change there has to be made here as well.
const char* const covers[] = {"Full Calf", "Half Calf",      "Leather Spine with Boards",
                              "Boxed",     "Hard Back & DW", "Hard Back no DW",
                              "Soft Back", "Paper Back"};
// These match BookChoices::conditions() in the same way.
const char* const conditions[] = {"Mint", "Excl", "Good", "Fair", "Poor"};
const char* const places[] = {"London",  "Oxford",   "Cambridge", "Edinburgh",
                              "Glasgow", "New York", "Boston",    "Dublin"};
const char* const topicWords[] = {"Architecture", "Travel",          "Poetry",    "Fiction",    "History",
                                  "Science",      "Natural History", "Biography", "Philosophy", "Religion",
                                  "Art",          "Music",           "Cookery",   "Sport",      "Maritime",
                                  "Military",     "Topography",      "Economics"};

// The length N is deduced from the array. The distribution includes both its ends, hence N - 1 as
// the upper one.
template <typename T, size_t N> const char* pick(std::mt19937& rng, T (&items)[N])
{
    return items[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

// `count` different numbers from 0 to `range` - 1, drawn with `between`.
template <typename Between> std::vector<int> distinctPicks(int count, int range, Between& between)
{
    std::vector<int> picks;
    // A number drawn before is thrown away and drawn again. The smaller of the two limits is what
    // lets the loop end: five different numbers out of three could never be found. For a count of
    // 0 nothing is drawn.
    while (int(picks.size()) < std::min(count, range)) {
        const int pick = between(0, range - 1);
        if (std::find(picks.begin(), picks.end(), pick) == picks.end())
            picks.push_back(pick);
    }
    return picks;
}

} // namespace

namespace {

// The fields added since the first catalogue, from their descriptions, for every third book
// after `booksBefore`: a series and a place named after the field and numbered (as collectors
// reuse a few of each), numbers up to 12, now and then a Yes. Other kinds stay empty.
void giveFurtherFields(Connection& connection, int booksBefore)
{
    // Gathers one assignment for each field, so a single UPDATE sets them all. The values are
    // worked out from the book's number and use no random draws, so a further field does not
    // disturb what a seed gives elsewhere.
    QStringList sets;
    for (const BookFields::Field& field : BookFields::added(BookFields::builtIn())) {
        using K = BookFields::Kind;
        const QString column = field.column;
        // A comparison yields 1 or 0 in SQLite, so every eleventh book gets a Yes. For book 27 a
        // number field becomes 27 % 12 + 1 = 4, and a text field becomes its caption followed by
        // 28; books not divisible by 3 get 0 or NULL. The blank after each % in the SQL matters:
        // "%3" written together would be a place marker to QString::arg().
        if (field.kind == K::Flag)
            sets << QStringLiteral("%1 = (BookID % 11 = 0)").arg(column);
        else if (field.kind == K::WholeNumber)
            sets << QStringLiteral("%1 = CASE WHEN BookID % 3 = 0 THEN BookID % 12 + 1 ELSE 0 END")
                        .arg(column);
        else if (field.kind == K::Text && field.offersKnownValues)
            sets << QStringLiteral("%1 = CASE WHEN BookID % 3 = 0 THEN %2 || (BookID % 40 + 1) END")
                        .arg(column, SqlDialect::quoted(field.caption + u' '));
    }
    // With no added fields there is nothing to set, and an UPDATE without assignments would be a
    // syntax error.
    if (!sets.isEmpty())
        connection.execute(QStringLiteral("UPDATE tblBook SET %1 WHERE BookID > %2")
                               .arg(sets.join(QStringLiteral(", ")))
                               .arg(booksBefore));
}

} // namespace

// Adds to what the catalogue already holds. The new rows are numbered after the existing ones, and
// the new books are linked only to publishers, authors and topics made in the same call.
void generate(Connection& connection, const Size& requested, unsigned seed)
{
    Size size = requested;
    // Zero or less asks for a number in proportion to the books, with a lower limit. For 10,000
    // books this gives 2,500 authors, 66 publishers and 33 topics; for 100 books the limits of 50,
    // 20 and 30 apply.
    if (size.authors <= 0)
        size.authors = std::max(50, size.books / 4);
    if (size.publishers <= 0)
        size.publishers = std::max(20, size.books / 150);
    if (size.topics <= 0)
        size.topics = std::max(30, size.books / 300);
    // A book's topics are distinct, so the mean is what the catalogue holds.
    const double topicsPerBook = std::clamp(size.topicsPerBook, 0.0, double(size.topics));
    // The mean is split into a sure part and a chance: 2.4 gives two topics for each book and a
    // third for 40 books in 100.
    const int wholeTopics = int(std::floor(topicsPerBook));
    // Rounded and not cut off, because 2.4 - 2 comes out slightly below 0.4 in floating point and
    // would otherwise give 39.
    const int extraTopicPercent = int(std::lround((topicsPerBook - wholeTopics) * 100));
    // The same seed repeats the same catalogue only while the draws stay the same and in the same
    // order: one draw added or moved changes those after it. The engine's numbers are fixed by the
    // C++ standard, but the distributions may differ between standard libraries.
    std::mt19937 rng(seed);
    // Draws from 0 to 99, so 0 percent never happens and 100 percent always does. A draw is used
    // up in either case.
    auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };
    // Both ends are included, and low must not be greater than high.
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };

    connection.inTransaction([&] {
        // The word index is built once at the end, not kept up to date book by book; the
        // history starts after the making.
        const QStringList searchTriggers = BookSearchIndex::setAside(connection);
        HistoryTables::dropTriggers(connection);
        // Read before the inserts, to know where the new numbers begin. For an empty table the
        // maximum is NULL, which toInt() turns into 0.
        QSqlQuery base = connection.select(QStringLiteral("select max(PublisherID) from tblPublisher"));
        base.next();
        QSqlDatabase db = connection.database();
        // Made on the connection's own database, so its inserts belong to the transaction. The one
        // query object serves publishers, authors and topics in turn, prepared anew for each.
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral(
            "insert into tblPublisher (PublisherName, PublisherPlace, PublisherNotes) values (?, ?, ?)"));
        for (int i = 1; i <= size.publishers; ++i) {
            // The running number at the end keeps the names different even when the same two
            // surnames are drawn again.
            insert.addBindValue(
                QStringLiteral("%1 & %2 Press %3")
                    .arg(QLatin1String(pick(rng, surnames)), QLatin1String(pick(rng, surnames)))
                    .arg(i));
            insert.addBindValue(QLatin1String(pick(rng, places)));
            insert.addBindValue(chance(20) ? QVariant(QStringLiteral("Fine bindings.")) : QVariant());
            insert.exec();
        }
        // The query still stands on the row fetched before the inserts, so this is the first new
        // publisher. The books below count on from it, relying on the new rows having been
        // numbered one after another.
        const int firstPublisher = base.value(0).toInt() + 1;

        QSqlQuery authorBase =
            connection.select(QStringLiteral("select ifnull(max(AuthorID), 0) from tblAuthor"));
        authorBase.next();
        const int firstAuthor = authorBase.value(0).toInt() + 1;
        insert.prepare(QStringLiteral("insert into tblAuthor (AuthorFirstName, AuthorSurname, "
                                      "AuthorNationality, AuthorNotes) values (?, ?, ?, ?)"));
        for (int i = 1; i <= size.authors; ++i) {
            insert.addBindValue(QLatin1String(pick(rng, firstNames)));
            // The 28 first names and 35 surnames make only 980 pairs, so from author 1001 on the
            // surname takes a number as well: 1001 % 997 gives "-4".
            insert.addBindValue(QString::fromLatin1(pick(rng, surnames)) +
                                (i > 1000 ? QStringLiteral("-%1").arg(i % 997) : QString()));
            insert.addBindValue(QLatin1String(pick(rng, nationalities)));
            insert.addBindValue(QVariant());
            insert.exec();
        }

        QSqlQuery topicBase =
            connection.select(QStringLiteral("select ifnull(max(TopicID), 0) from tblTopic"));
        topicBase.next();
        const int firstTopic = topicBase.value(0).toInt() + 1;
        insert.prepare(QStringLiteral("insert into tblTopic (TopicDescription, TopicNotes) values (?, ?)"));
        for (int i = 1; i <= size.topics; ++i) {
            const QString word = QLatin1String(pick(rng, topicWords));
            // The first 18 topics are the words of the table in their order, each once and without
            // a number. Later ones are a drawn word with the running number, such as "Travel 19".
            insert.addBindValue(i <= int(std::size(topicWords)) ? QString::fromLatin1(topicWords[i - 1])
                                                                : QStringLiteral("%1 %2").arg(word).arg(i));
            insert.addBindValue(QStringLiteral("Books classified under %1.").arg(word.toLower()));
            insert.exec();
        }

        QSqlQuery bookBase = connection.select(QStringLiteral("select ifnull(max(BookID), 0) from tblBook"));
        bookBase.next();
        // The books are numbered here and not by the database, so the links can be written without
        // asking for each new number.
        int bookId = bookBase.value(0).toInt();
        // Kept so that the further fields are given to the new books alone.
        const int booksBefore = bookId;
        QSqlQuery book(db);
        book.prepare(QStringLiteral("insert into tblBook (BookID, BookDescription, BookPublisherId, "
                                    "BookCover, BookCondition, BookPrice,"
                                    " BookSellPrice, BookWhenPublished, BookWhenPurchased, BookWhenSold, "
                                    "BookPagesText, BookPagesInto,"
                                    " BookIllustrations, BookPlans, BookMaps, BookIllustrated, Book1stEd, "
                                    "BookBibliography, BookNotes)"
                                    " values (?, ?, ?, ?, ?, ?, 0, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery link(db);
        QSqlQuery topicLink(db);
        // The two draws for a book with two authors may fall on the same one. "or ignore" passes
        // over a link that the table's keys refuse, and the book then has a single author.
        link.prepare(QStringLiteral("insert or ignore into tblBookAuthor (BookID, AuthorID) values (?, ?)"));
        topicLink.prepare(
            QStringLiteral("insert or ignore into tblBookTopic (BookID, TopicID) values (?, ?)"));
        for (int i = 0; i < size.books; ++i) {
            ++bookId;
            const QString title =
                QStringLiteral("The %1 %2 %3")
                    .arg(QLatin1String(pick(rng, titleWords)), QLatin1String(pick(rng, titleLinks)),
                         QLatin1String(pick(rng, titleWords)));
            // One book in ten has no known year, stored as 0.
            const int year = chance(10) ? 0 : between(1700, 2024);
            // Held in a variable because both the count and the illustrated flag are taken from it
            // and have to agree.
            const int illustrations = chance(40) ? between(1, 120) : 0;
            // The values are bound by position, in the order of the marks in the statement; the
            // two columns written as 0 there are passed over. Each exec() sets the position back
            // to the first mark, so every book has to bind all of its values.
            book.addBindValue(bookId);
            // The volume number is drawn only for a book that gets one, so the number of draws
            // differs from book to book.
            book.addBindValue(chance(30) ? title + QStringLiteral(", Volume %1").arg(between(1, 12)) : title);
            book.addBindValue(firstPublisher + between(0, size.publishers - 1));
            book.addBindValue(QLatin1String(pick(rng, covers)));
            book.addBindValue(QLatin1String(pick(rng, conditions)));
            // Drawn in hundredths, which gives prices from 0.50 to 2500.00 with two decimals;
            // eight books in a hundred have none.
            book.addBindValue(chance(8) ? 0.0 : between(50, 250000) / 100.0);
            book.addBindValue(year);
            // Never earlier than the year of publication, and at most 2026: a book of 1950 with
            // 120 drawn would come to 2070 and is set to 2026. An unknown year leaves this one
            // unknown too.
            book.addBindValue(year ? std::min(2026, year + between(0, 200)) : 0);
            book.addBindValue(between(32, 1200));
            book.addBindValue(chance(30) ? QStringLiteral("xiv") : QString());
            book.addBindValue(illustrations);
            book.addBindValue(chance(10) ? between(1, 12) : 0);
            book.addBindValue(chance(15) ? between(1, 20) : 0);
            book.addBindValue(illustrations > 0 ? 1 : 0);
            book.addBindValue(chance(12) ? 1 : 0);
            book.addBindValue(chance(25) ? 1 : 0);
            book.addBindValue(chance(35) ? QVariant(QStringLiteral("Bookplate of a previous owner."))
                                         : QVariant());
            // Thrown from inside the transaction, which ends the whole making before links to a
            // book that does not exist are written.
            if (!book.exec())
                throw Connection::errorFrom(book.lastError(), book.lastQuery());
            // Two authors for about 15 books in 100, otherwise one.
            for (int a = chance(15) ? 2 : 1; a > 0; --a) {
                link.addBindValue(bookId);
                link.addBindValue(firstAuthor + between(0, size.authors - 1));
                link.exec();
            }
            // With a mean of 2.4 this is 2, or 3 when the chance of 40 percent comes up.
            const int topicCount = wholeTopics + (chance(extraTopicPercent) ? 1 : 0);
            for (const int topic : distinctPicks(topicCount, size.topics, between)) {
                topicLink.addBindValue(bookId);
                // The picks count from 0, so adding the first new topic's number lands on a topic
                // made above.
                topicLink.addBindValue(firstTopic + topic);
                topicLink.exec();
            }
        }
        // Done after the last book and before the index and the history are brought back, so the
        // index is restored over the final values and this update does not enter the history.
        giveFurtherFields(connection, booksBefore);
        // Needs the list that setAside() returned at the start.
        BookSearchIndex::restore(connection, searchTriggers);
        HistoryTables::follow(connection);
    });
}

void createGenerated(const QString& path, const Size& size, unsigned seed)
{
    // The file and its tables must exist before the connection below is opened, since generate()
    // only adds rows.
    Schema::createCatalogue(path, QStringLiteral("Generated Collection"));
    Connection connection(CurrentCatalogue::connectionStringFor(path));
    connection.open();
    // Runs on the connection opened here, which goes out of scope with this function once the
    // transaction is over.
    generate(connection, size, seed);
}

} // namespace CatalogueGenerator
