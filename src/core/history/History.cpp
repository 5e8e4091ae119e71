/*
 * Keeps, lists and trims the history of actions in the catalogue. At most one action is taken as
 * current, the row with ActionOpen = 1: Recording::open() creates it or takes it over, and
 * closeAction() drops it if it came to nothing, names it from its rows if nobody did, and closes
 * it. actions() lists closed actions only, and details() expands one into lines by way of
 * ActionText. The methods that first test for the history's tables do without them, so a catalogue
 * that has none can still be revalued.
 */
#include "History.h"

#include "ActionText.h"
#include "HistoryRows.h"
#include "HistoryTables.h"
#include "PriceHistory.h"
#include "Recording.h"

#include "store/Connection.h"
#include "store/Money.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSettings>
#include <QSqlQuery>

namespace History {
namespace {

struct KindName
{
    Kind kind;
    // Written into the catalogue, so changing one of these makes the actions already stored under
    // it read back as Kind::Change.
    const char* stored;
    const char* caption;
};

// Each kind as tblHistoryAction keeps it, and as the filter names it.
constexpr KindName kindNames[] = {
    {Kind::Book, "book", "Books"},
    {Kind::Author, "author", "Authors"},
    {Kind::Publisher, "publisher", "Publishers"},
    {Kind::Topic, "topic", "Topics"},
    {Kind::Link, "link", "Links"},
    {Kind::Picture, "picture", "Pictures"},
    {Kind::Loan, "loan", "Loans"},
    {Kind::Wish, "wish", "Wish list"},
    {Kind::Field, "field", "Book fields"},
    {Kind::Owner, "owner", "Owner details"},
    {Kind::Revaluation, "revaluation", "Revaluations"},
    {Kind::Import, "import", "Imports"},
    {Kind::Lookup, "lookup", "Look-ups"},
    {Kind::MissingDetails, "missing details", "Missing details filled"},
    {Kind::Restore, "restore", "Restores"},
    {Kind::Conversion, "conversion", "Conversions"},
    {Kind::Undo, "undo", "Undo"},
    {Kind::Redo, "redo", "Redo"},
    {Kind::Change, "change", "Other changes"},
};

// The counterpart of kindFromStored(); both go through kindNames, so a new kind needs only an
// entry there to survive being written and read back.
QString storedKind(Kind kind)
{
    for (const KindName& named : kindNames) {
        if (named.kind == kind)
            return QLatin1String(named.stored);
    }
    return QStringLiteral("change");
}

// A text that matches no entry is read as Kind::Change, so the action is still listed.
Kind kindFromStored(const QString& stored)
{
    for (const KindName& named : kindNames) {
        if (stored == QLatin1String(named.stored))
            return named.kind;
    }
    return Kind::Change;
}

// No book is stored as NULL rather than 0. Reading it back in actionFrom() gives 0 again, since a
// null converts to 0.
QVariant bookValue(qint64 bookId)
{
    return bookId > 0 ? QVariant(bookId) : QVariant(QMetaType(QMetaType::LongLong));
}

// actionFrom() reads these by position, so the order here and the indexes there must change
// together. The query has to call the table "a".
const QString actionColumns = QStringLiteral(
    "a.ActionID, a.ActionWhen, a.ActionKind, a.ActionName, a.ActionDescription, a.ActionBookID,"
    " a.ActionUndoes, a.ActionUndoneBy,"
    " (SELECT count(*) FROM tblHistoryRow r WHERE r.ActionID = a.ActionID)");

Action actionFrom(const QSqlQuery& query)
{
    Action action;
    action.id = query.value(0).toLongLong();
    // Times are stored in UTC and shown in local time.
    action.when = QDateTime::fromString(query.value(1).toString(), Qt::ISODateWithMs).toLocalTime();
    action.kind = kindFromStored(query.value(2).toString());
    action.name = query.value(3).toString();
    action.description = query.value(4).toString();
    action.bookId = query.value(5).toLongLong();
    action.undoes = query.value(6).toLongLong();
    action.undoneBy = query.value(7).toLongLong();
    action.rows = query.value(8).toInt();
    return action;
}

// Gives the form ActionWhen is compared in. Texts in this form, all in UTC and of equal length,
// sort in the order of time, which lets SQL compare them with < and >=.
QString utcText(const QDateTime& when)
{
    return when.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

const QList<Kind>& kinds()
{
    // Filled once from kindNames, so the order of that table is also the order in which the kinds
    // are offered.
    static const QList<Kind> all = [] {
        QList<Kind> list;
        for (const KindName& named : kindNames)
            list << named.kind;
        return list;
    }();
    return all;
}

QString kindCaption(Kind kind)
{
    for (const KindName& named : kindNames) {
        if (named.kind == kind)
            return QLatin1String(named.caption);
    }
    return {};
}

// Each filter that is set adds a condition and its values together, so the placeholders and the
// values stay in step. Filters left at zero or unset add nothing, and the newest action comes
// first.
QList<Action> actions(const Connection& catalogue, const Filter& filter)
{
    if (!HistoryTables::isPresent(catalogue))
        return {};
    // The open action is left out: its name may still be empty and its rows incomplete.
    QStringList where{QStringLiteral("a.ActionOpen = 0")};
    QVariantList values;
    // An action counts for a book if it was about that book or if any of its rows concerns it, so
    // an action over many books, stored without a book of its own, is found under each book it has
    // a row for.
    if (filter.bookId > 0) {
        where << QStringLiteral("(a.ActionBookID = ? OR a.ActionID IN"
                                " (SELECT ActionID FROM tblHistoryRow WHERE RowBookID = ?))");
        values << filter.bookId << filter.bookId;
    }
    if (filter.kind) {
        where << QStringLiteral("a.ActionKind = ?");
        values << storedKind(*filter.kind);
    }
    // Serves reading in pages: passing the last listed action's id brings the ones before it,
    // without repeating that action.
    if (filter.olderThan > 0) {
        where << QStringLiteral("a.ActionID < ?");
        values << filter.olderThan;
    }
    // The user's local day is turned into a range in UTC, its end excluded. One hour ahead of UTC,
    // a day runs from 23:00 of the day before up to 23:00. Taking the start of the next day, and
    // not adding 24 hours, keeps it right when the clocks change.
    if (filter.day.isValid()) {
        where << QStringLiteral("a.ActionWhen >= ? AND a.ActionWhen < ?");
        values << utcText(filter.day.startOfDay()) << utcText(filter.day.addDays(1).startOfDay());
    }
    QString sql = QStringLiteral("SELECT %1 FROM tblHistoryAction a WHERE %2 ORDER BY a.ActionID DESC")
                      .arg(actionColumns, where.join(QStringLiteral(" AND ")));
    // A limit of 0 lists everything.
    if (filter.limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(filter.limit);
    QSqlQuery found = catalogue.select(sql, values);
    QList<Action> list;
    while (found.next())
        list << actionFrom(found);
    // next() returns false at the end and on an error alike; this check keeps a partial list from
    // passing for the whole.
    catalogue.throwIfCutShort(found);
    return list;
}

// Unlike actions(), this finds the action that is still open as well.
std::optional<Action> action(const Connection& catalogue, qint64 id)
{
    if (!HistoryTables::isPresent(catalogue))
        return std::nullopt;
    QSqlQuery found = catalogue.select(
        QStringLiteral("SELECT %1 FROM tblHistoryAction a WHERE a.ActionID = ?").arg(actionColumns), {id});
    if (!found.next())
        return std::nullopt;
    return actionFrom(found);
}

// Gives one line per field, revaluation lines first, then the net changes. A limit of 0 means no
// limit.
QList<FieldChange> details(const Connection& catalogue, qint64 actionId, int limit)
{
    // Asked before every line is added, in the inner loops too, because a single row or
    // revaluation can hold more lines than the limit.
    const auto full = [&](const QList<FieldChange>& lines) { return limit > 0 && lines.size() >= limit; };
    const QList<HistoryTables::Table> tables = HistoryTables::recorded(catalogue);
    QList<FieldChange> list;
    const QList<HistoryRows::Row> rows = HistoryRows::of(catalogue, actionId);
    for (const HistoryRows::Row& row : rows) {
        // Compact rows stand for many prices and are expanded here through PriceHistory; the
        // others are taken up by the loop over the net changes.
        if (!row.compact)
            continue;
        // A revaluation: one line per book, its price before and after.
        for (const PriceHistory::Line& line : PriceHistory::lines(catalogue, row.id, limit)) {
            if (full(list))
                break;
            list.push_back({row.table, History::quotedTitle(catalogue, line.bookId), QStringLiteral("Price"),
                            Money::toCurrency(line.before), Money::toCurrency(line.after),
                            FieldChange::Change::Changed});
        }
    }
    for (const HistoryRows::NetChange& change : HistoryRows::netChanges(rows, tables)) {
        if (full(list))
            break;
        // The result is dereferenced below without a test, so every table among the net changes
        // has to be in `tables`.
        const HistoryTables::Table* table = HistoryRows::find(tables, change.table);
        const QJsonObject& image = change.existsAfter ? change.after : change.before;
        const QString row = ActionText::rowName(catalogue, change.table, image);
        const FieldChange::Change kind = !change.existedBefore ? FieldChange::Change::Added
                                         : !change.existsAfter ? FieldChange::Change::Deleted
                                                               : FieldChange::Change::Changed;
        // A changed row lists only the fields that differ. An added or deleted one lists every
        // field of the image it has, in the alphabetical order of QJsonObject::keys().
        const QStringList fields = kind == FieldChange::Change::Changed
                                       ? HistoryRows::differingFields(*table, change.before, change.after)
                                       : image.keys();
        const QJsonObject before = HistoryRows::shortened(*table, change.before);
        for (const QString& column : fields) {
            if (full(list))
                break;
            // For an added row the image before has no such column, and for a deleted row the
            // image after has none; shownValue() turns both into an empty text.
            list.push_back(
                {change.table, row, ActionText::fieldCaption(catalogue, change.table, column),
                 ActionText::shownValue(catalogue, change.table, column, before.value(column)),
                 ActionText::shownValue(catalogue, change.table, column, change.after.value(column)), kind});
        }
    }
    return list;
}

namespace Recording {

// Names the open action, or opens one if there is none. `keepsRows` tells closeAction() whether an
// action without rows is to be dropped, and `undoes` is the action being reversed, 0 for none.
void open(Connection& catalogue, Kind kind, const QString& name, const QString& description, qint64 bookId,
          bool keepsRows, qint64 undoes)
{
    // Used by both statements below, so their placeholders have to keep this same order.
    const QVariantList values{
        storedKind(kind),  name,
        description,       bookValue(bookId),
        keepsRows ? 1 : 0, undoes > 0 ? QVariant(undoes) : QVariant(QMetaType(QMetaType::LongLong))};
    // An action already open is taken over, so the last name given wins. Its counters stay as they
    // were when it was opened.
    if (catalogue.execute(QStringLiteral("UPDATE tblHistoryAction SET ActionKind = ?, ActionName = ?,"
                                         " ActionDescription = ?, ActionBookID = ?, ActionRecords = ?,"
                                         " ActionUndoes = ? WHERE ActionOpen = 1"),
                          values) > 0)
        return;
    // ActionOpen and ActionWhen are not given and so are left to the table. ActionCounters keeps
    // SQLite's last used AUTOINCREMENT number of each table, as a JSON object of table name to
    // number, as it stood before the action's further changes.
    catalogue.execute(
        QStringLiteral("INSERT INTO tblHistoryAction (ActionKind, ActionName, ActionDescription,"
                       " ActionBookID, ActionRecords, ActionUndoes, ActionCounters)"
                       " VALUES (?, ?, ?, ?, ?, ?,"
                       " (SELECT json_group_object(name, seq) FROM sqlite_sequence))"),
        values);
}

// Returns 0 when no action is open.
qint64 openAction(const Connection& catalogue)
{
    QSqlQuery open =
        catalogue.select(QStringLiteral("SELECT ActionID FROM tblHistoryAction WHERE ActionOpen = 1"));
    return open.next() ? open.value(0).toLongLong() : 0;
}

} // namespace Recording

// A name given here is kept at closing in place of one made from the rows. If no row follows,
// closeAction() deletes the action, name and all.
void name(Connection& catalogue, Kind kind, const QString& name, const QString& description, qint64 bookId)
{
    if (HistoryTables::isPresent(catalogue))
        Recording::open(catalogue, kind, name, description, bookId, true, 0);
}

// The title is the present one, not the one at the time of the action. A book no longer found is
// shown by its key, as "book 12".
QString quotedTitle(const Connection& catalogue, qint64 bookId)
{
    QSqlQuery found =
        catalogue.select(QStringLiteral("SELECT BookDescription FROM tblBook WHERE BookID = ?"), {bookId});
    return found.next() ? ActionText::quoted(found.value(0).toString())
                        : QStringLiteral("book %1").arg(bookId);
}

// Only the file names go into the description, not their folders, and the second half is left out
// when no earlier copy was kept.
void recordRestore(Connection& catalogue, const QString& copy, const QString& keptCopy)
{
    if (!HistoryTables::isPresent(catalogue))
        return;
    const QString name = QDir::toNativeSeparators(QFileInfo(copy).fileName());
    QString description = QStringLiteral("Restored the catalogue from the copy %1").arg(name);
    if (!keptCopy.isEmpty())
        description += QStringLiteral("; the catalogue as it was before is the copy %1")
                           .arg(QDir::toNativeSeparators(QFileInfo(keptCopy).fileName()));
    // Opening and closing share one transaction, so a failure between them does not leave a
    // restore behind as the open action.
    catalogue.inTransaction([&] {
        // A restore has no rows of its own to show, so it is opened as one that keeps none;
        // otherwise closeAction() would remove it as empty.
        Recording::open(catalogue, Kind::Restore, QStringLiteral("Restore From Backup"), description, 0,
                        false, 0);
        closeAction(catalogue);
    });
}

// Settles what is still open: actions that came to nothing are deleted, unnamed ones are described
// from their rows, and all that remain are closed. Harmless when nothing is open.
void closeAction(Connection& catalogue)
{
    // The second column tells whether the name is empty. The third is true if the action may stay,
    // either because it keeps no rows by design or because it has at least one.
    QSqlQuery open = catalogue.select(
        QStringLiteral("SELECT ActionID, ActionName = '', ActionRecords = 0 OR"
                       " EXISTS (SELECT 1 FROM tblHistoryRow r WHERE r.ActionID = a.ActionID)"
                       " FROM tblHistoryAction a WHERE ActionOpen = 1"));
    QList<qint64> unnamed;
    QList<qint64> empty;
    while (open.next()) {
        // Emptiness is tested first, since an action without rows is deleted and needs no name.
        if (!open.value(2).toBool())
            empty << open.value(0).toLongLong();
        else if (open.value(1).toBool())
            unnamed << open.value(0).toLongLong();
    }
    // Ends the reading before the same table is written to below.
    open.finish();
    // Rows written outside the catalogue (a temporary table) open no action.
    if (unnamed.isEmpty() && empty.isEmpty() && !Recording::openAction(catalogue))
        return;
    // This has to come before the final update, so that an action without effect never shows up as
    // a closed one.
    for (const qint64 id : std::as_const(empty))
        catalogue.execute(QStringLiteral("DELETE FROM tblHistoryAction WHERE ActionID = ?"), {id});
    if (!unnamed.isEmpty()) {
        const QList<HistoryTables::Table> tables = HistoryTables::recorded(catalogue);
        for (const qint64 id : std::as_const(unnamed)) {
            // Net changes, not single rows, are described, so the name tells what the action did
            // overall.
            const ActionText::Named text = ActionText::fromRows(
                catalogue, HistoryRows::netChanges(HistoryRows::of(catalogue, id), tables));
            catalogue.execute(
                QStringLiteral("UPDATE tblHistoryAction SET ActionKind = ?, ActionName = ?,"
                               " ActionDescription = ?, ActionBookID = ? WHERE ActionID = ?"),
                {storedKind(text.kind), text.name, text.description, bookValue(text.bookId), id});
        }
    }
    catalogue.execute(QStringLiteral("UPDATE tblHistoryAction SET ActionOpen = 0 WHERE ActionOpen = 1"));
}

// Multiplies every book's price by `factor` and returns the number of books updated. "%1" in the
// description stands for that number, which is known only after the update.
int revalue(Connection& catalogue, double factor, const QString& name, const QString& description)
{
    int changed = 0;
    const QString update = QStringLiteral("Update tblBook set bookPrice = round(bookprice * ?, 4)");
    catalogue.inTransaction([&] {
        // Without the history's tables the prices are still changed, only nothing is recorded.
        if (!HistoryTables::isPresent(catalogue)) {
            changed = catalogue.execute(update, {factor});
            return;
        }
        // Opened as keeping no rows, so that closeAction() does not take the action for an empty
        // one; the open action's id is needed in the next step.
        Recording::open(catalogue, Kind::Revaluation, name, description, 0, false, 0);
        // Must come before the update, which overwrites the prices that are to be kept.
        PriceHistory::recordBefore(catalogue, Recording::openAction(catalogue), factor);
        // The factor goes in as a bound number, never as text built from what was typed. The
        // products are rounded to the four decimals the store keeps in the statement itself, so
        // the store's own rounding has nothing left to rewrite.
        PriceHistory::withoutBookImages(catalogue, [&] { changed = catalogue.execute(update, {factor}); });
        const QString books = changed == 1 ? QStringLiteral("1 book")
                                           : QStringLiteral("%1 books").arg(QLocale().toString(changed));
        // The action is found by being open, so it must not be closed before this. A description
        // without "%1" stays as it was; with 1200 books, "%1 revalued" can become "1,200 books
        // revalued".
        catalogue.execute(
            QStringLiteral("UPDATE tblHistoryAction SET ActionDescription = ? WHERE ActionOpen = 1"),
            {QString(description).replace(QLatin1String("%1"), books)});
    });
    return changed;
}

// Without the history's tables every figure keeps its initial value.
Size sizeOf(const Connection& catalogue)
{
    Size size;
    if (!HistoryTables::isPresent(catalogue))
        return size;
    // The byte count is an estimate: for text, length() counts characters. The sum over no rows is
    // NULL in SQL, and ifnull() makes it 0 so that the addition still gives a number.
    QSqlQuery figures = catalogue.select(QStringLiteral(
        "SELECT (SELECT count(*) FROM tblHistoryAction), (SELECT count(*) FROM tblHistoryRow),"
        " (SELECT ifnull(sum(length(RowBefore)), 0) + ifnull(sum(length(RowAfter)), 0) FROM tblHistoryRow)"
        // A revaluation's price before takes about 16 bytes a book.
        "  + 16 * (SELECT count(*) FROM tblHistoryPrice),"
        " (SELECT min(ActionWhen) FROM tblHistoryAction)"));
    if (figures.next()) {
        size.actions = figures.value(0).toLongLong();
        size.rows = figures.value(1).toLongLong();
        size.bytes = figures.value(2).toLongLong();
        // With no actions there is no earliest time; `oldest` then stays invalid and sizeTip()
        // leaves out "Kept since".
        if (!figures.value(3).isNull())
            size.oldest = QDateTime::fromString(figures.value(3).toString(), Qt::ISODateWithMs).toLocalTime();
    }
    return size;
}

// Sizes go by units of 1024 with one decimal, so 1536 bytes show as 1.5 of the kilobyte unit.
QString sizeText(const Size& size)
{
    const QLocale locale;
    if (size.actions == 0)
        return QStringLiteral("None kept");
    return QStringLiteral("%1, %2").arg(
        size.actions == 1 ? QStringLiteral("1 action")
                          : QStringLiteral("%1 actions").arg(locale.toString(size.actions)),
        locale.formattedDataSize(size.bytes, 1, QLocale::DataSizeTraditionalFormat));
}

QString sizeTip(const Size& size)
{
    const QString since =
        size.oldest.isValid()
            ? QStringLiteral("Kept since %1; ")
                  .arg(QLocale().toString(size.oldest.date(), QStringLiteral("d MMMM yyyy")))
            : QString();
    return since + QStringLiteral("compaction removes what is older than %1.").arg(keptText());
}

// A missing, unreadable, zero or negative setting gives 365 days, so a bad value cannot shorten
// the time kept to nothing.
int keptDays()
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tomekeep"),
                             QStringLiteral("Tomekeep"));
    bool ok = false;
    const int days = settings.value(QStringLiteral("History/KeepDays"), 365).toInt(&ok);
    return ok && days > 0 ? days : 365;
}

// 365 reads "a year" whether it was set or is the default; 90 reads "90 days".
QString keptText()
{
    const int days = keptDays();
    return days == 365 ? QStringLiteral("a year") : QStringLiteral("%1 days").arg(days);
}

// Removes the actions begun before the given time and returns how many; their rows are not
// counted. An action at exactly that time stays.
int prune(Connection& catalogue, const QDateTime& before)
{
    if (!HistoryTables::isPresent(catalogue))
        return 0;
    int removed = 0;
    catalogue.inTransaction([&] {
        // The rows go first, because they are found through their actions' times. With the actions
        // already deleted, the inner query would match none and the rows would be left behind.
        catalogue.execute(QStringLiteral("DELETE FROM tblHistoryRow WHERE ActionID IN"
                                         " (SELECT ActionID FROM tblHistoryAction WHERE ActionWhen < ?)"),
                          {utcText(before)});
        removed = catalogue.execute(QStringLiteral("DELETE FROM tblHistoryAction WHERE ActionWhen < ?"),
                                    {utcText(before)});
    });
    return removed;
}

} // namespace History
