// The author screen on a catalogue of 32,767 authors: opening it and picking from its lookup.
#include "BenchSupport.h"

#include "catalogue/CatalogueGenerator.h"
#include "data/DataCombo.h"
#include "reference/frmAuthor.h"
#include "store/CurrentCatalogue.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <memory>

namespace {

// Serves both as the number of authors generated and as the one catalogue size at which this group
// runs.
constexpr int authorCount = 32767;
constexpr double targetMs = 300;

// Builds a catalogue of its own in the scratch folder, since the shared one is not generated with
// this number of authors on request.
QString authorCatalogue(const Bench::Context& context)
{
    const QString dir = QDir(context.workDir).filePath(QStringLiteral("authors"));
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QString::fromLatin1(CurrentCatalogue::catalogueFileName));
    if (!QFile::exists(path))
        CatalogueGenerator::createGenerated(path, CatalogueGenerator::Size{context.books, authorCount});
    return path;
}

void benchReference(const Bench::Context& context, Bench::Report& report)
{
    if (context.books != authorCount)
        return;
    const QString path = authorCatalogue(context);
    // Set before the screen is built, and cleared only after it is destroyed.
    CurrentCatalogue::instance().setPath(path);
    const QString source = QStringLiteral("select * from tblAuthor order by AuthorSurname");
    // The baseline is two full reads of the table: 40 ms for one gives 80.
    const double sqlite = 2 * Bench::sqliteTime(path, source);

    std::unique_ptr<frmAuthor> screen;
    const double open = Bench::bestOf(3, [&] {
        // Destroying the previous window counts in the later runs; the last window stays open for
        // the pick.
        screen.reset();
        screen = std::make_unique<frmAuthor>();
        screen->show();
        screen->notifyActivated();
        QApplication::processEvents();
    });
    report.add(QStringLiteral("open the author screen (32,767 authors)"), context.books, open, sqlite,
               targetMs);

    auto* lookup = screen->findChild<DataCombo*>(QStringLiteral("dboAuthorLkup"));
    const int lastRow = lookup->count() - 1;
    const double pick = Bench::bestOf(3, [&] {
        lookup->setCurrentIndex(lastRow);
        // Qt emits activated only for a user's choice, so setting the index in code needs this
        // signal as well. In later runs the index is unchanged and the signal alone repeats the
        // pick.
        emit lookup->activated(lastRow);
        QApplication::processEvents();
    });
    report.add(QStringLiteral("author lookup pick of the last author"), context.books, pick, -1, targetMs);

    screen->closeWithoutAsking();
    screen.reset();
    CurrentCatalogue::instance().setPath(QString());
}

const Bench::Registrar registrar("reference", benchReference);

} // namespace
