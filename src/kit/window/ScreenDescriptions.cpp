/*
 * Holds one table of window descriptions and answers lookups in it by window name. The table is
 * built once, on the first call of all(), from describeAll(), which fills the repeated add and
 * delete texts through two small helpers. find() scans that same table and helpContextOf() goes
 * through find(), so the three public functions share one set of entries and one build. Nothing
 * changes the table afterwards, so references and pointers into it stay good until the program's
 * static objects are destroyed.
 */
#include "ScreenDescription.h"

#include "HelpContext.h"

namespace ScreenDescriptions {

namespace {

// This constant and the two below are set up when the program's static objects are, and
// describeAll() copies them into the entries. A static initializer in another source file must
// therefore not be the first to call all(): the order between files is not fixed, and the strings
// might not exist yet.
const QString edit = QStringLiteral("mnuMaintain");
const QString view = QStringLiteral("mnuView");
const QString mandatoryNote = QStringLiteral("Note: manditory fields are highlighted in yellow");

// Builds the add prompt shared by the author, publisher and topic entries; the book entry spells
// out its own because its text differs. `what` goes into both the caption and the first line
// exactly as given, so its capital letter shows in both.
ScreenDescription::Prompt addReference(const QString& what)
{
    // For "Author" the caption becomes "Add New Author" and the first line "Enter Author details
    // then confirm or cancel." The empty second string is a line of its own that keeps the note
    // apart from the instruction, so the list has three lines.
    return {QStringLiteral("Add New ") + what,
            {QStringLiteral("Enter %1 details then confirm or cancel.").arg(what), QString(), mandatoryNote}};
}

// Builds the delete prompt for the same three kinds of entry. The caption is passed whole, not put
// together from `what`, because the two may differ in case: "Delete Author" goes with "author" in
// the running text.
ScreenDescription::Prompt deleteReference(const QString& caption, const QString& what)
{
    // One sentence cut into three lines, with `what` in the first and the last: "topic" gives "Are
    // you sure you wish to delete this topic, " and ends in "that are classified against this
    // topic?". The first two pieces keep their trailing space, so the words don't run together if
    // the lines are joined.
    return {caption,
            {QStringLiteral("Are you sure you wish to delete this %1, ").arg(what),
             QStringLiteral("it will also delete the links to any books "),
             QStringLiteral("that are classified against this %1?").arg(what)}};
}

// Makes the whole table afresh and returns it by value. Only all() calls it, and it keeps the
// single result; a second call would give separate entries with other addresses.
std::vector<ScreenDescription> describeAll()
{
    // The order of the entries is the order all() hands out, so moving one moves its window in the
    // list. Fields must be named in the order the struct declares them, or the code doesn't
    // compile, and a field left out takes its default: frmPrices names no toolbar, so its key is
    // empty and it has no button, and its two prompts stay unset.
    return {
        {.windowName = "frmOpen", .commandStaysEnabled = true, .helpContext = HelpContext::openCatalogue},
        {.windowName = "frmBookMaintenance",
         .menu = edit,
         .menuEntry = "mnuBooks",
         .menuCaption = "Books",
         .toolbar = {"Book", "Books", {}, "Book"},
         .printable = true,
         .helpContext = HelpContext::books,
         .addPrompt =
             ScreenDescription::Prompt{"Add New Book",
                                       {"Enter Book details then confirm or cancel, then ",
                                        "allocate topic(s) and author(s).", QString(), mandatoryNote}},
         .deletePrompt =
             ScreenDescription::Prompt{"Delete Book",
                                       {"Delete will remove connections with the associated topics and ",
                                        "authors, and remove the current book. Are you sure you wish to ",
                                        "continue"}}},
        {.windowName = "frmAuthor",
         .menu = edit,
         .menuEntry = "mnuAuthorS",
         .menuCaption = "Authors",
         .toolbar = {"Author", "Authors", "Maintain Authors", "Author"},
         .printable = true,
         .helpContext = HelpContext::authors,
         .addPrompt = addReference("Author"),
         .deletePrompt = deleteReference("Delete Author", "author")},
        {.windowName = "frmPublisher",
         .menu = edit,
         .menuEntry = "mnuPublishers",
         .menuCaption = "Publishers",
         .toolbar = {"Publisher", "Publishers", "Maintain Publishers", "Publisher"},
         .printable = true,
         .helpContext = HelpContext::publishers,
         .addPrompt = addReference("Publisher"),
         .deletePrompt = deleteReference("Delete Publisher", "Publisher")},
        {.windowName = "frmTopic",
         .menu = edit,
         .menuEntry = "mnuTopicS",
         .menuCaption = "Topics",
         .toolbar = {"Topic", "Topics", "Maintain Topics", "Topic"},
         .printable = true,
         .helpContext = HelpContext::topics,
         .addPrompt = addReference("Topic"),
         .deletePrompt = deleteReference("Delete Topic", "topic")},
        {.windowName = "frmPrices",
         .menu = edit,
         .menuEntry = "mnuCollectionValue",
         .menuCaption = "Collection Value",
         .printable = true,
         .helpContext = HelpContext::prices},
        {.windowName = "frmCatalogueControl",
         .menu = edit,
         .menuEntry = "mnuCatalogueControl",
         .menuCaption = "Catalogue Control",
         .printable = true,
         .helpContext = HelpContext::catalogueControl},
        // Who has which book, and the books wanted.
        {.windowName = "frmLoans",
         .menu = edit,
         .menuEntry = "mnuLoans",
         .menuCaption = "Loans",
         .separatorBefore = true,
         .printable = true,
         .helpContext = HelpContext::loans},
        {.windowName = "frmWishList",
         .menu = edit,
         .menuEntry = "mnuWishList",
         .menuCaption = "Wish List",
         .printable = true,
         .helpContext = HelpContext::wishList},
        // The books with an ISBN and missing details, looked up in library catalogues.
        {.windowName = "frmLookUpMissing",
         .menu = edit,
         .menuEntry = "mnuLookUpMissing",
         .menuCaption = "Look Up Missing Details\u2026",
         .printable = true,
         .helpContext = HelpContext::lookUpMissing},
        {.windowName = "frmBookFields",
         .menu = edit,
         .menuEntry = "mnuBookFields",
         .menuCaption = "Book Fields…",
         .separatorBefore = true,
         .printable = true,
         .helpContext = HelpContext::bookFields},
        // Likely duplicates among the catalogue's books, side by side.
        {.windowName = "frmFindDuplicates",
         .menu = edit,
         .menuEntry = "mnuFindDuplicates",
         .menuCaption = "Find Duplicates\u2026",
         .separatorBefore = true,
         .printable = true,
         .helpContext = HelpContext::findDuplicates},
        // Every change to the catalogue, newest first; Undo and Redo sit above it in the menu.
        {.windowName = "frmHistory",
         .menu = edit,
         .menuEntry = "mnuHistory",
         .menuCaption = "History",
         .separatorBefore = true,
         .printable = true,
         .helpContext = HelpContext::history},
        {.windowName = "frmBookStats",
         .menu = view,
         .menuEntry = "mnuStats",
         .menuCaption = "Catalogue Statistics",
         .printable = true,
         .helpContext = HelpContext::statistics},
        {.windowName = "frmBookListing",
         .menu = view,
         .menuEntry = "mnuBookList",
         .menuCaption = "Complete Catalogue",
         .buttonMenuKey = "CompleteCat",
         .printable = true,
         .helpContext = HelpContext::bookListing},
        {.windowName = "frmTopicBook",
         .menu = view,
         .menuEntry = "mnuTopicSrch",
         .menuCaption = "By Topic",
         .buttonMenuKey = "ByTopic",
         .printable = true,
         .helpContext = HelpContext::topicTree},
        {.windowName = "frmAuthorBook",
         .menu = view,
         .menuEntry = "mnuAuthorSrch",
         .menuCaption = "By Author",
         .buttonMenuKey = "ByAuthor",
         .printable = true,
         .helpContext = HelpContext::authorTree},
        {.windowName = "frmCollectionCharts",
         .menu = view,
         .menuEntry = "mnuCollectionCharts",
         .menuCaption = "Collection Charts",
         .printable = true,
         .helpContext = HelpContext::collectionCharts},
        {.windowName = "frmCoverWall",
         .menu = view,
         .menuEntry = "mnuCoverWall",
         .menuCaption = "Cover Wall",
         .separatorBefore = true,
         .printable = true,
         .helpContext = HelpContext::coverWall},
        // Opened from the book screen's pictures, for one book: no menu entry of its own.
        {.windowName = "frmBookPictures", .printable = true, .helpContext = HelpContext::bookPictures},
        // %1: the number of books the search found.
        {.windowName = "frmSearch",
         .menu = ScreenDescription::menuBar,
         .menuEntry = "mnuSearch",
         .menuCaption = "Search",
         .toolbar = {"Search", "Search", {}, "Search"},
         .commandStaysEnabled = true,
         .printable = true,
         .helpContext = HelpContext::search,
         .addPrompt = ScreenDescription::Prompt{"Search Results",
                                                {"The search found %1 Books, ", QString(),
                                                 "Would you like to see the results?"}}},
        {.windowName = "frmAbout", .commandStaysEnabled = true, .helpContext = HelpContext::about},
        // Opened by typing into the toolbar's filter box; it has no menu entry.
        {.windowName = "frmQuickFilter",
         .commandStaysEnabled = true,
         .printable = true,
         .helpContext = HelpContext::quickFilter},
    };
}

} // namespace

const std::vector<ScreenDescription>& all()
{
    // A static local is initialized on the first call, and the language makes concurrent first
    // callers wait until that is done. Later calls return the same vector.
    static const std::vector<ScreenDescription> descriptions = describeAll();
    return descriptions;
}

// Returns a pointer into the table itself, not a copy; the caller must not delete it. Callers must
// test for null, since report windows such as DataReport1 have no entry.
const ScreenDescription* find(const QString& windowName)
{
    for (const ScreenDescription& description : all()) {
        // The comparison is exact and case-sensitive, so "frmauthor" doesn't find "frmAuthor". The
        // first match wins: a second entry with the same window name would never be reached, so
        // names must stay unique.
        if (description.windowName == windowName)
            return &description;
    }
    return nullptr;
}

int helpContextOf(const QString& windowName)
{
    const ScreenDescription* description = find(windowName);
    // The null test comes first because find() has nothing to point to for an unknown name. An
    // entry that leaves out its help context also gives 0, its default, so a caller can't tell
    // that case from a window without a description.
    return description ? description->helpContext : 0;
}

} // namespace ScreenDescriptions
