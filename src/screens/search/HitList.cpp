/*
 * Counts the rows of a search, rewrites the hit list, and gets the book screen loaded afresh so
 * that it picks the list up. `fill` works on the caller's connection, while `fillWithBook` opens
 * one of its own. `showBook` joins the two halves in order: the list is written first, and the
 * screen is opened only if that worked.
 */
#include "HitList.h"

#include "catalogue/ScreenStatements.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "window/ChildWindow.h"
#include "window/MessageBox.h"
#include "window/ScreenHost.h"

#include <QSqlQuery>

namespace HitList {
namespace {

const QString bookScreen = QStringLiteral("frmBookMaintenance");

} // namespace

int count(Connection& connection, const QString& selectStatement)
{
    QSqlQuery hits = connection.select(selectStatement);
    int found = 0;
    while (hits.next())
        ++found;
    // `next()` also gives false when a step fails, so without this check a read that broke off
    // would pass for a smaller count.
    connection.throwIfCutShort(hits);
    return found;
}

void fill(Connection& connection, const QString& selectStatement)
{
    connection.inTransaction([&] {
        connection.execute(ScreenStatements::clearHitList);
        connection.execute(ScreenStatements::fillHitList + selectStatement);
    });
}

void fillWithBook(qint64 bookId)
{
    Connection connection(CurrentCatalogue::instance().connectionString());
    connection.open();
    connection.inTransaction([&] {
        connection.execute(ScreenStatements::clearHitList);
        connection.execute(QString(ScreenStatements::fillHitListWithBook).arg(bookId));
    });
}

bool showInBookScreen()
{
    CurrentCatalogue& catalogue = CurrentCatalogue::instance();
    // Set before the book screen loads; each path below that gives false clears it again.
    catalogue.setFilterPending(true);
    ScreenHost* main = ScreenHost::instance();
    if (!main) {
        catalogue.setFilterPending(false);
        return false;
    }
    if (ChildWindow* open = main->screen(bookScreen)) {
        open->close();
        // A refused close leaves the screen loaded, so its state is asked before showing it again.
        if (!open->isUnloaded()) {
            catalogue.setFilterPending(false);
            main->bringToFront(open);
            return false;
        }
    }
    if (!main->showScreen(bookScreen)) {
        catalogue.setFilterPending(false);
        return false;
    }
    return true;
}

bool showBook(QWidget* parent, qint64 bookId, const QString& title)
{
    try {
        fillWithBook(bookId);
    } catch (const DbError& e) {
        MsgBox::show(parent, e.description, MsgBox::Ok, MsgBox::Exclamation, title);
        return false;
    }
    return showInBookScreen();
}

} // namespace HitList
