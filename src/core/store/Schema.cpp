#include "Schema.h"

#include "BookFields.h"
#include "BookSearchIndex.h"
#include "Connection.h"
#include "history/HistoryTables.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace Schema {
namespace {

// Money keeps four decimals, as the classic currency type did: anything written is rounded.
QString moneyRounding(const QString& field, const QString& event, const QString& suffix)
{
    return QStringLiteral("CREATE TRIGGER trgBook_%1_%3 AFTER %2 ON tblBook FOR EACH ROW "
                          "WHEN NEW.%1 IS NOT NULL AND NEW.%1 <> round(NEW.%1, 4) "
                          "BEGIN UPDATE tblBook SET %1 = round(NEW.%1, 4) WHERE BookID = NEW.BookID; END")
        .arg(field, event, suffix);
}

QString labelTable()
{
    // Four groups of thirteen columns, one group per label, in this physical order:
    // the label fill inserts whole rows without naming columns.
    static const QStringList columns{"BookId%1 INTEGER",
                                     "BookDescription%1 TEXT COLLATE NOCASE",
                                     "BookNotes%1 TEXT",
                                     "BookPrice%1 REAL",
                                     "BookPagesText%1 INTEGER",
                                     "BookBibliography%1 INTEGER",
                                     "Book1stEd%1 INTEGER",
                                     "TopicDescription%1 TEXT COLLATE NOCASE",
                                     "AuthorFirstName%1 TEXT COLLATE NOCASE",
                                     "AuthorSurname%1 TEXT COLLATE NOCASE",
                                     "PublisherName%1 TEXT COLLATE NOCASE",
                                     "PublisherPlace%1 TEXT COLLATE NOCASE",
                                     "BookWhenPublished%1 INTEGER"};
    QStringList all;
    for (int group = 1; group <= 4; ++group) {
        for (const QString& column : columns)
            all << column.arg(group);
    }
    return QStringLiteral("CREATE TABLE tblLabelTable (%1) STRICT").arg(all.join(QStringLiteral(", ")));
}

QString versionStatement(int version)
{
    return QStringLiteral("PRAGMA user_version = %1").arg(version);
}

QStringList storedQueries()
{
    QStringList s;
    // The label rows: one per book, author and topic combination, a book without authors
    // or topics still giving one row. A year of 0 (not recorded) is given as null.
    s << QStringLiteral(
        "CREATE VIEW qryBookLabel01 AS SELECT tblBook.BookID AS BookId, tblBook.BookDescription,"
        " tblBook.BookNotes, tblBook.BookPrice, tblBook.BookPagesText, tblBook.BookBibliography,"
        " tblBook.Book1stEd, tblTopic.TopicDescription, tblAuthor.AuthorFirstName,"
        " tblAuthor.AuthorSurname, tblPublisher.PublisherName, tblPublisher.PublisherPlace,"
        " nullif(tblBook.BookWhenPublished, 0) AS BookWhenPublished"
        " FROM tblBook"
        " LEFT JOIN tblPublisher ON tblPublisher.PublisherID = tblBook.BookPublisherId"
        " LEFT JOIN tblBookAuthor ON tblBookAuthor.BookID = tblBook.BookID"
        " LEFT JOIN tblAuthor ON tblAuthor.AuthorID = tblBookAuthor.AuthorID"
        " LEFT JOIN tblBookTopic ON tblBookTopic.BookID = tblBook.BookID"
        " LEFT JOIN tblTopic ON tblTopic.TopicID = tblBookTopic.TopicID"
        " ORDER BY tblBook.BookDescription, tblBook.BookID, tblAuthor.AuthorSurname,"
        " tblAuthor.AuthorFirstName, tblTopic.TopicDescription");
    // The labels report reads the work table as filled, in the order it was filled.
    s << QStringLiteral("CREATE VIEW qryBookLabels AS SELECT * FROM tblLabelTable ORDER BY rowid");
    // One book line per book, in title order:
    //   BookDets1  the title;
    //   BookDets2  "by" the authors (first name and surname, joined by ", "), then the
    //              publisher, its place and the year of publication, each left out when
    //              not recorded;
    //   BookDets3  cover, condition, pages of text (and of introduction), "First edition",
    //              "Illustrated" and "Bibliography" where they apply, joined by "; ";
    //   BookPrice  the purchase price; Expr1 the book's number.
    s << QStringLiteral(
        "CREATE VIEW qryReport01 AS SELECT"
        " tblBook.BookDescription AS BookDets1,"
        " trim(ifnull('by ' || (SELECT group_concat(name, ', ') FROM"
        "   (SELECT trim(ifnull(a.AuthorFirstName, '') || ' ' || a.AuthorSurname) AS name"
        "    FROM tblBookAuthor ba JOIN tblAuthor a ON a.AuthorID = ba.AuthorID"
        "    WHERE ba.BookID = tblBook.BookID ORDER BY a.AuthorSurname, a.AuthorFirstName)) || '. ', '')"
        "  || ifnull(nullif(tblPublisher.PublisherName, 'UnKnown'), '')"
        "  || ifnull(', ' || nullif(trim(tblPublisher.PublisherPlace), ''), '')"
        "  || CASE WHEN ifnull(tblBook.BookWhenPublished, 0) <> 0"
        "     THEN ', ' || tblBook.BookWhenPublished ELSE '' END) AS BookDets2,"
        " trim(ifnull(tblBook.BookCover, '')"
        "  || ifnull('; condition ' || nullif(tblBook.BookCondition, ''), '')"
        "  || CASE WHEN ifnull(tblBook.BookPagesText, 0) <> 0"
        "     THEN '; ' || ifnull(nullif(tblBook.BookPagesInto, '') || ' + ', '')"
        "          || tblBook.BookPagesText || ' pages' ELSE '' END"
        "  || CASE WHEN tblBook.Book1stEd = 1 THEN '; First edition' ELSE '' END"
        "  || CASE WHEN tblBook.BookIllustrated = 1 THEN '; Illustrated' ELSE '' END"
        "  || CASE WHEN tblBook.BookBibliography = 1 THEN '; Bibliography' ELSE '' END, '; ')"
        "  AS BookDets3,"
        " tblBook.BookPrice, tblBook.BookID AS Expr1"
        " FROM tblBook LEFT JOIN tblPublisher ON tblPublisher.PublisherID = tblBook.BookPublisherId"
        " ORDER BY tblBook.BookDescription, tblBook.BookID");
    // One line per author and book, ordered by surname, first name, then title; the title
    // line names the author first. Books without an author come last, under "(no author)".
    s << QStringLiteral(
        "CREATE VIEW qryReport02 AS SELECT"
        " ifnull(tblAuthor.AuthorSurname || ifnull(', ' || nullif(trim(tblAuthor.AuthorFirstName), ''), ''),"
        "  '(no author)') || ': ' || r.BookDets1 AS BookDets1,"
        " r.BookDets2, r.BookDets3, r.BookPrice, r.Expr1"
        " FROM qryReport01 r"
        " LEFT JOIN tblBookAuthor ON tblBookAuthor.BookID = r.Expr1"
        " LEFT JOIN tblAuthor ON tblAuthor.AuthorID = tblBookAuthor.AuthorID"
        " ORDER BY tblAuthor.AuthorID IS NULL, tblAuthor.AuthorSurname, tblAuthor.AuthorFirstName,"
        " r.BookDets1, r.Expr1");
    // The book lines of the topic listing, addressed by BookID.
    s << QStringLiteral(
        "CREATE VIEW qryReport03 AS SELECT Expr1 AS BookID, BookDets1, BookDets2, BookDets3, BookPrice, Expr1"
        " FROM qryReport01");
    // The topic of each classified book, ordered by topic, then title.
    s << QStringLiteral(
        "CREATE VIEW qryTopicDescForRep3 AS SELECT tblTopic.TopicDescription, tblBookTopic.BookID"
        " FROM tblBookTopic JOIN tblTopic ON tblTopic.TopicID = tblBookTopic.TopicID"
        " JOIN tblBook ON tblBook.BookID = tblBookTopic.BookID"
        " ORDER BY tblTopic.TopicDescription, tblBook.BookDescription, tblBook.BookID");
    return s;
}

// The columns a step adds to tblBook: those its version brought.
QStringList bookColumnsOf(int version)
{
    QStringList definitions;
    for (const BookFields::Field& field : BookFields::builtIn()) {
        if (field.since == version)
            definitions << BookFields::definition(field);
    }
    return definitions;
}

QString addBookColumn(const QString& definition)
{
    return QStringLiteral("ALTER TABLE tblBook ADD COLUMN ") + definition;
}

// tblBook's column names, lower-cased.
QStringList bookColumnNames(const Connection& connection)
{
    QSqlQuery info = connection.select(QStringLiteral("select name from pragma_table_info('tblBook')"));
    QStringList names;
    while (info.next())
        names << info.value(0).toString().toLower();
    return names;
}

} // namespace

