// Search and browse: the search's counting statement, the hit list fill, the listing with
// its sorts, and the two trees; each beside SQLite's own time for the same statements.
#include "BenchSupport.h"
#include "catalogue/ScreenStatements.h"

#include "catalogue/SearchStatement.h"
#include "search/BookListModel.h"
#include "search/BookListRead.h"
#include "search/HitList.h"
#include "search/frmAuthorBook.h"
#include "search/frmBookListing.h"
#include "search/frmTopicBook.h"
#include "store/BookFields.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/ListingStatements.h"
#include "store/SqlDialect.h"

#include <QTreeView>

#include <sqlite3.h>

namespace {

constexpr int targetSize = 32767;

double target(const Bench::Context& context, double ms)
{
    return context.books == targetSize ? ms : -1;
}

// The catalogue open as the program has it while its windows are used: the current one, with
// its shared connection and the connections its reads borrow.
class OpenCatalogue final
{
public:
    explicit OpenCatalogue(const QString& path)
    {
        CurrentCatalogue::instance().setPath(path);
        CurrentCatalogue::instance().openSharedConnection();
    }
    ~OpenCatalogue()
    {
        CurrentCatalogue::instance().closeSharedConnection();
        CurrentCatalogue::instance().setPath({});
    }
    OpenCatalogue(const OpenCatalogue&) = delete;
    OpenCatalogue& operator=(const OpenCatalogue&) = delete;
};

// SQLite's own time to replace the hit list: both statements in one transaction.
double sqliteFillTime(const QString& path, const QString& insert)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    const QByteArray script = ("begin; Delete from tblcriteriahits; " + insert + "; commit;").toUtf8();
    const double best =
        Bench::bestOf(3, [&] { sqlite3_exec(db, script.constData(), nullptr, nullptr, nullptr); });
    sqlite3_close(db);
    return best;
}

// The search counts its hits on a connection of its own; opening a connection is timed by
// the store's benchmark, so here the connection is open before the clock starts.
void benchSearch(const Bench::Context& context, Bench::Report& report, const QString& action,
                 const SearchStatement::Criteria& criteria)
{
    const QString statement = SearchStatement::build(criteria);
    Connection connection(CurrentCatalogue::connectionStringFor(context.catalogPath));
    connection.open();
    int hits = 0;
    const double ms = Bench::bestOf(5, [&] { hits = HitList::count(connection, statement); });
    const double sqlite = Bench::sqliteTime(context.catalogPath, statement, 5);
    report.add(QStringLiteral("%1 (%2 hits)").arg(action).arg(hits), context.books, ms, sqlite,
               target(context, sqlite * 1.5));
}

void benchSearches(const Bench::Context& context, Bench::Report& report)
{
    SearchStatement::Criteria title;
    title.title = {true, {}, QStringLiteral("*the*")};
    benchSearch(context, report, QStringLiteral("search: title *the*"), title);

    SearchStatement::Criteria author;
    author.author = {true, {}, QStringLiteral("Sm*")};
    benchSearch(context, report, QStringLiteral("search: author Sm*"), author);

    // The hit list of every book, on a copy (the fill writes).
    const QString copy = context.freshCopy(QStringLiteral("search-hits"));
    const QString all = SearchStatement::build({});
    Connection connection(CurrentCatalogue::connectionStringFor(copy));
    connection.open();
    const double fill = Bench::bestOf(3, [&] { HitList::fill(connection, all); });
    const double sqlite = sqliteFillTime(copy, QStringLiteral("Insert into tblcriteriahits (BookID) ") + all);
    report.add(QStringLiteral("search: fill the hit list with every book"), context.books, fill, sqlite,
               target(context, sqlite * 1.5));
}

