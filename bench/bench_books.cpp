// The book screen: the catalogue opening with its hidden load, showing it, Next in the
// middle, a pick of the last title, Confirm Add and Delete.
#include "BenchSupport.h"

#include "CatalogueFile.h"
#include "MDIForm1.h"
#include "books/frmBookMaintenance.h"
#include "catalogue/ScreenStatements.h"
#include "data/DataCombo.h"
#include "data/DataControl.h"
#include "prompts/Prompts.h"
#include "store/Recordset.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>
#include <numeric>
#include <vector>

namespace {

// Looks a control up by its object name and type. findChild gives null when nothing matches, and
// the callers below use the pointer unchecked, so a control renamed on the screen shows up here
// only at run time.
template <typename T> T* child(QWidget* screen, const char* name)
{
    return screen->findChild<T*>(QLatin1String(name));
}

// Enters one book twice over, into the recordset's fields and into the controls. Call it between
// addAction, which starts the new row, and confirmAdd, which stores it.
void fillNewBook(frmBookMaintenance* books)
{
    Recordset& rows = books->findChild<DataControl*>(QStringLiteral("adoBook"))->recordset();
    const QList<QPair<QString, QVariant>> values{{"BookDescription", "Zzz Benchmark Title"},
                                                 {"BookPrice", 12.5},
                                                 {"BookPagesText", 300},
                                                 {"BookCover", "Boxed"},
                                                 {"BookCondition", "Good"},
                                                 {"BookPublisherId", 1}};
    for (const auto& [field, value] : values)
        rows.setValue(field, value);
    // The mandatory checks read the controls' texts.
    child<QPlainTextEdit>(books, "txtDescription")->setPlainText(QStringLiteral("Zzz Benchmark Title"));
    child<QLineEdit>(books, "txtPrice")->setText(QStringLiteral("12.5"));
    child<QLineEdit>(books, "txtPages")->setText(QStringLiteral("300"));
    child<QComboBox>(books, "cboCover")->setEditText(QStringLiteral("Boxed"));
    child<QComboBox>(books, "cboCondition")->setEditText(QStringLiteral("Good"));
    auto* publisher = child<DataCombo>(books, "cboPublisher");
    publisher->setCurrentIndex(0);
    publisher->setText(publisher->itemText(0));
}

void benchBooks(const Bench::Context& context, Bench::Report& report)
{
    const int n = context.books;
    const auto target = [n](double ms) { return n == 32767 ? ms : -1.0; };
    const QString path = context.freshCopy(QStringLiteral("books"));
    Prompts::setAll(false);
    Bench::MessageCloser closer;

    auto main = std::make_unique<MDIForm1>();
    main->show();
    // What the timed open reads: the whole-file check of the catalogue, then the screen's
    // books, its lookup list, the publisher list and the author lookup. The open and these
    // statements take turns; each statement's time is the best of its runs.
    std::vector<std::unique_ptr<Bench::SqliteRead>> sqliteReads;
    for (const QLatin1String statement :
         {QLatin1String("PRAGMA quick_check"), ScreenStatements::books, ScreenStatements::bookLookup,
          ScreenStatements::bookPublishers, ScreenStatements::authorLookup})
        sqliteReads.push_back(std::make_unique<Bench::SqliteRead>(path, statement));
    std::vector<double> sqliteBest(sqliteReads.size(), 1e300);
    double load = 1e300;
    for (int run = 0; run < Bench::readRunsFor(n); ++run) {
        // Each open starts from a closed catalogue and no screens; the last run's teardown is
        // no part of the open.
        main->closeAllChildren();
        CatalogueFile::close();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // As a user's open: its checks, and the reads it begins while the file is checked.
        load = std::min(load, Bench::bestOf(1, [&] { main->openAtStart(path); }));
        for (std::size_t i = 0; i < sqliteReads.size(); ++i)
            sqliteBest[i] = std::min(sqliteBest[i], sqliteReads[i]->time());
    }
    const double sqlite = std::accumulate(sqliteBest.cbegin(), sqliteBest.cend(), 0.0);
    report.add(QStringLiteral("book screen: open catalogue, hidden load"), n, load, sqlite, sqlite * 1.5);

    auto* books = qobject_cast<frmBookMaintenance*>(main->screen(QStringLiteral("frmBookMaintenance")));
    const double show = Bench::bestOf(1, [&] { main->showScreen(QStringLiteral("frmBookMaintenance")); });
    report.add(QStringLiteral("book screen: show"), n, show, -1, target(50));

    Recordset& rows = books->findChild<DataControl*>(QStringLiteral("adoBook"))->recordset();
    const double next = Bench::bestOf(3, [&] {
        rows.setAbsolutePosition(n / 2);
        books->moveNext();
    });
    report.add(QStringLiteral("book screen: Next in the middle"), n, next, -1, target(50));

    auto* lookup = child<DataCombo>(books, "dboBookLkup");
    const double pick = Bench::bestOf(3, [&] {
        books->moveFirst();
        lookup->setCurrentIndex(lookup->count() - 1);
        books->lookupPicked();
    });
    report.add(QStringLiteral("book screen: lookup pick of the last title"), n, pick, -1, 20);

    double add = 1e300;
    double remove = 1e300;
    for (int i = 0; i < 3; ++i) {
        books->addAction();
        fillNewBook(books);
        add = std::min(add, Bench::bestOf(1, [&] { books->confirmAdd(); }));
        remove = std::min(remove, Bench::bestOf(1, [&] { books->deleteAction(); }));
    }
    report.add(QStringLiteral("book screen: Confirm Add"), n, add, -1, 20);
    report.add(QStringLiteral("book screen: Delete"), n, remove, -1, 20);

    main->closeAllChildren();
    main.reset();
    CatalogueFile::close();
}

const Bench::Registrar registrar("books", benchBooks);

} // namespace
