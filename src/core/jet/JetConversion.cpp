/*
 * Turns a Jet database into a new SQLite catalogue and reports what had to be mended or left out
 * on the way. convert() checks the paths, opens the source and has writeCatalogue() build the
 * result under a temporary name beside the target. There a Converter matches the source's columns
 * against the new schema, copies the rows table by table and compares the counts. Only after the
 * commit, the checks and a sync does the file get its final name; when source and target are the
 * same file, the original is first kept under a second name. Problems travel up as Failure, and
 * convert() deletes the temporary file before passing them on. Named steps in between let tests
 * stop the process there.
 */
#include "JetConversion.h"

#include "SqliteFile.h"

#include "FileSystem.h"

#include "store/BookFields.h"
#include "store/BookSearchIndex.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/Schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace JetConversion {
namespace {

// Compared without regard to case when publishers are copied, so a source that already has such a
// publisher keeps using its own row.
const QString unknownPublisher = QStringLiteral("UnKnown");
const QString noNameGiven = QStringLiteral("No name given");

// What stands in for a mandatory text that the source leaves empty.
QString placeholderFor(const QString& column)
{
    // The keys must be in lower case, because the lookup lowers the column's name first. A column
    // not listed here gets the general text of the last line.
    static const QHash<QString, QString> placeholders{{"bookdescription", "(no title)"},
                                                      {"authorsurname", "(no surname)"},
                                                      {"publishername", "(no name)"},
                                                      {"topicdescription", "(no description)"},
                                                      {"cataloguename", noNameGiven}};
    return placeholders.value(column.toLower(), QStringLiteral("(none given)"));
}

// _Exit runs no destructors and no cleanup, so the files stay as a kill at that moment would leave
// them. With the variable unset the comparison fails and nothing happens.
void abortIfAsked(const char* step)
{
    // The test hook: a kill between two steps of the conversion.
    if (qgetenv("TOMEKEEP_JET_ABORT_AT") == step)
        std::_Exit(86);
}

// Called from Converter::next() while rows are being read. A raised signal is no C++ exception, so
// convert()'s cleanup does not run either.
void crashIfAsked()
{
    // The test hook: a crash in the Jet library while it reads.
    if (qEnvironmentVariableIsSet("TOMEKEEP_JET_CRASH_READING"))
        std::raise(SIGSEGV);
}

// ---- the new catalogue's file ------------------------------------------------------------

void syncFile(const QString& path)
{
    // The database is written with synchronous = OFF, so this fsync is what puts its contents on
    // the disk before the file gets its final name.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        // The reason is taken before close(), which may change errno itself.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        throw Failure(Failure::Failed, QStringLiteral("cannot make %1 durable: %2").arg(path, reason));
    }
    ::close(fd);
}

// Syncing a file does not make its name durable; the folder entry made by a rename or a link needs
// a sync of the folder. Failure is ignored here, unlike in syncFile().
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd); // some file systems cannot sync a folder; the renames are done anyway
        ::close(fd);
    }
}

// Device and inode together identify a file, so two spellings of a path, a symbolic link or a
// second hard link all count as the same file. If either path cannot be examined the answer is
// false.
bool sameFile(const QString& a, const QString& b)
{
    struct stat first
    {
    }, second{};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// The file is hashed as a stream, so its size does not matter for memory. Used to compare a copy
// with its original and to recognise an original that was kept earlier.
QByteArray checksumOf(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result();
}

// Copies `from` byte for byte to `to` (which must not exist), durably, through a temporary name.
void copyDurably(const QString& from, const QString& to)
{
    // The final name appears only once the copy is complete, synced and compared, so an
    // interrupted copy leaves just the .copying file. That leftover is removed first, because
    // QFile::copy does not overwrite an existing file.
    const QString partial = to + QStringLiteral(".copying");
    QFile::remove(partial);
    if (!QFile::copy(from, partial))
        throw Failure(Failure::Failed, QStringLiteral("cannot copy the original to %1").arg(to));
    syncFile(partial);
    QString error;
    // The move comes last in the condition, so a copy that differs never gets the final name. An
    // empty error text in the message below means that the checksums differed or the move gave no
    // reason.
    if (checksumOf(partial) != checksumOf(from) || !FileSystem::moveWithoutReplacing(partial, to, &error)) {
        QFile::remove(partial);
        throw Failure(Failure::Failed,
                      QStringLiteral("cannot keep the original as %1%2")
                          .arg(to, error.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error)));
    }
}

// Keeps the original under `kept`: a second name for the same file where the file system
// allows it, a checked copy otherwise (FAT, exFAT and network shares refuse second names).
void keepOriginal(const QString& source, const QString& kept)
{
    if (QFileInfo::exists(kept))
        return; // the same file already (keptOriginalPathFor chose it)
    // A second name costs no copying and survives the later rename over the source's name: the
    // rename takes away one name, while the contents stay reachable through the other.
    if (!FileSystem::linkFile(source, kept, nullptr))
        copyDurably(source, kept);
    // The kept name has to be on the disk before convert() replaces the original's own name.
    syncFolder(QFileInfo(kept).absolutePath());
}

