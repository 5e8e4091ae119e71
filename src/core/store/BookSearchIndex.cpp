/*
 * Composes the SQL of a full-text index over the books and runs it on a Connection. A stored query
 * gives one row of words per book, fillFrom copies such rows into the FTS5 table, and the triggers
 * reuse both to index a book again when its words change. Bulk writers call setAside first and
 * hand its result to restore or restoreFor afterwards. prepareForSearch settles which index a
 * search reads, and matchExpression turns typed text into that index's query language.
 */
#include "BookSearchIndex.h"

#include "Connection.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace BookSearchIndex {
namespace {

// Serves as the FTS5 column declaration, the INSERT target list and the SELECT list, so each name
// must also be an alias in textQuery.
const QString columns = QStringLiteral("Title, Authors, Publisher, Topics, Notes, Isbn, Series, Location");

// Words are split at anything but letters and digits, accents folded; no positions are kept
// (the filter asks for words, never phrases); prefixes of one to three letters are indexed
// too, for the first keystrokes.
QString tableDefinition(const QString& name)
{
    // With detail = none FTS5 refuses phrase queries, so matchExpression must give single words.
    // The name may carry a schema, as in temp.tblBookSearch.
    return QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, tokenize = 'unicode61 remove_diacritics 2',"
                          " detail = none, prefix = '1 2 3')")
        .arg(name, columns);
}

// The words of each book, one row per book.
QString textQuery()
{
    // Subqueries instead of joins keep it at one row per book: two authors and three topics would
    // join to six rows, and a book with no author would drop out. The ifnull calls matter because
    // joining text to a null gives null, which would lose the surname as well.
    return QStringLiteral(
        "SELECT b.BookID, b.BookDescription AS Title,"
        " (SELECT group_concat(ifnull(a.AuthorFirstName, '') || ' ' || a.AuthorSurname, ' ')"
        "  FROM tblBookAuthor ba JOIN tblAuthor a ON a.AuthorID = ba.AuthorID WHERE ba.BookID = b.BookID)"
        "  AS Authors,"
        " (SELECT p.PublisherName || ' ' || ifnull(p.PublisherPlace, '') FROM tblPublisher p"
        "  WHERE p.PublisherID = b.BookPublisherId) AS Publisher,"
        " (SELECT group_concat(t.TopicDescription, ' ')"
        "  FROM tblBookTopic bt JOIN tblTopic t ON t.TopicID = bt.TopicID WHERE bt.BookID = b.BookID)"
        "  AS Topics,"
        " b.BookNotes AS Notes, b.BookISBN AS Isbn, b.BookSeries AS Series, b.BookLocation AS Location"
        " FROM tblBook b");
}

