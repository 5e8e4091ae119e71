#include "CatalogueCsv.h"

#include "history/History.h"
#include "history/HistoryTables.h"

#include "Csv.h"
#include "FileWriter.h"
#include "PictureFiles.h"
#include "store/BookFields.h"
#include "store/BookSearchIndex.h"
#include "store/Connection.h"
#include "store/DbError.h"
#include "store/OwnFields.h"
#include "store/RowReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>
#include <stdexcept>
#include <vector>

namespace CatalogueCsv {
namespace {

// SQLite's own table of AUTOINCREMENT counters. Carrying it over keeps used keys from being given
// again: if 50 was the highest key and that row is gone, the next one is still 51.
const QString sequenceTable = QStringLiteral("sqlite_sequence");

// The type decides how valueOf reads a field; any type other than INTEGER or REAL is treated as
// text.
struct Column
{
    QString name;
    QString type; // INTEGER, REAL or TEXT
};

QList<Column> columnsOf(const Connection& catalogue, const QString& table)
{
    QList<Column> columns;
    // SQLite declares this table's columns without types, so they are given here; otherwise seq
    // would be read back as text.
    if (table == sequenceTable)
        return {{QStringLiteral("name"), QStringLiteral("TEXT")},
                {QStringLiteral("seq"), QStringLiteral("INTEGER")}};
    QSqlQuery info = catalogue.select(QStringLiteral("select name, type from pragma_table_info(?)"), {table});
    while (info.next())
        columns.append({info.value(0).toString(), info.value(1).toString().toUpper()});
    return columns;
}

QString textOf(const QVariant& value)
{
    // The shortest form that reads back as the same double, so 0.1 is written as 0.1 and no
    // precision is lost on the way.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    const QString text = value.toString();
    // Empty text stays text: only a null is written as nothing.
    return text.isNull() ? QStringLiteral("") : text;
}

// Writes the table's header and rows into the file, a row at a time; false when a write fails.
bool writeTable(const Connection& catalogue, const QString& table, FileWriter& file)
{
    const QList<Column> columns = columnsOf(catalogue, table);
    QStringList names;
    for (const Column& column : columns)
        names << column.name;
    if (!file.write(Csv::record(names)))
        return false;
    // Table names come from the fixed list above, never from outside.
    const QString order = table == sequenceTable ? QStringLiteral("name") : QStringLiteral("rowid");
    // Read straight from SQLite's handle: a step that fails throws, so a damaged file never
    // passes for a shorter table.
    RowReader rows(catalogue,
                   QStringLiteral("select %1 from %2 order by %3").arg(names.join(u','), table, order));
    QStringList fields(columns.size());
    while (rows.next()) {
        for (int i = 0; i < columns.size(); ++i)
            fields[i] = rows.isNull(i) ? QString() : textOf(rows.value(i));
        if (!file.write(Csv::record(fields)))
            return false;
    }
    return true;
}

bool mayBeAbsent(const QString& table, const QString& column)
{
    if (table != u"tblBook")
        return false;
    const BookFields::Field* field = BookFields::find(BookFields::builtIn(), column);
    return field && field->olderFilesMayLack;
}

// Carries a message for the user out of the nested import helpers to importFrom, through the
// transaction's lambda. The reason is kept as a QString so that it needs no conversion back from
// what().
struct ImportFailure : std::runtime_error
{
    explicit ImportFailure(const QString& reason) : std::runtime_error(reason.toStdString()), reason(reason)
    {}
    QString reason;
};

QVariant valueOf(const Csv::Field& field, const Column& column, const QString& where)
{
    // An unquoted empty field is a null in a column of any type. A quoted empty one goes on: it is
    // stored as empty text in a text column but refused in a numeric one.
    if (!field.quoted && field.text.isEmpty())
        return QVariant();
    bool ok = true;
    QVariant value;
    // The whole text must be an integer within 64 bits: 12 passes, while 12.5 and
    // 9223372036854775808 are refused.
    if (column.type == u"INTEGER")
        value = field.text.toLongLong(&ok);
    else if (column.type == u"REAL")
        value = field.text.toDouble(&ok);
    else // quoted empty text is text, not a missing value
        value = field.text.isNull() ? QStringLiteral("") : field.text;
    if (!ok)
        throw ImportFailure(
            QStringLiteral("%1: %2 is not a number: '%3'.").arg(where, column.name, field.text));
    return value;
}

// The book columns of the fields of one's own the folder describes, before its books come.
// Their names are checked to be such columns: they become part of a statement.
void addOwnColumns(Connection& catalogue)
{
    static const QRegularExpression ownColumn(QStringLiteral("^BookOwn[0-9]{1,9}$"));
    for (const OwnFields::Definition& own : OwnFields::read(catalogue)) {
        if (!ownColumn.match(own.column).hasMatch())
            throw ImportFailure(QStringLiteral("%1: '%2' is not a column of a book field of one's own.")
                                    .arg(fileNameOf(QStringLiteral("tblBookField")), own.column));
        HistoryTables::reshape(catalogue, [&] {
            catalogue.execute(QStringLiteral("ALTER TABLE tblBook ADD COLUMN ") +
                              OwnFields::columnDefinition(own));
        });
    }
}

// Tables that came after the first exports: a folder written before them lacks their files,
// and reads as a catalogue without their rows.
bool mayBeMissing(const QString& table)
{
    static const QStringList later{"tblBorrower", "tblLoan", "tblWish", "tblBookField",
                                   "tblDismissedDuplicate"};
    return later.contains(table);
}

void importTable(Connection& catalogue, const QString& folder, const QString& table)
{
    const QString path = QDir(folder).filePath(fileNameOf(table));
    if (mayBeMissing(table) && !QFileInfo::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportFailure(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    const Csv::Table read = Csv::parse(Csv::decode(file.readAll()));
    if (!read.error.isEmpty())
        throw ImportFailure(fileNameOf(table) + QStringLiteral(": ") + read.error);
    if (read.records.isEmpty())
        throw ImportFailure(fileNameOf(table) + QStringLiteral(" has no header row."));

    // The header names the table's columns, in any order and letter case.
    const QList<Column> columns = columnsOf(catalogue, table);
    const QStringList header = read.records.first().texts();
    QList<int> columnOfField;
    QStringList names;
    for (const QString& name : header) {
        int found = -1;
        for (int i = 0; i < columns.size(); ++i) {
            if (columns[i].name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                found = i;
        }
        if (found < 0 || columnOfField.contains(found))
            throw ImportFailure(QStringLiteral("%1: '%2' is not a column of %3, or is named twice.")
                                    .arg(fileNameOf(table), name, table));
        columnOfField << found;
        names << columns[found].name;
    }
    // A folder written before a column came (a book field added since) lacks it: the rows
    // come in with it empty. Every other column must be there.
    for (int i = 0; i < columns.size(); ++i) {
        if (!columnOfField.contains(i) && !mayBeAbsent(table, columns[i].name))
            throw ImportFailure(
                QStringLiteral("%1 does not hold every column of %2.").arg(fileNameOf(table), table));
    }

    // Inserting rows with their keys has moved the counters already; the file's replace them.
    if (table == sequenceTable)
        catalogue.execute(QStringLiteral("delete from sqlite_sequence"));
    QSqlQuery insert(catalogue.database());
    const QString placeholders = QStringList(names.size(), QStringLiteral("?")).join(u',');
    const QString statement =
        table == sequenceTable
            ? QStringLiteral("insert into sqlite_sequence (%1) values (%2)")
                  .arg(names.join(u','), placeholders)
            : QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(u','), placeholders);
    if (!insert.prepare(statement))
        throw ImportFailure(Connection::errorFrom(insert.lastError(), statement).description);
    for (qsizetype r = 1; r < read.records.size(); ++r) {
        const Csv::Record& record = read.records[r];
        const QString where = QStringLiteral("%1, line %2").arg(fileNameOf(table)).arg(record.line);
        if (record.fields.size() != columnOfField.size())
            throw ImportFailure(QStringLiteral("%1: %2 fields where the header names %3.")
                                    .arg(where)
                                    .arg(record.fields.size())
                                    .arg(columnOfField.size()));
        for (int f = 0; f < columnOfField.size(); ++f)
            insert.bindValue(f, valueOf(record.fields[f], columns[columnOfField[f]], where));
        if (!insert.exec())
            throw ImportFailure(where + QStringLiteral(": ") +
                                Connection::errorFrom(insert.lastError(), statement).description);
    }
}

} // namespace

const QStringList& tables()
{
    static const QStringList names{
        "tblPublisher",  "tblAuthor",    "tblTopic",        "tblBookField",          "tblBook",
        "tblBookAuthor", "tblBookTopic", "tblCriteriaHits", "tblCatalogueControl",   "tblLabelTable",
        "tblBorrower",   "tblLoan",      "tblWish",         "tblDismissedDuplicate", "sqlite_sequence"};
    return names;
}

QString fileNameOf(const QString& table)
{
    return table + QStringLiteral(".csv");
}

// Looks only for the book table's file; another file that is missing shows up when importTable
// tries to open it.
bool isExportFolder(const QString& folder)
{
    return QFileInfo(QDir(folder).filePath(fileNameOf(QStringLiteral("tblBook")))).isFile();
}

bool exportTo(const Connection& catalogue, const QString& folder, QString* error)
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    const auto failed = [error](const FileWriter& file) {
        if (error)
            *error =
                QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file.target()), file.errorString());
        return false;
    };
    // Every file is written whole before any takes its place: a write that fails leaves an
    // earlier export in the folder as it was, not half replaced.
    std::vector<std::unique_ptr<FileWriter>> files;
    for (const QString& table : tables()) {
        // A catalogue opened read-only before a later table came has none: its file is left
        // out, as a folder written before that table lacks it.
        if (mayBeMissing(table) && columnsOf(catalogue, table).isEmpty())
            continue;
        auto file = std::make_unique<FileWriter>(QDir(folder).filePath(fileNameOf(table)));
        if (!file->open() || !file->write(Csv::byteOrderMark) || !writeTable(catalogue, table, *file))
            return failed(*file);
        files.push_back(std::move(file));
    }
    // The pictures' files are written here; their table joins the others.
    const std::optional<QString> pictures = PictureFiles::exportTo(catalogue, folder, error);
    if (!pictures)
        return false;
    auto pictureTable = std::make_unique<FileWriter>(QDir(folder).filePath(fileNameOf(PictureFiles::table)));
    if (!pictureTable->open() || !pictureTable->write(Csv::byteOrderMark) || !pictureTable->write(*pictures))
        return failed(*pictureTable);
    files.push_back(std::move(pictureTable));
    for (const auto& file : files) {
        if (!file->sync())
            return failed(*file);
    }
    for (const auto& file : files) {
        if (!file->commit())
            return failed(*file);
    }
    return true;
}

