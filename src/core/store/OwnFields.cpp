/*
 * Keeps the two halves of each own field in step: its row in tblBookField and its column in
 * tblBook. read() turns the rows into Definitions, and describe() turns a Definition into the
 * description from which columnDefinition() takes the column's SQL. add() and remove() change row
 * and column inside one transaction, with the change of columns run through
 * HistoryTables::reshape(). add() and rename() store the caption they are given, only trimmed;
 * captionProblem() is a separate call, to be made before them.
 */
#include "OwnFields.h"

#include "Connection.h"
#include "DbError.h"
#include "Schema.h"
#include "history/History.h"
#include "history/HistoryTables.h"

#include <QSqlQuery>

namespace OwnFields {
namespace {

using Kind = BookFields::Kind;

// Counted in UTF-16 units after trimming: 40 pass, 41 are refused.
constexpr int longestCaption = 40;

// One kind with its two names: the word kept in the catalogue and the word shown to the user.
struct KindNames
{
    Kind kind;
    const char* stored;
    const char* shown;
};

// The order here is the order kinds() offers. The stored words are in existing catalogues: change
// one, and kindFromStored() reads the old word as Text.
const KindNames kindNames[] = {
    {Kind::Text, "text", "Text"},     {Kind::WholeNumber, "whole number", "Whole number"},
    {Kind::Money, "money", "Money"},  {Kind::Year, "year", "Year"},
    {Kind::Flag, "yes/no", "Yes/No"}, {Kind::Choice, "choice list", "Choice list"},
    {Kind::Isbn, "isbn", "ISBN"},     {Kind::Date, "date", "Date"},
};

// Tells a catalogue without the table from one whose read failed for another reason; read() asks
// only after a failure.
bool hasTable(const Connection& catalogue)
{
    QSqlQuery found =
        catalogue.select(QStringLiteral("select count(*) from sqlite_master where name = 'tblBookField'"));
    return found.next() && found.value(0).toInt() > 0;
}

// One choice a line, as read() splits them. Blank choices are dropped and the order kept: " Red ",
// "", "Blue" becomes "Red", a line break, "Blue". Repeated choices stay repeated.
QString choicesText(const QStringList& choices)
{
    QStringList kept;
    for (const QString& choice : choices) {
        if (!choice.trimmed().isEmpty())
            kept << choice.trimmed();
    }
    return kept.join(u'\n');
}

} // namespace

const QList<Kind>& kinds()
{
    // Built from kindNames at the first call and kept, so the reference handed out stays valid.
    static const QList<Kind> all = [] {
        QList<Kind> list;
        for (const KindNames& names : kindNames)
            list << names.kind;
        return list;
    }();
    return all;
}

QString kindName(Kind kind)
{
    for (const KindNames& names : kindNames) {
        if (names.kind == kind)
            return QLatin1String(names.shown);
    }
    // A kind with no entry in kindNames is shown as Text, in keeping with the fallbacks of
    // storedKind() and kindFromStored().
    return QStringLiteral("Text");
}

QString storedKind(Kind kind)
{
    for (const KindNames& names : kindNames) {
        if (names.kind == kind)
            return QLatin1String(names.stored);
    }
    return QStringLiteral("text");
}

// Letter case is ignored, and an unknown word gives Text, so a row with a kind not listed here
// still yields a usable field.
Kind kindFromStored(const QString& stored)
{
    for (const KindNames& names : kindNames) {
        if (stored.compare(QLatin1String(names.stored), Qt::CaseInsensitive) == 0)
            return names.kind;
    }
    return Kind::Text;
}

QList<Definition> read(const Connection& catalogue)
{
    QList<Definition> fields;
    // One read, as every book screen's load makes it: a catalogue opened as it was (a read-only
    // one of an earlier version) may lack the table, and then has no fields of its own.
    QSqlQuery rows;
    try {
        rows = catalogue.select(QStringLiteral(
            "select FieldID, FieldColumn, FieldCaption, FieldKind, FieldChoices from tblBookField"
            " order by FieldPosition, FieldID"));
    } catch (const DbError&) {
        // With the table present the failure is a real one and goes on to the caller; only a
        // missing table means no fields.
        if (hasTable(catalogue))
            throw;
        return fields;
    }
    while (rows.next()) {
        fields.append({rows.value(0).toLongLong(), rows.value(1).toString(), rows.value(2).toString(),
                       kindFromStored(rows.value(3).toString()),
                       rows.value(4).toString().split(u'\n', Qt::SkipEmptyParts)});
    }
    // next() returns false at the end and at an error alike, so without this check a broken read
    // would pass for a shorter list of fields.
    catalogue.throwIfCutShort(rows);
    return fields;
}

// Fills in what the built-in fields state by hand, from the kind alone. The caption serves both as
// the label and as the CSV header, so renaming a field changes its header too.
BookFields::Field describe(const Definition& definition)
{
    BookFields::Field field;
    field.column = definition.column;
    field.kind = definition.kind;
    // Text and choices hold up to 255 characters, an ISBN 17; 0 is given to the kinds whose length
    // is not limited here.
    field.limit = definition.kind == Kind::Text || definition.kind == Kind::Choice ? 255 : 0;
    if (definition.kind == Kind::Isbn)
        field.limit = 17;
    field.since = Schema::ownFieldsVersion;
    field.csvHeader = definition.caption;
    field.caption = definition.caption;
    // The kind picks the way of searching: numbers, years, money and dates by range, a flag by yes
    // or no, and Text and Choice, through the default, by a part of their text.
    switch (definition.kind) {
    case Kind::Isbn:
        field.search = BookFields::Search::Isbn;
        break;
    case Kind::Flag:
        field.search = BookFields::Search::YesNo;
        break;
    case Kind::WholeNumber:
    case Kind::Year:
    case Kind::Money:
    case Kind::Date:
        field.search = BookFields::Search::Range;
        break;
    default:
        field.search = BookFields::Search::Contains;
        break;
    }
    field.olderFilesMayLack = true;
    field.choices = definition.choices;
    field.notNull = definition.kind == Kind::Flag;
    field.offersKnownValues = definition.kind == Kind::Text;
    return field;
}

QString columnDefinition(const Definition& definition)
{
    return BookFields::definition(describe(definition));
}

// The tests run from the cheap to the one that reads the catalogue, and the first that fails gives
// the message. All comparisons ignore case, so "authors" is refused as "Authors" is.
QString captionProblem(const Connection& catalogue, const QString& caption, qint64 except)
{
    const QString name = caption.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Please enter the field's name.");
    if (name.size() > longestCaption)
        return QStringLiteral("A field's name may be at most %1 characters long.").arg(longestCaption);
    // Both names of a built-in field are taken, since an own field's caption is used as its CSV
    // header as well.
    for (const BookFields::Field& field : BookFields::builtIn()) {
        if (field.caption.compare(name, Qt::CaseInsensitive) == 0 ||
            field.csvHeader.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("The book already has a field named %1.").arg(field.caption);
    }
    // The books CSV's columns that are no field of the book.
    for (const char* column : {"Authors", "Topics", "Publisher Place"}) {
        if (name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            return QStringLiteral("The book already has a field named %1.").arg(QLatin1String(column));
    }
    for (const Definition& other : read(catalogue)) {
        // Skipping `except` lets a field keep its caption or change only its case. The default 0
        // skips none, as add() numbers fields from 1.
        if (other.id != except && other.caption.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("The book already has a field named %1.").arg(other.caption);
    }
    return {};
}

Definition add(Connection& catalogue, const QString& caption, Kind kind, const QStringList& choices)
{
    Definition added;
    catalogue.inTransaction([&] {
        // The number comes from sqlite_sequence, which remembers the highest ever given, not from
        // the rows left. With fields 1 to 3 made and 3 removed, the next is 4, so BookOwn4. The
        // position is one past the largest in use. Both are 1 when there is nothing yet.
        QSqlQuery last = catalogue.select(QStringLiteral(
            "select ifnull(max(FieldPosition), 0) + 1, (select ifnull(max(seq), 0) + 1 from sqlite_sequence"
            " where name = 'tblBookField') from tblBookField"));
        last.next();
        const int position = last.value(0).toInt();
        const qint64 id = last.value(1).toLongLong();
        // Ends the read before the same tables are written and altered.
        last.finish();
        added = {id, QStringLiteral("BookOwn%1").arg(id), caption.trimmed(), kind, choices};
        catalogue.execute(
            QStringLiteral("insert into tblBookField (FieldID, FieldColumn, FieldCaption, "
                           "FieldKind, FieldChoices, FieldPosition) values (?, ?, ?, ?, ?, ?)"),
            {id, added.column, added.caption, storedKind(kind), choicesText(choices), position});
        // The column's name and type are the program's own, never the user's text.
        HistoryTables::reshape(catalogue, [&] {
            catalogue.execute(QStringLiteral("ALTER TABLE tblBook ADD COLUMN ") + columnDefinition(added));
        });
    });
    return added;
}

// Only the caption changes; the column is named by the number, so the books' values stay where
// they are.
void rename(Connection& catalogue, qint64 id, const QString& caption)
{
    catalogue.execute(QStringLiteral("update tblBookField set FieldCaption = ? where FieldID = ?"),
                      {caption.trimmed(), id});
}

// Replaces the list offered, not the books' values: a book keeps a choice that is no longer in it.
void setChoices(Connection& catalogue, qint64 id, const QStringList& choices)
{
    catalogue.execute(QStringLiteral("update tblBookField set FieldChoices = ? where FieldID = ?"),
                      {choicesText(choices), id});
}

void move(Connection& catalogue, qint64 id, int step)
{
    catalogue.inTransaction([&] {
        QList<Definition> fields = read(catalogue);
        qsizetype at = -1;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (fields[i].id == id)
                at = i;
        }
        // An unknown id leaves `at` at -1, and a step of +1 would then give 0, a valid place;
        // hence the test of `at` as well. A field already at the edge stays there.
        const qsizetype to = at + step;
        if (at < 0 || to < 0 || to >= fields.size())
            return;
        fields.swapItemsAt(at, to);
        // Every position is written anew from 1, which also closes gaps left by removed fields:
        // moving the last of positions 1, 2, 5 up swaps it with the second and stores 1, 2, 3.
        for (qsizetype i = 0; i < fields.size(); ++i)
            catalogue.execute(QStringLiteral("update tblBookField set FieldPosition = ? where FieldID = ?"),
                              {int(i + 1), fields[i].id});
    });
}

int booksWithValue(const Connection& catalogue, const Definition& definition)
{
    const QString column = definition.column;
    // A number of 0 counts as no value, like null, and so does empty text; dates are tested as
    // text. The column name goes into the SQL directly, as a name cannot be bound.
    const QString held = definition.kind == Kind::Flag ? QStringLiteral("%1 <> 0").arg(column)
                         : definition.kind == Kind::WholeNumber || definition.kind == Kind::Year ||
                                 definition.kind == Kind::Money
                             ? QStringLiteral("ifnull(%1, 0) <> 0").arg(column)
                             : QStringLiteral("ifnull(%1, '') <> ''").arg(column);
    QSqlQuery count = catalogue.select(QStringLiteral("select count(*) from tblBook where ") + held);
    return count.next() ? count.value(0).toInt() : 0;
}

// The caller passes a Definition from read(): its id finds the row and its column is put into the
// SQL unquoted. Row and column go together or, on a failure, not at all.
void remove(Connection& catalogue, const Definition& definition)
{
    catalogue.inTransaction([&] {
        // Both texts carry the caption, taken from the Definition, since the row that holds it is
        // deleted below.
        History::name(catalogue, History::Kind::Field,
                      QStringLiteral("Remove the Book Field '%1'").arg(definition.caption),
                      QStringLiteral("Removed the book field '%1' with its values").arg(definition.caption));
        // The values are emptied first, so that the history keeps them and an undo brings the
        // field back with them.
        catalogue.execute(
            QStringLiteral("update tblBook set %1 = null where %1 is not null").arg(definition.column));
        catalogue.execute(QStringLiteral("delete from tblBookField where FieldID = ?"), {definition.id});
        HistoryTables::reshape(catalogue, [&] {
            catalogue.execute(QStringLiteral("ALTER TABLE tblBook DROP COLUMN ") + definition.column);
        });
    });
}

} // namespace OwnFields
