// Makes catalogue files: the empty catalogue installed with the program, the demo
// collection, generated collections of any size for benchmarks, and generated catalogues kept
// as classic Jet 4 (or with --jet3, Jet 3) files (with --broken: with rows that break the
// catalogue's rules).
#include "catalogue/CatalogueGenerator.h"
#include "jet/JetCatalogueFixture.h"
#include "store/Connection.h"
#include "store/CurrentCatalogue.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

const char* const usage =
    "usage: tomekeep-makecat empty|demo|generate PATH [BOOKS [AUTHORS]] [--topics-per-book N]\n"
    "       tomekeep-makecat jet PATH BOOKS [--broken] [--jet3]\n";

// Takes "--topics-per-book N" out of the arguments; false when N is not a number from 0 up.
bool takeTopicsPerBook(QStringList& args, double& topicsPerBook)
{
    const qsizetype at = args.indexOf(QStringLiteral("--topics-per-book"));
    if (at < 0)
        return true;
    bool ok = false;
    topicsPerBook = args.value(at + 1).toDouble(&ok);
    args.remove(at, std::min<qsizetype>(2, args.size() - at));
    return ok && topicsPerBook >= 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    CatalogueGenerator::Size size;
    if (!takeTopicsPerBook(args, size.topicsPerBook) || args.size() < 3) {
        std::fputs(usage, stderr);
        return 2;
    }
    const QString kind = args[1];
    const QString path = args[2];
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    try {
        if (kind == QLatin1String("jet")) {
            JetCatalogueFixture::Options options;
            if (args.size() > 3)
                options.books = args[3].toInt();
            options.brokenRows = args.contains(QLatin1String("--broken"));
            if (args.contains(QLatin1String("--jet3")))
                options.version = Jet::Version::Jet3;
            JetCatalogueFixture::create(path, options);
        } else if (kind == QLatin1String("generate")) {
            if (args.size() > 3)
                size.books = args[3].toInt();
            if (args.size() > 4)
                size.authors = args[4].toInt();
            CatalogueGenerator::createGenerated(path, size);
        } else {
            Schema::createCatalogue(path, QStringLiteral("My Book Collection"));
            if (kind == QLatin1String("demo")) {
                Connection connection(CurrentCatalogue::connectionStringFor(path));
                connection.open();
                CatalogueGenerator::fillDemo(connection);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tomekeep-makecat: %s\n", e.what());
        return 1;
    }
    return 0;
}
