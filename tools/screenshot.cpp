// Pictures of a screen for looking at a layout: opens a demo catalogue in a temporary folder,
// shows one window of the main window and saves the main window's image. With --geometry it
// also writes each named widget's place and the window's tab order, one per line, so two
// builds can be compared line by line. Settings go to the temporary folder too.
//
//   tomekeep-screenshot OUTPUT.png [--window frmBookMaintenance] [--next] [--size 1240x860]
//                       [--geometry=FILE] [--loans] [--type WORDS] [--empty] [--own-fields]
//                       [--menu mnuMaintain] [--changes]
// (Under xcb the window system takes "--geometry FILE" for itself: write --geometry=FILE.)
#include "CatalogueFile.h"
#include "MDIForm1.h"
#include "catalogue/CatalogueGenerator.h"
#include "history/History.h"
#include "loans/Loans.h"
#include "loans/WishList.h"
#include "prompts/Prompts.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/OwnFields.h"
#include "store/Schema.h"
#include "window/ChildWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

// Every named widget of `window` with its class and place in the window, then the tab order.
QStringList geometryOf(QWidget& window)
{
    QStringList lines;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->objectName().isEmpty() || !widget->isVisibleTo(&window))
            continue;
        const QRect place(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        lines << QStringLiteral("%1 %2 %3,%4 %5x%6")
                     .arg(widget->objectName(), QLatin1String(widget->metaObject()->className()))
                     .arg(place.x())
                     .arg(place.y())
                     .arg(place.width())
                     .arg(place.height());
    }
    lines.sort();
    lines << QStringLiteral("tab order:");
    QWidget* start = window.focusWidget() ? window.focusWidget() : &window;
    QWidget* w = start;
    do {
        if (w->isVisibleTo(&window) && (w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty())
            lines << QStringLiteral("  ") + w->objectName();
        w = w->nextInFocusChain();
    } while (w && w != start);
    return lines;
}

// Books lent (one overdue, one returned) and books wanted, for the loan windows' pictures.
void addLoansAndWishes(Connection& connection)
{
    const QDate today = QDate::currentDate();
    // The first books in title order, so that the book screen opens on one lent.
    std::vector<qint64> books;
    QSqlQuery first =
        connection.select(QStringLiteral("select BookID from tblBook order by BookDescription limit 3"));
    while (first.next())
        books.push_back(first.value(0).toLongLong());
    if (books.size() < 3)
        return;
    const qint64 ann =
        Loans::addBorrower(connection, QStringLiteral("Ann Smith"), QStringLiteral("ann@example.org"));
    const qint64 robert = Loans::addBorrower(connection, QStringLiteral("Robert Jones"));
    Loans::lend(connection, books[0], ann, today.addDays(-60), today.addDays(-30),
                QStringLiteral("signed copy"));
    Loans::lend(connection, books[1], robert, today.addDays(-10), today.addDays(18));
    const qint64 old = Loans::lend(connection, books[2], ann, today.addDays(-200), today.addDays(-170));
    Loans::giveBack(connection, old, today.addDays(-172));
    WishList::Wish wish;
    wish.title = QStringLiteral("Sanditon");
    wish.authors = QStringLiteral("Jane Austen");
    wish.publisher = QStringLiteral("Clarendon Press");
    wish.edition = QStringLiteral("First");
    wish.maxPrice = 250;
    wish.priority = WishList::High;
    wish.notes = QStringLiteral("only a fine copy");
    WishList::save(connection, wish);
    wish = {};
    wish.title = QStringLiteral("The Watsons");
    wish.authors = QStringLiteral("J. Austen");
    wish.maxPrice = 120;
    WishList::save(connection, wish);
}

// A few changes a collector makes, one of them undone, for the history window's picture.
void makeChanges(Connection& connection)
{
    const auto first = [&](const QString& query) {
        QSqlQuery row = connection.select(query);
        return row.next() ? row.value(0).toLongLong() : 0;
    };
    const qint64 book = first(QStringLiteral("select BookID from tblBook order by BookDescription limit 1"));
    connection.execute(QStringLiteral("update tblBook set BookPrice = BookPrice + 25 where BookID = ?"),
                       {book});
    connection.execute(
        QStringLiteral("update tblBook set BookNotes = 'Foxing to the first pages' where BookID = ?"),
        {book});
    const qint64 last =
        first(QStringLiteral("select BookID from tblBook order by BookDescription desc limit 1"));
    connection.execute(QStringLiteral("delete from tblBook where BookID = ?"), {last});
    const qint64 gone =
        first(QStringLiteral("select BookID from tblBook order by BookDescription desc limit 1"));
    connection.execute(QStringLiteral("delete from tblBook where BookID = ?"), {gone});
    if (const std::optional<History::Action> undo = History::nextUndo(connection))
        History::undo(connection, undo->id);
}

