#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Connection;

// The history of the catalogue: every action of the collector's (one save, link, delete,
// revaluation, import, restore ...) with its rows before and after, kept in the catalogue file
// and written in the same transaction as the change (HistoryTables). An action is one
// transaction of the store; a write path names it (name()) or it is named from its rows when
// its transaction ends. Undo puts the rows before back, refusing when a later change touched
// them; an undo is itself an action, and Redo is the undo of an undo. Nothing here shows UI.
namespace History {

// What an action did, for the history window's filter.
enum class Kind
{
    Change, // rows changed by a path that gave no name
    Book,   // a book added, saved or deleted
    Author, // the author, publisher and topic records
    Publisher,
    Topic,
    Link,           // authors and topics linked to books or unlinked
    Picture,        // a book's pictures
    Loan,           // loans and borrowers
    Wish,           // the wish list
    Field,          // the book fields of one's own
    Owner,          // the owner's details
    Revaluation,    // every price raised or lowered
    Import,         // books read from a file
    Lookup,         // details looked up and accepted
    MissingDetails, // the empty fields of many books filled in from the library catalogues
    Restore,        // a backup restored
    Conversion,     // a catalogue made from a Jet file
    Undo,
    Redo
};
// Every kind in the order the filter offers them, and its name there ("Books", "Undo", ...).
const QList<Kind>& kinds();
QString kindCaption(Kind kind);

struct Action
{
    qint64 id = 0;
    QDateTime when; // local time
    Kind kind = Kind::Change;
    QString name;        // for the Edit menu, after "Undo "/"Redo ": "Delete 'Middlemarch'"
    QString description; // "Deleted 'Middlemarch' with 2 author and 1 topic links"
    qint64 bookId = 0;   // the one book it concerns, 0 when none or many
    qint64 undoes = 0;   // an undo or redo: the action it took back
    qint64 undoneBy = 0; // taken back by that action (0: in effect)
    int rows = 0;        // rows recorded
};

// Which actions actions() lists, newest first.
struct Filter
{
    qint64 bookId = 0;        // actions that touched this book's rows (its links, pictures, loans)
    std::optional<Kind> kind; // of this kind
    QDate day;                // on this local day
    int limit = 0;            // at most this many (0: all)
    qint64 olderThan = 0;     // only the actions numbered below this: the page after it
};
// Throws DbError. An empty list from a catalogue that keeps no history.
QList<Action> actions(const Connection& catalogue, const Filter& filter = {});
std::optional<Action> action(const Connection& catalogue, qint64 id);

// One field of one row an action changed, as the history window shows it.
struct FieldChange
{
    QString table;  // "tblBook"
    QString row;    // "'Bleak House'", "the author 'Charles Dickens'"
    QString field;  // the field's caption ("Price"), or its column where it has none
    QString before; // as shown ("£450.00"); empty where the row did not exist
    QString after;  // empty where the row was deleted
    enum class Change
    {
        Added,
        Changed,
        Deleted
    } change = Change::Changed;
};
// Every field the action changed, row by row in the order they changed. For a revaluation, one
// line per book. At most `limit` lines (0: all). Throws DbError.
QList<FieldChange> details(const Connection& catalogue, qint64 actionId, int limit = 0);

// --- Writing -----------------------------------------------------------------------------

// Names the action of the transaction under way (called inside it, before or after its writes):
// its kind, its name for the menu and its description. `bookId` is the one book it concerns.
// An action the writer does not name is named from its rows when the transaction ends.
void name(Connection& catalogue, Kind kind, const QString& name, const QString& description,
          qint64 bookId = 0);
// A book's title in quotes for a description ("'Bleak House'"), "book 12" when it has none.
QString quotedTitle(const Connection& catalogue, qint64 bookId);
// Records, in the catalogue just restored from `copy`, that it was (its history is the copy's
// until then). The restore is taken back by restoring `keptCopy`, the copy made before it.
void recordRestore(Connection& catalogue, const QString& copy, const QString& keptCopy);

// Called by the store as a transaction that wrote rows ends, before it commits: the open action
// is closed and, when unnamed, named from its rows.
void closeAction(Connection& catalogue);

// Multiplies every book's price by `factor` (rounded to the four decimals the store keeps) as
// one action recorded compactly: each book's number with its price before and after, not copies
// of the rows. A "%1" in the description stands for the number of books ("32,767 books").
// Returns the number of books. In one transaction. Throws DbError.
int revalue(Connection& catalogue, double factor, const QString& name, const QString& description);

// --- Undo and Redo -----------------------------------------------------------------------

struct Check
{
    bool possible = false;
    QString reason;        // why not, in a sentence (empty when possible)
    QStringList conflicts; // the rows changed since: "'Bleak House': price is now £480.00"
};
// Whether the action can be undone now: it is in effect, it recorded its rows, and every row it
// left is as it left it (no later change here or in another program touched them).
Check canUndo(const Connection& catalogue, qint64 actionId);
// Undoes the action: its rows before are put back exactly (keys, links, pictures, counters),
// in one transaction recorded as an action of kind Undo. Returns that action's number.
// Throws DbError (Operation) with the reason and the conflicts, changing nothing, when it cannot.
qint64 undo(Connection& catalogue, qint64 actionId);

// The action Edit > Undo takes back: the newest in effect, not an undo. None when none.
std::optional<Action> nextUndo(const Connection& catalogue);
// The undo Edit > Redo takes back: the newest undo in effect since the last action that was
// neither an undo nor a redo. None when none.
std::optional<Action> nextRedo(const Connection& catalogue);
// Redoes what the undo `undoActionId` took back (the undo of that undo). Returns the redo's number.
qint64 redo(Connection& catalogue, qint64 undoActionId);

// The action that deleted the book, while it is in effect; none when the book was not deleted.
std::optional<Action> deletionOf(const Connection& catalogue, qint64 bookId);
// Brings a deleted book back with its links, pictures and loans: the undo of its deletion.
// Throws DbError as undo() does, or when the book was not deleted.
qint64 restoreDeletedBook(Connection& catalogue, qint64 bookId);

// --- Size and pruning ---------------------------------------------------------------------

struct Size
{
    qint64 actions = 0;
    qint64 rows = 0;
    qint64 bytes = 0; // of the images kept
    QDateTime oldest; // invalid when there are none
};
Size sizeOf(const Connection& catalogue);
// The statistics window's figure, "1,204 actions, 2.3 MB" ("None kept"), and its tip: "Kept
// since 3 January 2026; compaction removes what is older than a year."
QString sizeText(const Size& size);
QString sizeTip(const Size& size);

// How long the history is kept, in days (the setting [History] KeepDays, a year by default).
int keptDays();
// The same in words: "a year", "90 days".
QString keptText();
// Removes the actions older than `before` with their rows; returns how many went.
int prune(Connection& catalogue, const QDateTime& before);

} // namespace History