// An empty `where` copies every book. BookID becomes the rowid, which is how the other statements
// find a book's row again.
QString fillFrom(const QString& table, const QString& source, const QString& where)
{
    return QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT BookID, %2 FROM %3%4")
        .arg(table, columns, source, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
}

// The statements that index again the books `books` selects (a list of BookIDs, or one).
QString reindex(const QString& books)
{
    // The old row has to go first, as a second row with the same rowid would be refused. A BookID
    // that is no longer in tblBook is thereby just removed, since the view gives nothing to
    // insert.
    return QStringLiteral("DELETE FROM tblBookSearch WHERE rowid IN (%1); ").arg(books) +
           fillFrom(QStringLiteral("tblBookSearch"), QStringLiteral("qryBookSearchText"),
                    QStringLiteral("BookID IN (%1)").arg(books)) +
           u';';
}

QString trigger(const QString& name, const QString& event, const QString& when, const QString& body)
{
    // setAside and isTrigger recognise the triggers by this prefix, and createStatements reads the
    // name as the third word, so the opening words must keep their form. Each statement in `body`
    // needs its own semicolon before END.
    return QStringLiteral("CREATE TRIGGER trgBookSearch_%1 AFTER %2 FOR EACH ROW%3 BEGIN %4 END")
        .arg(name, event, when.isEmpty() ? QString() : QStringLiteral(" WHEN ") + when, body);
}

QString changed(const QStringList& fields)
{
    // IS NOT treats null as a value. With <> a note going from null to text would compare as null,
    // and the trigger would not fire.
    QStringList tests;
    for (const QString& field : fields)
        tests << QStringLiteral("old.%1 IS NOT new.%1").arg(field);
    return tests.join(QStringLiteral(" OR "));
}

QStringList triggers()
{
    QStringList s;
    s << trigger(QStringLiteral("BookInsert"), QStringLiteral("INSERT ON tblBook"), {},
                 fillFrom(QStringLiteral("tblBookSearch"), QStringLiteral("qryBookSearchText"),
                          QStringLiteral("BookID = new.BookID")) +
                     u';');
    // Prices and counts are not words: a revaluation of every price leaves the index alone.
    const QStringList bookWords{"BookID",   "BookDescription", "BookNotes",   "BookPublisherId",
                                "BookISBN", "BookSeries",      "BookLocation"};
    // UPDATE OF fires when a column is merely named in SET, so the WHEN test drops writes that
    // change nothing. A BookID changed from 5 to 9 needs row 5 deleted as well as row 9 made.
    s << trigger(QStringLiteral("BookUpdate"),
                 QStringLiteral("UPDATE OF %1 ON tblBook").arg(bookWords.join(QStringLiteral(", "))),
                 changed(bookWords),
                 QStringLiteral("DELETE FROM tblBookSearch WHERE rowid = old.BookID; ") +
                     reindex(QStringLiteral("new.BookID")));
    s << trigger(QStringLiteral("BookDelete"), QStringLiteral("DELETE ON tblBook"), {},
                 QStringLiteral("DELETE FROM tblBookSearch WHERE rowid = old.BookID;"));
    for (const QString& link : {QStringLiteral("Author"), QStringLiteral("Topic")}) {
        const QString table = QStringLiteral("tblBook") + link;
        s << trigger(link + QStringLiteral("LinkInsert"), QStringLiteral("INSERT ON ") + table, {},
                     reindex(QStringLiteral("new.BookID")));
        s << trigger(link + QStringLiteral("LinkDelete"), QStringLiteral("DELETE ON ") + table, {},
                     reindex(QStringLiteral("old.BookID")));
        // A link moved from book 5 to book 9 takes words from one and gives them to the other, so
        // both are indexed again.
        s << trigger(link + QStringLiteral("LinkUpdate"), QStringLiteral("UPDATE ON ") + table, {},
                     reindex(QStringLiteral("old.BookID")) + u' ' + reindex(QStringLiteral("new.BookID")));
    }
    const QStringList authorWords{"AuthorFirstName", "AuthorSurname"};
    // One renamed author touches every book linked to them, hence a SELECT in place of a single
    // BookID.
    s << trigger(QStringLiteral("AuthorUpdate"),
                 QStringLiteral("UPDATE OF %1 ON tblAuthor").arg(authorWords.join(QStringLiteral(", "))),
                 changed(authorWords),
                 reindex(QStringLiteral("SELECT BookID FROM tblBookAuthor WHERE AuthorID = new.AuthorID")));
    s << trigger(QStringLiteral("TopicUpdate"), QStringLiteral("UPDATE OF TopicDescription ON tblTopic"),
                 changed({QStringLiteral("TopicDescription")}),
                 reindex(QStringLiteral("SELECT BookID FROM tblBookTopic WHERE TopicID = new.TopicID")));
    const QStringList publisherWords{"PublisherName", "PublisherPlace"};
    s << trigger(
        QStringLiteral("PublisherUpdate"),
        QStringLiteral("UPDATE OF %1 ON tblPublisher").arg(publisherWords.join(QStringLiteral(", "))),
        changed(publisherWords),
        reindex(QStringLiteral("SELECT BookID FROM tblBook WHERE BookPublisherId = new.PublisherID")));
    return s;
}

bool hasTable(const Connection& connection, const QString& schema)
{
    QSqlQuery found = connection.select(
        QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND name = ?").arg(schema),
        {QLatin1String(tableName)});
    return found.next();
}

} // namespace

QStringList createStatements()
{
    // For "CREATE TRIGGER trgBookSearch_BookInsert AFTER ..." the section call yields
    // trgBookSearch_BookInsert, so the drops follow whatever triggers() lists.
    QStringList s;
    // Made afresh where a file holds some of it already (its version number set back).
    for (const QString& statement : triggers())
        s << QStringLiteral("DROP TRIGGER IF EXISTS ") + statement.section(u' ', 2, 2);
    s << QStringLiteral("DROP VIEW IF EXISTS qryBookSearchText");
    s << QStringLiteral("DROP TABLE IF EXISTS tblBookSearch");
    s << tableDefinition(QStringLiteral("tblBookSearch"));
    s << QStringLiteral("CREATE VIEW qryBookSearchText AS ") + textQuery();
    s << triggers();
    // Comes last because it reads the view and writes the table made above.
    s << fillFrom(QStringLiteral("tblBookSearch"), QStringLiteral("qryBookSearchText"), {});
    return s;
}

bool isPresent(const Connection& connection)
{
    return hasTable(connection, QStringLiteral("main"));
}

// Needs the index to be present. Equal counts alone would pass books 1, 2, 3 against rows 1, 2, 4;
// the second test catches book 3. Only row ids are compared, not the words.
bool isComplete(const Connection& connection)
{
    // The index's own table of rows: FTS5 keeps one row there per indexed book.
    QSqlQuery counts = connection.select(QStringLiteral(
        "SELECT (SELECT count(*) FROM tblBook) = (SELECT count(*) FROM tblBookSearch_content)"
        " AND NOT EXISTS (SELECT 1 FROM tblBook b LEFT JOIN tblBookSearch_content c ON c.id = b.BookID"
        "  WHERE c.id IS NULL)"));
    return counts.next() && counts.value(0).toBool();
}