QStringList createStatements(int version)
{
    QStringList s;
    s << QStringLiteral("CREATE TABLE tblPublisher ("
                        " PublisherID INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " PublisherName TEXT NOT NULL COLLATE NOCASE,"
                        " PublisherPlace TEXT COLLATE NOCASE,"
                        " PublisherNotes TEXT COLLATE NOCASE) STRICT");
    s << BookFields::createTable(BookFields::builtIn());
    s << QStringLiteral("CREATE TABLE tblAuthor ("
                        " AuthorID INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " AuthorFirstName TEXT COLLATE NOCASE,"
                        " AuthorSurname TEXT NOT NULL COLLATE NOCASE,"
                        " AuthorNationality TEXT COLLATE NOCASE,"
                        " AuthorNotes TEXT COLLATE NOCASE) STRICT");
    s << QStringLiteral("CREATE TABLE tblTopic ("
                        " TopicID INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " TopicDescription TEXT NOT NULL COLLATE NOCASE,"
                        " TopicNotes TEXT COLLATE NOCASE) STRICT");
    s << QStringLiteral("CREATE TABLE tblBookAuthor ("
                        " BookID INTEGER NOT NULL REFERENCES tblBook (BookID) ON DELETE CASCADE,"
                        " AuthorID INTEGER NOT NULL REFERENCES tblAuthor (AuthorID) ON DELETE CASCADE,"
                        " PRIMARY KEY (BookID, AuthorID)) STRICT");
    s << QStringLiteral("CREATE TABLE tblBookTopic ("
                        " BookID INTEGER NOT NULL REFERENCES tblBook (BookID) ON DELETE CASCADE,"
                        " TopicID INTEGER NOT NULL REFERENCES tblTopic (TopicID) ON DELETE CASCADE,"
                        " PRIMARY KEY (BookID, TopicID)) STRICT");
    s << QStringLiteral("CREATE TABLE tblCriteriaHits (BookID INTEGER) STRICT");
    s << QStringLiteral("CREATE TABLE tblCatalogueControl ("
                        " CatalogueName TEXT NOT NULL, Firstname TEXT, Surname TEXT,"
                        " Addr1 TEXT, Addr2 TEXT, Addr3 TEXT, Addr4 TEXT, Addr5 TEXT, PostCode TEXT,"
                        " TelNo1 TEXT, TelNo2 TEXT, FaxNo TEXT, Email TEXT) STRICT");
    s << labelTable();

    s << QStringLiteral("CREATE INDEX idxBookDescription ON tblBook (BookDescription)");
    s << QStringLiteral("CREATE INDEX idxBookPublisher ON tblBook (BookPublisherId)");
    s << QStringLiteral("CREATE INDEX idxAuthorSurname ON tblAuthor (AuthorSurname)");
    s << QStringLiteral("CREATE INDEX idxPublisherName ON tblPublisher (PublisherName)");
    s << QStringLiteral("CREATE INDEX idxTopicDescription ON tblTopic (TopicDescription)");
    s << QStringLiteral("CREATE INDEX idxBookAuthorAuthor ON tblBookAuthor (AuthorID)");
    s << QStringLiteral("CREATE INDEX idxBookTopicTopic ON tblBookTopic (TopicID)");
    s << QStringLiteral("CREATE INDEX idxCriteriaHits ON tblCriteriaHits (BookID)");

    for (const BookFields::Field& money : BookFields::original(BookFields::builtIn())) {
        if (money.kind != BookFields::Kind::Money)
            continue;
        s << moneyRounding(money.column, QStringLiteral("INSERT"), QStringLiteral("Insert"));
        s << moneyRounding(money.column, QStringLiteral("UPDATE OF ") + money.column,
                           QStringLiteral("Update"));
    }
    s << storedQueries();
    // A new catalogue is made as the first version was, then taken through every step.
    for (const Migration& step : migrations()) {
        if (step.version > version)
            continue;
        for (const QString& column : step.bookColumns)
            s << addBookColumn(column);
        s << step.statements;
    }
    s << versionStatement(version);
    return s;
}

