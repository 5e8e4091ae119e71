/*
 * Turns help context numbers into topic files and shows them in a single help window, made on
 * demand and forgotten once it closes. F1 is caught by an application-wide event filter, which
 * looks for a number on the widget, then on its parents, and passes it through the topic table to
 * the window; a Help button takes the same path from its own number. The numbers live in a
 * property on widgets and menu entries, so the screens need no link to the help window. A request
 * that leads to no topic ends at the contents.
 */
#include "Help.h"

#include "HelpWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace {

// One row of the table searched by topicFile(). Several numbers may share a file, as lookUp and
// lookUpMissing do, but a number should have one row, since the first match wins.
struct ContextTopic
{
    int context;
    // The bare file name in Latin-1; topicUrl() puts the folder in front.
    const char* file;
};

// The context numbers the screens use and the topic each opens. The book listing has two
// numbers (the window and its Help button); both lead to its one topic.
constexpr ContextTopic contextTopics[] = {
    {HelpContext::mainWindow, "mainwindow.html"},
    {HelpContext::bookListing, "booklisting.html"},
    {HelpContext::about, "about.html"},
    {HelpContext::authorTree, "authortree.html"},
    {HelpContext::authors, "authors.html"},
    {HelpContext::books, "books.html"},
    {HelpContext::statistics, "statistics.html"},
    {HelpContext::contents, "contents.html"},
    {HelpContext::openCatalogue, "opencatalogue.html"},
    {HelpContext::prices, "prices.html"},
    {HelpContext::publishers, "publishers.html"},
    {HelpContext::search, "search.html"},
    {HelpContext::topicTree, "topictree.html"},
    {HelpContext::topics, "topics.html"},
    {HelpContext::catalogueControl, "cataloguecontrol.html"},
    {HelpContext::bookListingWindow, "booklisting.html"},
    {HelpContext::importBooks, "importbooks.html"},
    {HelpContext::exportCsv, "exportcsv.html"},
    {HelpContext::backups, "backups.html"},
    {HelpContext::collectionCharts, "collectioncharts.html"},
    {HelpContext::jetConversion, "jetconversion.html"},
    {HelpContext::startPage, "startpage.html"},
    {HelpContext::bookPictures, "bookpictures.html"},
    {HelpContext::coverWall, "coverwall.html"},
    {HelpContext::loans, "loans.html"},
    {HelpContext::wishList, "wishlist.html"},
    {HelpContext::quickFilter, "quickfilter.html"},
    {HelpContext::insuranceInventory, "inventory.html"},
    {HelpContext::lookUp, "lookup.html"},
    {HelpContext::lookUpMissing, "lookup.html"},
    {HelpContext::bookFields, "bookfields.html"},
    {HelpContext::exportTellico, "exporttellico.html"},
    {HelpContext::findDuplicates, "duplicates.html"},
    {HelpContext::history, "history.html"},
};

// Holds the one help window. The QPointer turns null by itself when the window is deleted,
// whichever way that happens, so callers see either a live window or null. It is returned by
// reference so that ensureWindow() can fill it.
QPointer<HelpWindow>& helpWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

HelpWindow* ensureWindow()
{
    QPointer<HelpWindow>& window = helpWindow();
    if (!window) {
        // A top-level window of its own, like a help viewer: it neither keeps the program
        // running once the main window has closed nor outlives the event loop.
        window = new HelpWindow;
        // Closing deletes the window, which empties the pointer, and the next request builds a new
        // one.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setAttribute(Qt::WA_QuitOnClose, false);
        // The window is the context of the connection, so the connection goes with it and a window
        // made later brings its own.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [] { Help::closeWindow(); });
    }
    return window;
}

void showFile(const QString& file)
{
    HelpWindow* window = ensureWindow();
    window->showTopic(file);
    window->show();
    // show() does nothing for a window already open behind others, so it is also raised and given
    // the focus.
    window->raise();
    window->activateWindow();
}

// Answers F1 for the whole application. It returns true just for the key it has handled; other
// events go on to their receivers untouched.
class ContextHelpFilter final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // F1 together with Shift, Ctrl or another modifier is left to the widgets.
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        // The key reaches the window object first and then the focused widget: answer it
        // there, where the widget's context number can be read.
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        Help::showContextOf(widget);
        // Ends the delivery here, so the key is not offered to the widget or, in turn, to its
        // parents.
        return true;
    }
};

} // namespace

namespace Help {

void showContext(int contextNumber)
{
    const QString file = topicFile(contextNumber);
    // A number without a row, such as 9, gives an empty name and so opens contents.html.
    showFile(file.isEmpty() ? topicFile(contentsContext) : file);
}

void showContents()
{
    showContext(contentsContext);
}

// Finds the nearest number, starting at the widget itself. A missing property reads as 0, the same
// as "none": a field without a number, in a frame set to 0, in a window carrying 6, gives 6. The
// walk follows parentWidget() across window borders, so a dialog without a number takes that of
// its parent.
int contextOf(const QWidget* widget)
{
    // An open menu answers for its highlighted entry, when the entry has a number of its own.
    if (const auto* menu = qobject_cast<const QMenu*>(widget); menu && menu->activeAction()) {
        // An entry without a number falls through to the menu itself and then to the menu's
        // parents.
        if (const int number = menu->activeAction()->property(contextProperty).toInt(); number > 0)
            return number;
    }
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const int number = w->property(contextProperty).toInt();
        if (number > 0)
            return number;
    }
    return 0;
}