bool importFrom(Connection& catalogue, const QString& folder, QString* error)
{
    try {
        QSqlQuery held =
            catalogue.select(QStringLiteral("select (select count(*) from tblBook) + (select count(*) from "
                                            "tblAuthor) + (select count(*) from tblTopic)"));
        if (held.next() && held.value(0).toLongLong() > 0)
            throw ImportFailure(QStringLiteral("The catalogue already holds books, authors or topics: a "
                                               "whole catalogue is read only into an "
                                               "empty catalogue."));
        held.finish();
        catalogue.inTransaction([&] {
            // The word index is built once for every book read, not row by row.
            const QStringList searchTriggers = BookSearchIndex::setAside(catalogue);
            // The empty catalogue's own fields give way to the folder's.
            History::name(
                catalogue, History::Kind::Import, QStringLiteral("Read the Catalogue from a Folder"),
                QStringLiteral("Read the whole catalogue from %1").arg(QDir::toNativeSeparators(folder)));
            for (const OwnFields::Definition& own : OwnFields::read(catalogue)) {
                HistoryTables::reshape(catalogue, [&] {
                    catalogue.execute(QStringLiteral("ALTER TABLE tblBook DROP COLUMN ") + own.column);
                });
            }
            // Children first, so that no row is left referring to a deleted one.
            for (auto table = tables().crbegin(); table != tables().crend(); ++table)
                catalogue.execute(QStringLiteral("delete from %1").arg(*table));
            for (const QString& table : tables()) {
                importTable(catalogue, folder, table);
                if (table == u"tblBookField")
                    addOwnColumns(catalogue);
            }
            PictureFiles::importFrom(catalogue, folder);
            BookSearchIndex::restore(catalogue, searchTriggers);
        });
    } catch (const ImportFailure& failure) {
        if (error)
            *error = failure.reason;
        return false;
    } catch (const PictureFiles::ImportRefused& failure) {
        if (error)
            *error = failure.reason;
        return false;
    } catch (const DbError& failure) {
        if (error)
            *error = failure.description;
        return false;
    }
    return true;
}

} // namespace CatalogueCsv