namespace {

// The listings by author and by topic give the same rows in the same order as before, but
// from the indexes on their first sort keys, so that their first rows come at once instead
// of after a sort of all of them: the books with authors (author by author, each sorted on
// by first name, title and number), then the books without one (in title order).
QStringList listingsInIndexOrder()
{
    QStringList s;
    s << QStringLiteral("DROP VIEW qryReport02");
    s << QStringLiteral(
        "CREATE VIEW qryReport02 AS"
        " SELECT * FROM (SELECT"
        "  tblAuthor.AuthorSurname || ifnull(', ' || nullif(trim(tblAuthor.AuthorFirstName), ''), '')"
        "   || ': ' || r.BookDets1 AS BookDets1,"
        "  r.BookDets2, r.BookDets3, r.BookPrice, r.Expr1"
        "  FROM tblAuthor CROSS JOIN tblBookAuthor ON tblBookAuthor.AuthorID = tblAuthor.AuthorID"
        "  CROSS JOIN qryReport01 r ON r.Expr1 = tblBookAuthor.BookID"
        "  ORDER BY tblAuthor.AuthorSurname, tblAuthor.AuthorFirstName, r.BookDets1, r.Expr1)"
        " UNION ALL"
        " SELECT * FROM (SELECT '(no author): ' || r.BookDets1 AS BookDets1,"
        "  r.BookDets2, r.BookDets3, r.BookPrice, r.Expr1"
        "  FROM qryReport01 r LEFT JOIN tblBookAuthor ON tblBookAuthor.BookID = r.Expr1"
        "  LEFT JOIN tblAuthor ON tblAuthor.AuthorID = tblBookAuthor.AuthorID"
        "  WHERE tblAuthor.AuthorID IS NULL"
        "  ORDER BY r.BookDets1, r.Expr1)");
    s << QStringLiteral("DROP VIEW qryTopicDescForRep3");
    s << QStringLiteral(
        "CREATE VIEW qryTopicDescForRep3 AS SELECT tblTopic.TopicDescription, tblBookTopic.BookID"
        " FROM tblTopic CROSS JOIN tblBookTopic ON tblBookTopic.TopicID = tblTopic.TopicID"
        " JOIN tblBook ON tblBook.BookID = tblBookTopic.BookID"
        " ORDER BY tblTopic.TopicDescription, tblBook.BookDescription, tblBook.BookID");
    return s;
}

// Who has which book, and the books the collector is looking for. A loan keeps its book's
// title when the book is deleted, and its borrower's name when the borrower is, so that the
// history still says what was lent to whom; a book is on one loan at a time (the open loans'
// index). Days are ISO
// dates ("2026-03-03"), the due and return days never before the day lent. The wish list is
// not part of the collection: no book figure reads it.
QStringList loansAndWishes()
{
    QStringList s;
    s << QStringLiteral("CREATE TABLE IF NOT EXISTS tblBorrower ("
                        " BorrowerID INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " BorrowerName TEXT NOT NULL COLLATE NOCASE CHECK (trim(BorrowerName) <> ''),"
                        " BorrowerContact TEXT COLLATE NOCASE) STRICT");
    const auto isoDay = [](const QString& field) {
        // A modifier makes SQLite carry a day past the month's end over ("2026-02-30" is
        // 2 March), so that only a real day reads back as written.
        return QStringLiteral("(%1 IS NULL OR date(%1, '+0 days') IS %1)").arg(field);
    };
    s << QStringLiteral(
             "CREATE TABLE IF NOT EXISTS tblLoan ("
             " LoanID INTEGER PRIMARY KEY AUTOINCREMENT,"
             " LoanBookID INTEGER REFERENCES tblBook (BookID) ON DELETE SET NULL,"
             " LoanBookTitle TEXT COLLATE NOCASE,"
             " LoanBorrowerID INTEGER REFERENCES tblBorrower (BorrowerID) ON DELETE SET NULL,"
             " LoanBorrowerName TEXT COLLATE NOCASE,"
             " LoanLent TEXT NOT NULL CHECK %1,"
             " LoanDue TEXT CHECK (%2 AND (LoanDue IS NULL OR LoanDue >= LoanLent)),"
             " LoanReturned TEXT CHECK (%3 AND (LoanReturned IS NULL OR LoanReturned >= LoanLent)),"
             " LoanNotes TEXT COLLATE NOCASE,"
             " CHECK (LoanBookID IS NOT NULL OR LoanBookTitle IS NOT NULL),"
             " CHECK (LoanBorrowerID IS NOT NULL OR LoanBorrowerName IS NOT NULL)) STRICT")
             .arg(isoDay(QStringLiteral("LoanLent")), isoDay(QStringLiteral("LoanDue")),
                  isoDay(QStringLiteral("LoanReturned")));
    s << QStringLiteral(
        "CREATE UNIQUE INDEX IF NOT EXISTS idxLoanOpen ON tblLoan (LoanBookID) WHERE LoanReturned IS NULL");
    s << QStringLiteral("CREATE INDEX IF NOT EXISTS idxLoanBook ON tblLoan (LoanBookID)");
    s << QStringLiteral("CREATE INDEX IF NOT EXISTS idxLoanBorrower ON tblLoan (LoanBorrowerID)");
    // Before the book goes (and its loans' link with it), its title is written into them.
    s << QStringLiteral(
        "CREATE TRIGGER IF NOT EXISTS trgBook_KeepLoanTitle BEFORE DELETE ON tblBook FOR EACH ROW "
        "BEGIN UPDATE tblLoan SET LoanBookTitle = OLD.BookDescription "
        "WHERE LoanBookID = OLD.BookID; END");
    // A borrower who has books is kept; one whose books are all back goes, their name kept
    // in the history.
    s << QStringLiteral(
        "CREATE TRIGGER IF NOT EXISTS trgBorrower_KeepWhileLent BEFORE DELETE ON tblBorrower FOR EACH ROW "
        "WHEN EXISTS (SELECT 1 FROM tblLoan WHERE LoanBorrowerID = OLD.BorrowerID "
        "AND LoanReturned IS NULL) "
        "BEGIN SELECT RAISE(ABORT, 'The borrower still has books on loan.'); END");
    s << QStringLiteral(
        "CREATE TRIGGER IF NOT EXISTS trgBorrower_KeepLoanName BEFORE DELETE ON tblBorrower FOR EACH ROW "
        "BEGIN UPDATE tblLoan SET LoanBorrowerName = OLD.BorrowerName "
        "WHERE LoanBorrowerID = OLD.BorrowerID; END");
    s << QStringLiteral("CREATE TABLE IF NOT EXISTS tblWish ("
                        " WishID INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " WishTitle TEXT NOT NULL COLLATE NOCASE CHECK (trim(WishTitle) <> ''),"
                        " WishAuthors TEXT COLLATE NOCASE,"
                        " WishAuthorID INTEGER REFERENCES tblAuthor (AuthorID) ON DELETE SET NULL,"
                        " WishPublisher TEXT COLLATE NOCASE,"
                        " WishEdition TEXT COLLATE NOCASE,"
                        " WishMaxPrice REAL CHECK (WishMaxPrice IS NULL OR WishMaxPrice >= 0),"
                        " WishPriority INTEGER NOT NULL DEFAULT 2 CHECK (WishPriority BETWEEN 1 AND 3),"
                        " WishNotes TEXT COLLATE NOCASE) STRICT");
    s << QStringLiteral("CREATE INDEX IF NOT EXISTS idxWishAuthor ON tblWish (WishAuthorID)");
    return s;
}

// The books' pictures: the small columns first, then the thumbnail, then the original, so a
// read of a thumbnail never walks the original's pages. A file that has the table already (its
// version number written back by another program) keeps it.
QStringList bookPictures()
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS tblBookPicture ("
                       " PictureID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " BookID INTEGER NOT NULL REFERENCES tblBook (BookID) ON DELETE CASCADE,"
                       " PictureOrder INTEGER NOT NULL,"
                       " PictureKind TEXT NOT NULL DEFAULT 'other' COLLATE NOCASE CHECK (PictureKind IN"
                       "  ('front cover', 'back', 'spine', 'title page', 'inscription', 'fault', 'other')),"
                       " PictureCaption TEXT COLLATE NOCASE,"
                       " PictureFormat TEXT NOT NULL CHECK (PictureFormat IN ('jpeg', 'png', 'webp')),"
                       " PictureWidth INTEGER NOT NULL DEFAULT 0,"
                       " PictureHeight INTEGER NOT NULL DEFAULT 0,"
                       " PictureThumbnail BLOB NOT NULL,"
                       " PictureOriginal BLOB NOT NULL) STRICT"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idxBookPictureBook ON tblBookPicture (BookID, PictureOrder)")};
}

} // namespace