// Moves the finished file to a target that does not exist, never replacing one that appeared.
void moveIntoPlace(const QString& finished, const QString& target)
{
    QString error;
    // convert() has already checked that the target is absent, but the conversion in between can
    // take a while, so the move itself must refuse to replace a file.
    if (FileSystem::moveWithoutReplacing(finished, target, &error))
        return;
    // Looks again after the failed move to tell a target that has appeared meanwhile, which is a
    // refusal, from another failure of the move.
    if (QFileInfo::exists(target))
        throw Failure(Failure::Refused, QStringLiteral("%1 exists already").arg(target));
    throw Failure(Failure::Failed,
                  QStringLiteral("cannot move the converted catalogue to %1 (%2)").arg(target, error));
}

// ---- the source's tables -----------------------------------------------------------------

struct TargetColumn
{
    QString name;
    QString type; // INTEGER, TEXT, REAL
    bool notNull = false;
    bool key = false;
    // Set by Converter::openSources(); -1 means not matched yet, and rowOf() must not be used with
    // such a column.
    int source = -1; // the column of the source table
};

QList<TargetColumn> targetColumns(SqliteFile& db, const QString& table)
{
    QList<TargetColumn> columns;
    SqliteFile::Statement info = db.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    // In table_info, field 1 is the name, 2 the declared type, 3 the not-null flag and 5 the
    // position in the primary key, counted from 1, with 0 for a column outside it.
    while (info.next())
        columns << TargetColumn{info.value(1).toString(), info.value(2).toString().toUpper(),
                                info.value(3).toBool(), info.value(5).toInt() > 0};
    return columns;
}

// Decides by the kind of the whole column, before a row is read. Dates and binary columns fit no
// target type, and currency fits only REAL, so money is not accepted for a whole-number column.
bool kindFits(Jet::ColumnKind kind, const QString& type)
{
    using K = Jet::ColumnKind;
    if (type == u"TEXT")
        return kind == K::Text || kind == K::Memo;
    if (type == u"REAL")
        return kind == K::Currency || kind == K::Real || kind == K::Integer;
    // Integers; the flags may also be kept as Jet's yes/no kind.
    return kind == K::Integer || kind == K::Boolean;
}

// Words for the message about a column of the wrong kind.
QString kindName(Jet::ColumnKind kind)
{
    switch (kind) {
    case Jet::ColumnKind::Boolean:
        return QStringLiteral("yes/no");
    case Jet::ColumnKind::Integer:
        return QStringLiteral("number");
    case Jet::ColumnKind::Currency:
        return QStringLiteral("currency");
    case Jet::ColumnKind::Real:
        return QStringLiteral("decimal number");
    case Jet::ColumnKind::DateTime:
        return QStringLiteral("date");
    case Jet::ColumnKind::Text:
        return QStringLiteral("text");
    case Jet::ColumnKind::Memo:
        return QStringLiteral("memo");
    // Leaves the switch for the return below it.
    case Jet::ColumnKind::Other:
        break;
    }
    return QStringLiteral("binary");
}

// A source value as the store keeps it: money exactly from its decimal, flags as 0 or 1.
QVariant storeValue(const QVariant& value, const TargetColumn& column)
{
    // Gives back a plain null without the source's type, whatever kind the column has.
    if (value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<Jet::Currency>()) {
        const Jet::Currency amount = value.value<Jet::Currency>();
        return column.type == u"REAL" ? QVariant(amount.toDouble()) : QVariant(amount.tenThousandths / 10000);
    }
    if (value.metaType() == QMetaType::fromType<bool>())
        return value.toBool() ? 1 : 0;
    return value;
}

// Copies the source's tables into the new database, inside the transaction writeCatalogue() has
// opened. The calls must come in the order openSources(), copyAll(), check(): the first fills
// m_sources, the second reads from it and fills the counts, the third compares those counts with
// the tables. It keeps references only, so the reader, database, summary and progress callback
// must outlive it.
class Converter
{
public:
    Converter(Jet::Reader& reader, SqliteFile& db, Summary& summary, const Progress& progress)
        : m_reader(reader), m_db(db), m_summary(summary), m_progress(progress)
    {}