// A book field of one's own of every kind, and ISBNs for the first books in title order, for the
// pictures of the book screen's further details, the search's further criteria and the listing.
void addOwnFields(Connection& connection)
{
    for (const BookFields::Kind kind : OwnFields::kinds()) {
        const QStringList choices = kind == BookFields::Kind::Choice
                                        ? QStringList{QStringLiteral("Fine"), QStringLiteral("Worn")}
                                        : QStringList();
        OwnFields::add(connection, QStringLiteral("My ") + OwnFields::kindName(kind).toLower(), kind,
                       choices);
    }
    connection.execute(QStringLiteral(
        "update tblBook set BookISBN = case BookID % 3 when 0 then '9780306406157' when 1 then '0140449132'"
        " else '9791090636071' end"));
}

int fail(const QString& message)
{
    std::fprintf(stderr, "tomekeep-screenshot: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("the PNG file to write"));
    const QCommandLineOption window(QStringLiteral("window"), QStringLiteral("the window to show"),
                                    QStringLiteral("name"), QStringLiteral("frmBookMaintenance"));
    const QCommandLineOption next(QStringLiteral("next"),
                                  QStringLiteral("press the window's Next button once"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("the main window's size"),
                                  QStringLiteral("WxH"), QStringLiteral("1240x860"));
    const QCommandLineOption geometry(QStringLiteral("geometry"),
                                      QStringLiteral("write the widgets' places and tab order"),
                                      QStringLiteral("file"));
    const QCommandLineOption loans(QStringLiteral("loans"),
                                   QStringLiteral("lend some of the books and fill the wish list"));
    const QCommandLineOption type(QStringLiteral("type"),
                                  QStringLiteral("type words into the toolbar's quick filter box"),
                                  QStringLiteral("words"));
    const QCommandLineOption empty(
        QStringLiteral("empty"), QStringLiteral("an empty catalogue, as a new one is, in place of the demo"));
    const QCommandLineOption menu(QStringLiteral("menu"),
                                  QStringLiteral("show a menu of the menu bar open over the window"),
                                  QStringLiteral("name"));
    const QCommandLineOption changes(QStringLiteral("changes"),
                                     QStringLiteral("make a few changes, one undone, for the history"));
    const QCommandLineOption ownFields(
        QStringLiteral("own-fields"),
        QStringLiteral("add a book field of one's own of every kind, and ISBNs"));
    parser.addOptions({window, next, size, geometry, loans, type, empty, ownFields, menu, changes});
    parser.addHelpOption();
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const QString path = QDir(folder.path()).filePath(QLatin1String(CurrentCatalogue::catalogueFileName));
    try {
        Schema::createCatalogue(path, QStringLiteral("My Book Collection"));
        Connection connection(CurrentCatalogue::connectionStringFor(path));
        connection.open();
        if (!parser.isSet(empty))
            CatalogueGenerator::fillDemo(connection);
        if (parser.isSet(loans))
            addLoansAndWishes(connection);
        if (parser.isSet(ownFields))
            addOwnFields(connection);
        if (parser.isSet(changes))
            makeChanges(connection);
        connection.close();
        CatalogueFile::open(path);
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }

    // No prompt in the way (an empty screen starts adding); any other box is closed and named.
    Prompts::setAll(false);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            std::fprintf(stderr, "tomekeep-screenshot: closed \"%s\"\n", qPrintable(modal->windowTitle()));
            modal->close();
        }
    });
    closer.start(100);

    MDIForm1 main;
    const QStringList wh = parser.value(size).split(u'x');
    main.resize(wh.value(0).toInt(), wh.value(1).toInt());
    main.show();
    main.catalogueOpened();
    ChildWindow* shown = main.showScreen(parser.value(window));
    if (!shown)
        return fail(QStringLiteral("no window named %1").arg(parser.value(window)));
    if (parser.isSet(next)) {
        if (auto* button = shown->findChild<QAbstractButton*>(QStringLiteral("cmdNext")))
            button->click();
    }
    if (parser.isSet(type)) {
        main.quickFilterBox()->setFocus();
        main.quickFilterBox()->setText(parser.value(type));
    }
    // Everything laid out and painted before the picture.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();

    QPixmap picture = main.grab();
    if (parser.isSet(menu)) {
        QMenu* opened = main.menu(parser.value(menu));
        if (!opened)
            return fail(QStringLiteral("no menu named %1").arg(parser.value(menu)));
        // Opened under its title, as a click opens it, and painted where it stands.
        const QRect title = main.menuBar()->actionGeometry(opened->menuAction());
        opened->popup(main.menuBar()->mapToGlobal(title.bottomLeft()));
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        QPainter painter(&picture);
        painter.drawPixmap(main.mapFromGlobal(opened->pos()), opened->grab());
        painter.end();
        opened->hide();
    }
    if (!picture.save(parser.positionalArguments().constFirst()))
        return fail(QStringLiteral("cannot write %1").arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(geometry)) {
        QFile file(parser.value(geometry));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            return fail(QStringLiteral("cannot write %1").arg(parser.value(geometry)));
        QTextStream(&file) << geometryOf(*shown).join(u'\n') << '\n';
    }
    main.closeAllChildren();
    CatalogueFile::close();
    return 0;
}