const std::vector<Migration>& migrations()
{
    static const std::vector<Migration> steps{
        {1, QStringLiteral("numbers the catalogue"), {}},
        {2, QStringLiteral("listings in index order"), listingsInIndexOrder(), true},
        {3, QStringLiteral("loans and the wish list"), loansAndWishes()},
        // ISBN, series and number, edition, location, signed and acquired from; the ISBN is
        // looked up by the search.
        {collectorFieldsVersion,
         QStringLiteral("the fields collectors catalogue by"),
         {QStringLiteral("CREATE INDEX IF NOT EXISTS idxBookIsbn ON tblBook (BookISBN)")},
         false,
         bookColumnsOf(collectorFieldsVersion)},
        // Each book's pictures, in order, with their thumbnails.
        {picturesVersion, QStringLiteral("book pictures"), bookPictures()},
        // The book fields of the collector's own; their values are columns of tblBook.
        {ownFieldsVersion,
         QStringLiteral("book fields of one's own"),
         {QStringLiteral("CREATE TABLE IF NOT EXISTS tblBookField ("
                         " FieldID INTEGER PRIMARY KEY AUTOINCREMENT,"
                         " FieldColumn TEXT NOT NULL UNIQUE,"
                         " FieldCaption TEXT NOT NULL COLLATE NOCASE,"
                         " FieldKind TEXT NOT NULL,"
                         " FieldChoices TEXT,"
                         " FieldPosition INTEGER NOT NULL DEFAULT 0) STRICT")}},
        // The quick filter's word index: a catalogue that cannot be written searches a
        // temporary one instead.
        {wordIndexVersion, QStringLiteral("word index of the books"),
         BookSearchIndex::createStatements()
             << QStringLiteral("PRAGMA application_id = %1").arg(applicationId),
         true},
        // The pairs of books Find Duplicates was told are two books. Nothing a reader relies
        // on: a catalogue without the table has dismissed no pair, so one that cannot be
        // written opens without it.
        {dismissedDuplicatesVersion,
         QStringLiteral("pairs of books that are not duplicates"),
         {QStringLiteral("CREATE TABLE IF NOT EXISTS tblDismissedDuplicate ("
                         " BookID INTEGER NOT NULL REFERENCES tblBook (BookID) ON DELETE CASCADE,"
                         " OtherBookID INTEGER NOT NULL REFERENCES tblBook (BookID) ON DELETE CASCADE,"
                         " PRIMARY KEY (BookID, OtherBookID),"
                         " CHECK (BookID < OtherBookID)) STRICT"),
          QStringLiteral("CREATE INDEX IF NOT EXISTS idxDismissedDuplicateOther"
                         " ON tblDismissedDuplicate (OtherBookID)")},
         true},
        // Every change of the catalogue, for the history window and Undo; the triggers that
        // record them follow the tables (HistoryTables::follow, at each open). A catalogue
        // without the tables has no history, so one that cannot be written opens without them.
        {historyVersion, QStringLiteral("history of the changes"), HistoryTables::createStatements(), true},
        // A revaluation's history: each book's price before it, not a copy of each book.
        {historyPricesVersion, QStringLiteral("prices before the revaluations"),
         HistoryTables::priceStatements(), true},
    };
    return steps;
}