    // Opens every table and checks its columns before anything is written.
    void openSources()
    {
        const QStringList required{"tblPublisher", "tblAuthor",     "tblTopic",
                                   "tblBook",      "tblBookAuthor", "tblBookTopic"};
        // Names are compared without regard to case throughout, so a table spelled tblbook is
        // still found.
        const QStringList present = m_reader.tableNames();
        QStringList missing;
        for (const QString& name : required) {
            if (!present.contains(name, Qt::CaseInsensitive))
                missing << name;
        }
        // A file with none of the tables is some other database; one with a few of them is a
        // catalogue that lost the others (a damaged name in its list of tables).
        if (!missing.isEmpty())
            throw Failure(missing.size() == required.size() ? Failure::NotCatalogue : Failure::Unreadable,
                          QStringLiteral("it is %1: it has no table%2 %3")
                              .arg(missing.size() == required.size() ? QStringLiteral("not a catalogue")
                                                                     : QStringLiteral("a damaged catalogue"),
                                   missing.size() > 1 ? QStringLiteral("s") : QString(),
                                   missing.join(QStringLiteral(", "))));
        // Column problems are collected over all the tables and thrown together at the end, so one
        // attempt shows the whole damage.
        QStringList problems;
        // The control table is not required: when it is absent the loop skips it and copyControl()
        // adds a row. When it is there, its columns are checked like the others.
        for (QString name : required + QStringList{QStringLiteral("tblCatalogueControl")}) {
            if (!present.contains(name, Qt::CaseInsensitive))
                continue;
            Source source{name, openTable(name), targetColumns(m_db, name)};
            // Must come before the matching below, which would report the columns a Jet file may
            // lack as damage.
            leaveOutLaterColumns(source);
            for (TargetColumn& column : source.columns) {
                column.source = source.cursor->indexOf(column.name);
                if (column.source < 0) {
                    problems << QStringLiteral("%1 has no column %2").arg(name, column.name);
                    continue;
                }
                const Jet::ColumnKind kind = source.cursor->columns()[column.source].kind;
                if (!kindFits(kind, column.type))
                    problems << QStringLiteral("column %2 of %1 holds %3 values")
                                    .arg(name, column.name, kindName(kind));
            }
            // The opposite direction: a column the catalogue does not know is no reason to fail.
            // It is noted in the summary, and its values are not copied.
            for (const Jet::Column& column : source.cursor->columns()) {
                const bool known =
                    std::any_of(source.columns.begin(), source.columns.end(), [&](const TargetColumn& c) {
                        return c.name.compare(column.name, Qt::CaseInsensitive) == 0;
                    });
                if (!known)
                    m_summary.notes << QStringLiteral(
                                           "Column %1 of %2 is not part of a catalogue and was left out.")
                                           .arg(column.name, name);
            }
            // The expected number of rows for the progress display, taken from what the tables
            // record about themselves.
            m_total += source.cursor->recordedRowCount();
            m_sources.insert(name.toLower(), std::move(source));
        }
        if (!problems.isEmpty())
            throw Failure(
                Failure::Unreadable,
                QStringLiteral("it is a damaged catalogue: %1").arg(problems.join(QStringLiteral("; "))));
    }

    void copyAll()
    {
        // The order matters. Books are checked against the publishers already copied, and links
        // against the books, authors and topics, so each table must come after those it points to.
        m_summary.publishers = copyKeyed(QStringLiteral("tblPublisher"), m_publishers);
        m_summary.authors = copyKeyed(QStringLiteral("tblAuthor"), m_authors);
        m_summary.topics = copyKeyed(QStringLiteral("tblTopic"), m_topics);
        m_summary.books = copyKeyed(QStringLiteral("tblBook"), m_books);
        // Set again because copying the books may have added the publisher "UnKnown". With 5
        // publishers copied and that one added the count is 6, which is what check() will find in
        // the table.
        m_summary.publishers = m_publishers.size();
        m_summary.authorLinks =
            copyLinks(QStringLiteral("tblBookAuthor"), m_authors, QStringLiteral("author"));
        m_summary.topicLinks = copyLinks(QStringLiteral("tblBookTopic"), m_topics, QStringLiteral("topic"));
        copyControl();
    }

    // The new catalogue against the source: rows brought across, every relationship kept.
    void check()
    {
        const QList<std::pair<QString, qint64>> counts{{"tblBook", m_summary.books},
                                                       {"tblAuthor", m_summary.authors},
                                                       {"tblPublisher", m_summary.publishers},
                                                       {"tblTopic", m_summary.topics},
                                                       {"tblBookAuthor", m_summary.authorLinks},
                                                       {"tblBookTopic", m_summary.topicLinks},
                                                       {"tblCatalogueControl", 1}};
        // The expected numbers come from the key and pair sets filled during the copy, so a row
        // lost or written twice on its way into the table shows up here. The control table must
        // hold exactly one row.
        for (const auto& [table, expected] : counts) {
            const QVariant count = m_db.scalar(QStringLiteral("select count(*) from %1").arg(table));
            if (count.toLongLong() != expected)
                throw Failure(Failure::Failed, QStringLiteral("%1 holds %2 rows where %3 came across")
                                                   .arg(table, count.toString())
                                                   .arg(expected));
        }
        SqliteFile::Statement broken = m_db.prepare(QStringLiteral("PRAGMA foreign_key_check"));
        if (broken.next())
            throw Failure(Failure::Failed,
                          QStringLiteral("a relationship of the new catalogue does not hold (%1)")
                              .arg(broken.value(0).toString()));
    }

private:
    struct Source
    {
        QString name;
        // Shared rather than unique so that a Source can be copied into the hash.
        std::shared_ptr<Jet::TableCursor> cursor;
        QList<TargetColumn> columns;
        // Counted by next(), so while a row is being handled this is its number, starting at 1. It
        // is also compared with the recorded count at the end of the table.
        qint64 read = 0; // rows read so far
    };