void benchListing(const Bench::Context& context, Bench::Report& report)
{
    const OpenCatalogue open(context.catalogPath);
    std::unique_ptr<frmBookListing> listing;
    const double load = Bench::bestOf(3, [&] {
        listing.reset();
        listing = std::make_unique<frmBookListing>();
    });
    double sqlite = 0;
    for (const char* statement :
         {ScreenStatements::listingBooks.data(), ScreenStatements::listingAuthorNames.data(),
          ScreenStatements::listingBookAuthors.data(), ScreenStatements::listingTopicNames.data(),
          ScreenStatements::listingBookTopics.data(), ScreenStatements::listingPublishers.data()})
        sqlite += Bench::sqliteTime(context.catalogPath, QString::fromLatin1(statement));
    const QString connectionString = CurrentCatalogue::connectionStringFor(context.catalogPath);
    // As the listing window reads them.
    const double read = Bench::bestOf(3, [&] {
        BookListRead::read(connectionString, CurrentCatalogue::readConnectionsFor(connectionString));
    });
    report.add(QStringLiteral("listing: read rows"), context.books, read, sqlite, sqlite * 1.5);
    // With the series and the location chosen among its columns, and sorted by the series.
    BookFields::Table further;
    for (const char* column : {"BookSeries", "BookLocation"})
        further << *BookFields::find(BookFields::builtIn(), QString::fromLatin1(column));
    const QString furtherBooks = QString(ListingStatements::booksWithFurther)
                                     .arg(QStringLiteral(", BookSeries, BookSeriesNumber, BookLocation"));
    const double furtherSqlite = sqlite -
                                 Bench::sqliteTime(context.catalogPath, ScreenStatements::listingBooks) +
                                 Bench::sqliteTime(context.catalogPath, furtherBooks);
    BookListModel furtherModel;
    const double readFurther = Bench::bestOf(3, [&] {
        furtherModel.load(BookListRead::read(
            connectionString, CurrentCatalogue::readConnectionsFor(connectionString), further));
    });
    report.add(QStringLiteral("listing: read rows with series and location"), context.books, readFurther,
               furtherSqlite, furtherSqlite * 1.5);
    int seriesOrder = 0;
    const double bySeries = Bench::bestOf(3, [&] {
        seriesOrder = 1 - seriesOrder;
        furtherModel.sortByExtra(BookListModel::columns,
                                 seriesOrder == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    report.add(QStringLiteral("listing: sort by series, then number"), context.books, bySeries, -1,
               target(context, 200));
    report.add(QStringLiteral("listing: load, window and rows"), context.books, load, sqlite);
    // What the listing holds is what closing it gives back. A difference of resident sizes from
    // before the load also counted whatever earlier actions left to be freed meanwhile (it read
    // below zero after a full run), and moved with what the allocator kept.
    const double withListing = Bench::heapInUseMb();
    listing.reset();
    const double held = withListing - Bench::heapInUseMb();
    report.addMeasure(QStringLiteral("listing: memory held"), context.books, held, QStringLiteral("MB"));
    listing = std::make_unique<frmBookListing>();

    auto* list = listing->findChild<QTreeView*>(QStringLiteral("lstBookList"));
    auto* model = qobject_cast<BookListModel*>(list->model());
    int order = 0;
    const double byTitle = Bench::bestOf(3, [&] {
        order = 1 - order;
        model->sortByText(BookListModel::Title, order == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    report.add(QStringLiteral("listing: sort by title"), context.books, byTitle, -1, target(context, 200));
    const double byPrice = Bench::bestOf(3, [&] {
        order = 1 - order;
        frmBookListing::ListViewSortOnNonStringField(list, BookListModel::Price + 1, order, false);
    });
    report.add(QStringLiteral("listing: sort by price"), context.books, byPrice, -1, target(context, 200));
    listing.reset();
}

template <typename Tree>
void benchTree(const Bench::Context& context, Bench::Report& report, const QString& action)
{
    const OpenCatalogue open(context.catalogPath);
    Bench::SqliteRead sqliteRead(context.catalogPath, SqlDialect::toSqlite(Tree::kind().treeQuery));
    // Only the opening is timed: each window is closed before the next clock starts. The
    // window and SQLite's statement take turns.
    double load = 1e300;
    double sqlite = 1e300;
    for (int run = 0; run < Bench::readRunsFor(context.books); ++run) {
        std::unique_ptr<Tree> tree;
        load = std::min(load, Bench::bestOf(1, [&] { tree = std::make_unique<Tree>(); }));
        tree.reset();
        sqlite = std::min(sqlite, sqliteRead.time());
    }
    report.add(action, context.books, load, sqlite, sqlite * 1.5);
}

void benchBrowse(const Bench::Context& context, Bench::Report& report)
{
    benchListing(context, report);
    benchTree<frmTopicBook>(context, report, QStringLiteral("topic tree: load"));
    benchTree<frmAuthorBook>(context, report, QStringLiteral("author tree: load"));
}

const Bench::Registrar searchRegistrar("search", benchSearches);
const Bench::Registrar browseRegistrar("browse", benchBrowse);

} // namespace