int versionOf(const Connection& connection)
{
    QSqlQuery query = connection.select(QStringLiteral("PRAGMA user_version"));
    return query.next() ? query.value(0).toInt() : 0;
}

void upgrade(Connection& connection)
{
    const int found = versionOf(connection);
    if (found > currentVersion) {
        throw DbError(
            DbError::NewerVersion,
            QStringLiteral("'%1' was made by a newer version of Tomekeep (catalogue version %2; "
                           "this program reads versions up to %3). Open it with that newer version.")
                .arg(connection.databasePath())
                .arg(found)
                .arg(currentVersion));
    }
    if (found == currentVersion)
        return;
    std::vector<const Migration*> pending;
    bool changesShape = false;
    for (const Migration& step : migrations()) {
        if (step.version > found) {
            pending.push_back(&step);
            changesShape = changesShape || (!step.statements.isEmpty() && !step.speedOnly) ||
                           !step.bookColumns.isEmpty();
        }
    }
    // Numbering, or a faster plan for the same rows, changes nothing a reader relies on: a
    // file that cannot be written (read-only media, a shared folder) still opens as it is.
    if (!changesShape && !QFileInfo(connection.databasePath()).isWritable())
        return;
    const auto takeSteps = [&] {
        connection.inTransaction([&] {
            // Another program may have upgraded the file since it was read.
            if (versionOf(connection) != found)
                return;
            for (const Migration* step : pending) {
                const QStringList present = bookColumnNames(connection);
                for (const QString& column : step->bookColumns) {
                    if (!present.contains(column.section(u' ', 0, 0).toLower()))
                        connection.execute(addBookColumn(column));
                }
                for (const QString& statement : step->statements)
                    connection.execute(statement);
                connection.execute(versionStatement(step->version));
            }
        });
    };
    if (changesShape) {
        takeSteps();
        return;
    }
    try {
        takeSteps();
    } catch (const DbError&) {
        // Not written after all (its folder read-only, another program writing): it opens as
        // it was, its rows the same.
    }
}

void createCatalogue(const QString& path, const QString& catalogueName)
{
    if (QFileInfo::exists(path))
        throw DbError(DbError::Operation, QStringLiteral("'%1' exists already.").arg(path));
    {
        // A plain SQLite connection: the catalogue connection refuses files without the tables.
        const QString name = QStringLiteral("tomekeep-create");
        {
            QSqlDatabase db = Connection::addSqliteDatabase(name);
            db.setDatabaseName(path);
            if (!db.open())
                throw DbError(DbError::Operation, db.lastError().text());
            QSqlQuery query(db);
            db.transaction();
            for (const QString& statement : createStatements()) {
                if (!query.exec(statement)) {
                    const QString text = query.lastError().text() + QStringLiteral(" in: ") + statement;
                    db.rollback();
                    db.close();
                    throw DbError(DbError::Operation, text);
                }
            }
            query.prepare(QStringLiteral("INSERT INTO tblCatalogueControl (CatalogueName) VALUES (?)"));
            query.addBindValue(catalogueName);
            query.exec();
            query.exec(QStringLiteral("INSERT INTO tblPublisher (PublisherName) VALUES ('UnKnown')"));
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

} // namespace Schema