void rebuild(Connection& connection)
{
    connection.inTransaction([&] {
        connection.execute(QStringLiteral("DELETE FROM tblBookSearch"));
        connection.execute(
            fillFrom(QStringLiteral("tblBookSearch"), QStringLiteral("qryBookSearchText"), {}));
    });
}

void buildTemporary(Connection& connection)
{
    if (hasTable(connection, QStringLiteral("temp")))
        return;
    connection.execute(tableDefinition(QStringLiteral("temp.tblBookSearch")));
    // The SELECT stands in brackets in place of the view, which such a catalogue lacks.
    connection.execute(
        fillFrom(QStringLiteral("temp.tblBookSearch"), QStringLiteral("(") + textQuery() + u')', {}));
}

void prepareForSearch(Connection& connection)
{
    if (!isPresent(connection)) {
        buildTemporary(connection);
        return;
    }
    // An incomplete index in a file that cannot be written is searched as it stands.
    if (!isComplete(connection) && QFileInfo(connection.databasePath()).isWritable())
        rebuild(connection);
}

QStringList setAside(Connection& connection)
{
    QStringList names;
    QStringList statements;
    {
        // The underscore is a LIKE wildcard, so it is escaped to match literally. The inner block
        // ends the query before the drops, which SQLite refuses while a read is still open.
        QSqlQuery found =
            connection.select(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger'"
                                             " AND name LIKE 'trgBookSearch!_%' ESCAPE '!' ORDER BY name"));
        while (found.next()) {
            names << found.value(0).toString();
            statements << found.value(1).toString();
        }
        // Checked before the first drop, so a list cut short by an error costs no trigger.
        connection.throwIfCutShort(found);
    }
    for (const QString& name : std::as_const(names))
        connection.execute(QStringLiteral("DROP TRIGGER \"%1\"").arg(name));
    return statements;
}

void restore(Connection& connection, const QStringList& triggers)
{
    // An empty list means setAside found no triggers, so the index table may not exist either.
    if (triggers.isEmpty())
        return;
    for (const QString& statement : triggers)
        connection.execute(statement);
    connection.execute(QStringLiteral("DELETE FROM tblBookSearch"));
    connection.execute(fillFrom(QStringLiteral("tblBookSearch"), QStringLiteral("qryBookSearchText"), {}));
}

void restoreFor(Connection& connection, const QStringList& triggers, const QString& books,
                const QVariantList& values)
{
    if (triggers.isEmpty())
        return;
    for (const QString& statement : triggers)
        connection.execute(statement);
    // `books` occurs once in each of the two statements, so `values` is bound in full to both.
    connection.execute(QStringLiteral("DELETE FROM tblBookSearch WHERE rowid IN (%1)").arg(books), values);
    connection.execute(fillFrom(QStringLiteral("tblBookSearch"), QStringLiteral("qryBookSearchText"),
                                QStringLiteral("BookID IN (%1)").arg(books)),
                       values);
}

bool isTrigger(const QString& statement)
{
    return statement.startsWith(QLatin1String("CREATE TRIGGER trgBookSearch_"));
}

QString matchExpression(const QString& typed, const WordForms& formsOf)
{
    QStringList terms;
    bool alternatives = false;
    QString word;
    // Quotes make a typed OR or NOT a plain word instead of an operator; the star asks for a
    // prefix.
    const auto prefixTerm = [](const QString& form) { return u'"' + form + QStringLiteral("\"*"); };
    const auto endWord = [&] {
        if (word.isEmpty())
            return;
        // The forms replace the typed word, so it is searched for only if formsOf returns it too;
        // an empty list falls back to it.
        const QStringList forms = formsOf ? formsOf(word) : QStringList{};
        if (forms.size() > 1) {
            QStringList either;
            for (const QString& form : forms)
                either << prefixTerm(form);
            terms << u'(' + either.join(QStringLiteral(" OR ")) + u')';
            alternatives = true;
        } else {
            terms << prefixTerm(forms.isEmpty() ? word : forms.constFirst());
        }
        word.clear();
    };
    // Typing "homer 0-14" gives "homer"* "014"*, while "well-known" splits into two words. A
    // hyphen at the very end has no digit after it and ends the word.
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed.at(i);
        // An ISBN typed with its hyphens is one word, as the catalogue keeps its digits.
        const bool hyphenInNumber = c == u'-' && i > 0 && typed.at(i - 1).isDigit() && i + 1 < typed.size() &&
                                    typed.at(i + 1).isDigit();
        if (hyphenInNumber)
            continue;
        if (c.isLetterOrNumber() || c.isMark())
            word += c;
        else
            endWord();
    }
    // The last word has no separator after it to close it.
    endWord();
    // The index's query language joins words by a blank, but a group in brackets only by AND.
    return terms.join(alternatives ? QStringLiteral(" AND ") : QStringLiteral(" "));
}

} // namespace BookSearchIndex