void showContextOf(const QWidget* widget)
{
    const int number = contextOf(widget);
    if (number > 0)
        showContext(number);
    else
        showContents();
}

// Setting 0 takes the widget's own number away in effect: contextOf() then goes on to its parents.
void setContext(QWidget* widget, int contextNumber)
{
    widget->setProperty(contextProperty, contextNumber);
}

void setContext(QAction* menuEntry, int contextNumber)
{
    menuEntry->setProperty(contextProperty, contextNumber);
}

// Serves F1 and the click separately: F1 reads the property, while the click uses the number
// captured here. A later setContext() on the button therefore changes F1 alone. Each call adds a
// connection, so call it once for a button.
void connectHelpButton(QAbstractButton* button, int contextNumber)
{
    setContext(button, contextNumber);
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [contextNumber] { showContext(contextNumber); });
}

void installContextHelp()
{
    // The application owns the filter, and the pointer turns null when the filter goes with it, so
    // a new application object can have the filter installed again.
    static QPointer<ContextHelpFilter> filter;
    if (filter)
        return;
    filter = new ContextHelpFilter(qApp);
    qApp->installEventFilter(filter);
}

// Unlike ensureWindow(), this does not create the window.
HelpWindow* window()
{
    return helpWindow();
}

// Does nothing when no window is open, as deleting null is harmless. The pointer in helpWindow()
// clears itself.
void closeWindow()
{
    // Deleted at once, not deferred: this also runs when the event loop is ending.
    delete helpWindow().data();
}

// The contents are a separate table from contextTopics: a topic such as prompts.html is listed
// here without a context number, so showContext() cannot open it. A new topic with a number needs
// a row in both.
QList<Topic> topics()
{
    const QString start = QStringLiteral("Getting started");
    const QString books = QStringLiteral("Books");
    const QString reference = QStringLiteral("Authors, publishers and topics");
    const QString finding = QStringLiteral("Finding books");
    const QString printing = QStringLiteral("Reports and printing");
    const QString tools = QStringLiteral("Collection tools");
    return {
        {start, "contents.html", "Contents"},
        {start, "mainwindow.html", "The Tomekeep main window"},
        {start, "opencatalogue.html", "Opening and closing a catalogue"},
        {start, "startpage.html", "New, recent and demo catalogues"},
        {start, "jetconversion.html", "Bringing in a catalogue kept as a Jet file"},
        {start, "prompts.html", "Guidance and confirmation prompts"},
        {books, "books.html", "Maintain Books"},
        {books, "addbook.html", "Adding and deleting a book"},
        {books, "booklinks.html", "Linking authors and topics to a book"},
        {books, "booklabel.html", "Printing the label of one book"},
        {books, "bookpictures.html", "Pictures of a book"},
        {books, "lookup.html", "Looking a book up by its ISBN"},
        {books, "bookfields.html", "Book Fields"},
        {books, "history.html", "Undo and the history of the catalogue"},
        {reference, "authors.html", "Author Maintenance"},
        {reference, "publishers.html", "Publisher Maintenance"},
        {reference, "topics.html", "Topic Maintenance"},
        {finding, "quickfilter.html", "Quick Filter"},
        {finding, "search.html", "Book Search"},
        {finding, "booklisting.html", "Book Listing"},
        {finding, "topictree.html", "Topic/Book Listing"},
        {finding, "authortree.html", "Author/Book Listing"},
        {finding, "coverwall.html", "Cover Wall"},
        {printing, "reports.html", "Catalogue reports"},
        {printing, "labels.html", "Catalogue labels"},
        {printing, "inventory.html", "Insurance Inventory"},
        {printing, "printscreen.html", "Printing a screen"},
        {tools, "statistics.html", "Collection Statistics"},
        {tools, "collectioncharts.html", "Collection Charts"},
        {tools, "loans.html", "Loans: who has my book"},
        {tools, "wishlist.html", "The wish list"},
        {tools, "duplicates.html", "Find Duplicates"},
        {tools, "prices.html", "Price Maintenance"},
        {tools, "cataloguecontrol.html", "Catalogue Control"},
        {tools, "compact.html", "Compacting the catalogue"},
        {tools, "importbooks.html", "Importing books from a CSV file"},
        {tools, "exportcsv.html", "Exporting the catalogue as CSV"},
        {tools, "exporttellico.html", "Exporting the books for Tellico"},
        {tools, "backups.html", "Backups and restoring a backup"},
        {tools, "about.html", "About Tomekeep"},
    };
}

// For example, 35 and 2 both give booklisting.html.
QString topicFile(int contextNumber)
{
    for (const ContextTopic& entry : contextTopics) {
        if (entry.context == contextNumber)
            return QString::fromLatin1(entry.file);
    }
    return {};
}

QList<int> contextNumbers()
{
    QList<int> numbers;
    for (const ContextTopic& entry : contextTopics)
        numbers.append(entry.context);
    return numbers;
}

// Parsed as a whole, so "search.html#anchor" becomes the page qrc:/help/search.html with "anchor"
// as its fragment.
QUrl topicUrl(const QString& file)
{
    return QUrl(QStringLiteral("qrc:/help/") + file);
}

} // namespace Help