    std::shared_ptr<Jet::TableCursor> openTable(const QString& name)
    {
        // Translates the Jet library's error, so that callers of the conversion meet only Failure.
        try {
            return std::shared_ptr<Jet::TableCursor>(m_reader.openTable(name));
        } catch (const Jet::Error& error) {
            throw Failure(Failure::Unreadable, error.message);
        }
    }

    // Only for tables that openSources() has stored: operator[] would quietly add an empty Source,
    // without a cursor, for another name. That is why copyControl() asks contains() first.
    Source& source(const QString& name) { return m_sources[name.toLower()]; }

    // The book columns a later catalogue version added are not in a Jet file: they are left
    // out of the copy and come in empty.
    static void leaveOutLaterColumns(Source& source)
    {
        if (source.name.compare(u"tblBook", Qt::CaseInsensitive) != 0)
            return;
        // All three conditions are needed: a known book field, one that older files may lack, and
        // one this file does lack. If the file has the column it stays in the list and is checked
        // and copied like the rest.
        source.columns.removeIf([&source](const TargetColumn& column) {
            const BookFields::Field* field = BookFields::find(BookFields::builtIn(), column.name);
            return field && field->olderFilesMayLack && source.cursor->indexOf(column.name) < 0;
        });
    }

    // The result is a position in Source::columns, and so in the values rowOf() returns, not the
    // column's number in the Jet table. It is -1 when there is no such column.
    static int columnIndex(const Source& from, QStringView name)
    {
        for (int i = 0; i < from.columns.size(); ++i) {
            if (from.columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    // Reads the next row; a page that cannot be read fails the conversion.
    bool next(Source& from)
    {
        bool more = false;
        try {
            more = from.cursor->next();
        } catch (const Jet::Error& error) {
            throw Failure(Failure::Unreadable, error.message);
        }
        // m_done still counts the rows before this one, so the hook acts on the 101st row, in the
        // middle of a copy.
        if (more && m_done == 100)
            crashIfAsked();
        // Progress is reported at every 512th row, counted over all tables, and a callback
        // returning false cancels. The total is raised to the rows done if the tables record too
        // few: with 500 recorded, row 512 is reported as 512 of 512.
        if (more && (++m_done % 512) == 0 && m_progress && !m_progress(m_done, std::max(m_total, m_done)))
            throw Failure(Failure::Cancelled, QStringLiteral("the conversion was cancelled"));
        if (!more) {
            const qint64 recorded = from.cursor->recordedRowCount();
            // A table that ends early has lost rows, and the conversion must not pass over that in
            // silence. More rows than recorded are accepted. The check needs the end of the table,
            // so callers have to read until next() returns false.
            if (from.read < recorded)
                throw Failure(Failure::Unreadable,
                              QStringLiteral("table %1 records %2 rows but only %3 can be read")
                                  .arg(from.name)
                                  .arg(recorded)
                                  .arg(from.read));
        } else {
            ++from.read;
        }
        return more;
    }

    // Names the columns in the order of the list, with one question mark for each: two columns
    // give "values (?,?)". rowOf() goes through the same list, so value and placeholder stay
    // matched.
    SqliteFile::Statement prepareInsert(const QString& table, const QList<TargetColumn>& columns)
    {
        QStringList names;
        for (const TargetColumn& column : columns)
            names << column.name;
        return m_db.prepare(
            QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(table, names.join(u','), QStringList(names.size(), QStringLiteral("?")).join(u',')));
    }

    static void run(SqliteFile::Statement& insert, const QVariantList& values)
    {
        try {
            insert.run(values);
        } catch (const SqliteFile::Failure& failure) {
            throw Failure(Failure::Failed,
                          QStringLiteral("cannot write the new catalogue: %1").arg(failure.message));
        }
    }

    // The values come in the order of from.columns, converted for the store. Every column must
    // have been matched by openSources().
    QVariantList rowOf(const Source& from)
    {
        QVariantList values;
        for (const TargetColumn& column : from.columns)
            values << storeValue(from.cursor->value(column.source), column);
        return values;
    }

    // The four tables keyed by a counter: the same keys; a row without a key or with a key
    // already taken cannot come across.
    qint64 copyKeyed(const QString& table, QSet<qint64>& keys)
    {
        Source& from = source(table);
        SqliteFile::Statement insert = prepareInsert(from.name, from.columns);
        // The position of the primary key among the values; the schema must give the table one,
        // since the result is used without a check.
        const int keyColumn = int(std::find_if(from.columns.begin(), from.columns.end(),
                                               [](const TargetColumn& c) { return c.key; }) -
                                  from.columns.begin());
        const QString keyName = from.columns[keyColumn].name;
        const bool books = table.compare(u"tblBook", Qt::CaseInsensitive) == 0;
        const int publisherName = table.compare(u"tblPublisher", Qt::CaseInsensitive) == 0
                                      ? columnIndex(from, u"PublisherName")
                                      : -1;
        const int bookPublisher = books ? columnIndex(from, u"BookPublisherId") : -1;
        // Rows without a key are counted apart, so that the end of the method can tell a few bad
        // rows from a column that is lost altogether.
        qint64 keyless = 0;
        while (next(from)) {
            QVariantList values = rowOf(from);
            const QVariant key = values[keyColumn];
            if (key.isNull()) {
                ++keyless;
                m_summary.leftOut << RowNote{table, QStringLiteral("row %1").arg(from.read),
                                             QStringLiteral("it has no %1").arg(keyName)};
                continue;
            }
            // The row's name for the summary, made only when a row needs mentioning.
            const auto row = [&keyName, &key] {
                return QStringLiteral("%1 %2").arg(keyName, key.toString());
            };
            // The first row with a key wins. A later one is left out rather than renumbered, since
            // links refer to rows by this key.
            if (keys.contains(key.toLongLong())) {
                m_summary.leftOut << RowNote{table, row(),
                                             QStringLiteral("another row has the same %1").arg(keyName)};
                continue;
            }
            for (int i = 0; i < values.size(); ++i) {
                const TargetColumn& column = from.columns[i];
                // Only mandatory texts are filled in, and an empty string counts as missing just
                // as null does. An author with an empty AuthorSurname is stored as "(no surname)"
                // and listed among the mended rows.
                if (column.notNull && column.type == u"TEXT" && values[i].toString().isEmpty()) {
                    values[i] = placeholderFor(column.name);
                    m_summary.mended << RowNote{table, row(),
                                                QStringLiteral("it has no %1; it is now \"%2\"")
                                                    .arg(column.name, values[i].toString())};
                }
            }
            // Done before the book is written, so the publisher it ends up with is already in the
            // table. For the other tables books is false and bookPublisher is not used.
            if (books && (values[bookPublisher].isNull() ||
                          !m_publishers.contains(values[bookPublisher].toLongLong())))
                mendPublisher(row(), values[bookPublisher]);
            // Remembers the first publisher of that name, so that mendPublisher() uses it instead
            // of adding another. A negative m_unknownPublisher means none is known yet.
            if (publisherName >= 0 && m_unknownPublisher < 0 &&
                values[publisherName].toString().compare(unknownPublisher, Qt::CaseInsensitive) == 0)
                m_unknownPublisher = key.toLongLong();
            run(insert, values);
            // Only keys that were written get into the set. A book or link pointing to a row that
            // was left out is therefore treated like one pointing to a row that never existed.
            keys.insert(key.toLongLong());
        }
        refuseIfEveryRowLacks(from, keyName, keyless);
        return keys.size();
    }

    // A table whose every row lacks a key was not kept that way: its column is damaged, and
    // converting it would lose the whole table.
    static void refuseIfEveryRowLacks(const Source& from, const QString& column, qint64 rowsWithout)
    {
        // An empty table passes. With 40 rows read, 40 without the key fail the conversion, while
        // 39 are merely listed as left out.
        if (from.read > 0 && rowsWithout == from.read)
            throw Failure(Failure::Unreadable,
                          QStringLiteral("table %1 is damaged: none of its %2 rows has its %3")
                              .arg(from.name)
                              .arg(from.read)
                              .arg(column));
    }

    // A book whose publisher is missing gets the publisher "UnKnown", created if absent.
    void mendPublisher(const QString& row, QVariant& value)
    {
        // Kept for the message below, because value refers into the caller's row and is
        // overwritten.
        const QVariant publisher = value;
        if (m_unknownPublisher < 0) {
            // All the source's publishers are in by now, so one above the highest key is free:
            // with keys 3 and 8 the new one is 9, and with no publishers it is 1. Later books find
            // m_unknownPublisher set and skip this block.
            m_unknownPublisher =
                m_publishers.isEmpty() ? 1 : *std::max_element(m_publishers.begin(), m_publishers.end()) + 1;
            SqliteFile::Statement insert = m_db.prepare(
                QStringLiteral("insert into tblPublisher (PublisherID, PublisherName) values (?, ?)"));
            run(insert, {m_unknownPublisher, unknownPublisher});
            // Makes the added row count in copyAll()'s final number of publishers.
            m_publishers.insert(m_unknownPublisher);
            m_summary.mended << RowNote{
                QStringLiteral("tblPublisher"), QStringLiteral("PublisherID %1").arg(m_unknownPublisher),
                QStringLiteral("the publisher \"UnKnown\" was added for books without a publisher")};
        }
        value = m_unknownPublisher;
        m_summary.mended << RowNote{
            QStringLiteral("tblBook"), row,
            publisher.isNull()
                ? QStringLiteral("it has no publisher; it now has the publisher \"UnKnown\"")
                : QStringLiteral("its publisher %1 does not exist; it now has the publisher \"UnKnown\"")
                      .arg(publisher.toString())};
    }

    // The links: a link to a book, author or topic that is not there, or a second copy of a
    // pair, cannot come across.
    qint64 copyLinks(const QString& table, const QSet<qint64>& others, const QString& other)
    {
        Source& from = source(table);
        SqliteFile::Statement insert = prepareInsert(from.name, from.columns);
        const int bookColumn = columnIndex(from, u"BookID");
        // A link table must have exactly two columns: if the book is at 0 the other is at 1, and
        // the other way round.
        const int otherColumn = 1 - bookColumn;
        QSet<std::pair<qint64, qint64>> pairs;
        qint64 withoutBook = 0, withoutOther = 0;
        while (next(from)) {
            const QVariantList values = rowOf(from);
            const QVariant book = values[bookColumn];
            const QVariant linked = values[otherColumn];
            // Both counts are taken before a reason is chosen. A row lacking both keys is reported
            // for its book only, but it counts as missing in each column, which the damage checks
            // at the end need.
            withoutBook += book.isNull() ? 1 : 0;
            withoutOther += linked.isNull() ? 1 : 0;
            QString reason;
            // The first reason found is the one reported: the book, then the other side, then a
            // repeated pair. The sets hold copied rows only, so a link to a book that was left out
            // goes too.
            if (book.isNull() || !m_books.contains(book.toLongLong()))
                reason = book.isNull() ? QStringLiteral("it names no book")
                                       : QStringLiteral("book %1 does not exist").arg(book.toString());
            else if (linked.isNull() || !others.contains(linked.toLongLong()))
                reason = linked.isNull()
                             ? QStringLiteral("it names no %1").arg(other)
                             : QStringLiteral("%1 %2 does not exist").arg(other, linked.toString());
            else if (pairs.contains({book.toLongLong(), linked.toLongLong()}))
                reason = QStringLiteral("the same link comes twice");
            if (!reason.isEmpty()) {
                const QString row = QStringLiteral("%1 %2, %3 %4")
                                        .arg(from.columns[bookColumn].name,
                                             book.isNull() ? QStringLiteral("(none)") : book.toString(),
                                             from.columns[otherColumn].name,
                                             linked.isNull() ? QStringLiteral("(none)") : linked.toString());
                m_summary.leftOut << RowNote{table, row, reason};
                continue;
            }
            pairs.insert({book.toLongLong(), linked.toLongLong()});
            run(insert, values);
        }
        refuseIfEveryRowLacks(from, from.columns[bookColumn].name, withoutBook);
        refuseIfEveryRowLacks(from, from.columns[otherColumn].name, withoutOther);
        // One pair was stored for each row written, so this is the number of links check() must
        // find.
        return pairs.size();
    }

    // Exactly one control row: the first comes across; none gets "No name given".
    void copyControl()
    {
        const QString table = QStringLiteral("tblCatalogueControl");
        // Stands in when the file has no control table: the columns come from the schema and the
        // values start as nulls. Where the table exists, both are replaced by the source's.
        QList<TargetColumn> columns = targetColumns(m_db, table);
        QVariantList values(columns.size());
        bool found = false;
        if (m_sources.contains(table.toLower())) {
            Source& from = source(table);
            columns = from.columns;
            int row = 0;
            // Reads on after the first row, both to list the surplus rows and to reach the end of
            // the table, where next() compares the row count.
            while (next(from)) {
                ++row;
                if (found) {
                    m_summary.leftOut
                        << RowNote{table, QStringLiteral("row %1").arg(row),
                                   QStringLiteral("a catalogue has one control row; the first one is kept")};
                    continue;
                }
                values = rowOf(from);
                found = true;
            }
        }
        if (!found)
            m_summary.mended << RowNote{
                table, QStringLiteral("row 1"),
                QStringLiteral("the catalogue has no control row; one was added, named \"No name given\"")};
        // Relies on CatalogueName being the first column of the table. A name made of spaces only
        // counts as empty too.
        if (values[0].toString().trimmed().isEmpty()) {
            // With no control row at all, the note above has already told of the added name.
            if (found)
                m_summary.mended << RowNote{
                    table, QStringLiteral("row 1"),
                    QStringLiteral("it has no CatalogueName; it is now \"No name given\"")};
            values[0] = noNameGiven;
        }
        SqliteFile::Statement insert = prepareInsert(table, columns);
        run(insert, values);
        // The whole row, with the catalogue's name first; Summary::text() depends on that order.
        m_summary.owner = values;
    }

    Jet::Reader& m_reader;
    SqliteFile& m_db;
    Summary& m_summary;
    // May be an empty function; next() tests it before calling.
    const Progress& m_progress;
    QHash<QString, Source> m_sources;
    // The keys written so far, one set for each keyed table. They serve to find duplicates, to
    // check references and to count the rows.
    QSet<qint64> m_publishers, m_authors, m_topics, m_books;
    qint64 m_unknownPublisher = -1;
    qint64 m_done = 0;
    qint64 m_total = 0;
};

// True when the target is the source file itself, even under another spelling or through a link.
// convert() then replaces the original instead of refusing an existing target.
bool isInPlace(const QString& source, const QString& target)
{
    return QFileInfo::exists(target) && sameFile(source, target);
}

std::unique_ptr<Jet::Reader> openSource(const QString& source)
{
    try {
        return Jet::openReader(source);
    } catch (const Jet::Error& error) {
        // A file that is missing or not Jet is reported as no catalogue; the library's other
        // errors mean a Jet file that cannot be read.
        const Failure::Kind kind = error.kind == Jet::Error::NotJet || error.kind == Jet::Error::Missing
                                       ? Failure::NotCatalogue
                                       : Failure::Unreadable;
        throw Failure(kind, error.message);
    }
}

// Writes the whole new catalogue into `path` in one transaction and checks it there.
void writeCatalogue(Jet::Reader& reader, const QString& path, Summary& summary, const Progress& progress)
{
    try {
        SqliteFile db(path);
        // The file only becomes a catalogue once complete and synced; until then a crash
        // leaves a file under a temporary name, never opened as a catalogue.
        db.execute(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        // Both settings come before BEGIN, because SQLite does not change them inside a
        // transaction. Durability is left to syncFile() in convert().
        db.execute(QStringLiteral("PRAGMA synchronous = OFF"));
        db.execute(QStringLiteral("BEGIN"));
        // The store's own schema; its indexes are built once the rows are in, which is faster
        // than keeping them up to date row by row.
        QStringList indexes;
        // The word index's triggers come once the rows are in; the index itself is filled at
        // the first search (BookSearchIndex::prepareForSearch), not here.
        QStringList searchTriggers;
        for (const QString& statement : Schema::createStatements()) {
            // Only statements starting with exactly these words are put off; one that starts
            // CREATE UNIQUE INDEX is carried out at once with the tables.
            if (statement.startsWith(QLatin1String("CREATE INDEX"), Qt::CaseInsensitive))
                indexes << statement;
            else if (BookSearchIndex::isTrigger(statement))
                searchTriggers << statement;
            else
                db.execute(statement);
        }
        // The tables must exist by now, since the converter reads their columns from the database.
        Converter converter(reader, db, summary, progress);
        converter.openSources();
        abortIfAsked("opened");
        converter.copyAll();
        // The triggers are created after the last copied row, so the copy does not set them off.
        for (const QString& statement : indexes + searchTriggers)
            db.execute(statement);
        abortIfAsked("copied");
        converter.check();
        // The new catalogue's history begins with its making; its rows are the Jet file's, which
        // stays beside it, so the conversion keeps no rows to undo.
        db.execute(QStringLiteral("INSERT INTO tblHistoryAction (ActionKind, ActionName, ActionDescription,"
                                  " ActionOpen, ActionRecords) VALUES ('conversion', 'Convert From Jet',"
                                  " 'Made the catalogue from a Jet file', 0, 0)"));
        db.execute(QStringLiteral("COMMIT")); // closing the file without it rolls everything back
        abortIfAsked("committed");
        // Runs after the commit, on the finished contents. SQLite answers with the single text
        // "ok" when it finds nothing wrong.
        if (db.scalar(QStringLiteral("PRAGMA integrity_check")).toString() != u"ok")
            throw Failure(Failure::Failed, QStringLiteral("the new catalogue fails its integrity check"));
    } catch (const SqliteFile::Failure& failure) {
        throw Failure(Failure::Failed,
                      QStringLiteral("cannot write the new catalogue: %1").arg(failure.message));
    }
    // Opens as any catalogue is opened.
    Connection catalogue(CurrentCatalogue::connectionStringFor(path));
    // The block above has ended and closed its own connection, so this is a fresh opening of the
    // committed file.
    try {
        catalogue.open();
    } catch (const DbError& error) {
        throw Failure(Failure::Failed, error.description);
    }
    abortIfAsked("checked");
}

} // namespace

// The names must match the arguments of the abortIfAsked() calls, in the order they are reached.
// The step "kept" is reached only when converting in place.
const QStringList& steps()
{
    static const QStringList all{"opened", "copied", "committed", "checked", "synced", "kept", "renamed"};
    return all;
}

// Beside the target, so that the final move stays within one file system, where a rename can put
// the file in place in one step.
QString workingPathFor(const QString& target)
{
    return QFileInfo(target).absoluteFilePath() + QStringLiteral(".converting");
}

QString keptOriginalPathFor(const QString& source)
{
    const QFileInfo info(source);
    const QString folder = info.absolutePath();
    // For Shop.mdb the names tried are "Shop (Jet original).mdb", "Shop (Jet original 2).mdb" and
    // so on, until one is free or already holds this file. Sizes are compared first, so checksums
    // are computed only for files of equal length.
    for (int n = 1;; ++n) {
        const QString candidate = QDir(folder).filePath(
            QStringLiteral("%1 (Jet original%2).mdb")
                .arg(info.completeBaseName(), n == 1 ? QString() : QStringLiteral(" %1").arg(n)));
        // A name already holding this very file (a conversion stopped after keeping it) is reused.
        if (!QFileInfo::exists(candidate) || sameFile(candidate, source) ||
            (QFileInfo(candidate).size() == info.size() && checksumOf(candidate) == checksumOf(source)))
            return candidate;
    }
}

Summary convert(const QString& source, const QString& target, const Progress& progress)
{
    const QFileInfo sourceInfo(source);
    if (sourceInfo.isDir())
        throw Failure(Failure::NotCatalogue, QStringLiteral("%1 is a folder, not a Jet file").arg(source));
    if (!sourceInfo.isFile())
        throw Failure(Failure::NotCatalogue, QStringLiteral("%1 does not exist").arg(source));
    const bool inPlace = isInPlace(source, target);
    const QString targetPath = QFileInfo(target).absoluteFilePath();
    // An existing target is accepted only if it is the source itself; another file is never
    // overwritten.
    if (!inPlace && QFileInfo::exists(targetPath))
        throw Failure(Failure::Refused, QStringLiteral("%1 exists already").arg(targetPath));
    const QString folder = QFileInfo(targetPath).absolutePath();
    // The folder takes both the working file and the final name, so this is checked before the
    // long work starts.
    if (!QFileInfo(folder).isDir() || !QFileInfo(folder).isWritable())
        throw Failure(Failure::Refused, QStringLiteral("the folder %1 cannot be written").arg(folder));

    std::unique_ptr<Jet::Reader> reader = openSource(source);
    Summary summary;
    summary.source = sourceInfo.absoluteFilePath();
    summary.catalogue = targetPath;
    summary.version = reader->version();

    const QString working = workingPathFor(targetPath);
    QFile::remove(working); // what a stopped conversion left; never a catalogue
    try {
        writeCatalogue(*reader, working, summary, progress);
        syncFile(working);
        abortIfAsked("synced");
        // Lets go of the source before it is linked or copied and its name is taken over.
        reader.reset();
        if (inPlace) {
            summary.keptOriginal = keptOriginalPathFor(source);
            // The original must have its second name before the rename below, which replaces the
            // source's own. If the rename fails, the kept file remains and keptOriginalPathFor()
            // finds it again on the next attempt.
            keepOriginal(source, summary.keptOriginal);
            abortIfAsked("kept");
            // Unlike moveIntoPlace(), this is meant to replace the target. A rename does so in one
            // step, so the name refers either to the old file or to the complete new one.
            if (::rename(QFile::encodeName(working).constData(), QFile::encodeName(targetPath).constData()) !=
                0)
                throw Failure(Failure::Failed, QStringLiteral("cannot put the converted catalogue in place"));
        } else {
            moveIntoPlace(working, targetPath);
        }
        abortIfAsked("renamed");
        syncFolder(folder);
    } catch (...) {
        // Covers cancellation as well as errors. Once the file has been renamed the working name
        // is gone and this does nothing.
        QFile::remove(working);
        throw;
    }
    return summary;
}

QString Summary::text() const
{
    QStringList lines;
    // The three texts go into one arg() call, so a percent sign with a digit in a path is not
    // mistaken for a later placeholder.
    lines << QStringLiteral("Converted %1 (Jet %2) into %3.")
                 .arg(source, version == Jet::Version::Jet3 ? QStringLiteral("3") : QStringLiteral("4"),
                      catalogue);
    // Filled only for a conversion in place; otherwise the source simply stays where it was.
    if (!keptOriginal.isEmpty())
        lines << QStringLiteral("The original is kept unchanged as %1.").arg(keptOriginal);
    lines << QStringLiteral(
                 "Books: %1; authors: %2; publishers: %3; topics: %4; author links: %5; topic links: %6.")
                 .arg(books)
                 .arg(authors)
                 .arg(publishers)
                 .arg(topics)
                 .arg(authorLinks)
                 .arg(topicLinks);
    QStringList ownerParts;
    // Starts at 1, because item 0 is the catalogue's name, which is printed separately. Blank
    // entries are dropped, so no stray commas appear.
    for (int i = 1; i < owner.size(); ++i) {
        if (!owner[i].toString().trimmed().isEmpty())
            ownerParts << owner[i].toString().trimmed();
    }
    lines << QStringLiteral("Catalogue: %1%2")
                 .arg(owner.value(0).toString(),
                      ownerParts.isEmpty()
                          ? QString()
                          : QStringLiteral("; owner: ") + ownerParts.join(QStringLiteral(", ")));
    // Adds a heading with the number of entries and one indented line for each, or nothing at all
    // for an empty list.
    auto list = [&lines](const QString& heading, const QList<RowNote>& notes) {
        if (notes.isEmpty())
            return;
        lines << heading.arg(notes.size());
        for (const RowNote& note : notes)
            lines << QStringLiteral("  %1, %2: %3.").arg(note.table, note.row, note.reason);
    };
    list(QStringLiteral("Rows mended (%1):"), mended);
    list(QStringLiteral("Rows that could not come across (%1):"), leftOut);
    for (const QString& note : notes)
        lines << note;
    // Said only if nothing was mended, left out or noted; a column left out is enough to suppress
    // it.
    if (mended.isEmpty() && leftOut.isEmpty() && notes.isEmpty())
        lines << QStringLiteral("Every row came across unchanged.");
    return lines.join(u'\n');
}

} // namespace JetConversion
