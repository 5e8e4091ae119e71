// Converting a catalogue kept as a Jet file, beside mdbtools' own mdb-export of the same tables
// to CSV: the conversion reads every row through the same library and must stay within three
// times the export, under 5 s at 32,767 books and under 15 s at 100,000.
#include "BenchSupport.h"

#include "jet/JetCatalogueFixture.h"
#include "jet/JetConversion.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

const QStringList jetTables{"tblPublisher",  "tblAuthor",    "tblTopic",           "tblBook",
                            "tblBookAuthor", "tblBookTopic", "tblCatalogueControl"};

double mdbExportTime(const QString& jet, const QString& folder)
{
    return Bench::bestOf(2, [&] {
        for (const QString& table : jetTables) {
            QProcess process;
            process.setStandardOutputFile(QDir(folder).filePath(table + QStringLiteral(".csv")));
            process.start(QStringLiteral("mdb-export"), {jet, table});
            process.waitForFinished(-1);
        }
    });
}

void benchJet(const Bench::Context& context, Bench::Report& report)
{
    const QString folder = QDir(context.workDir).filePath(QStringLiteral("jet"));
    QDir().mkpath(folder);
    const QString jet = QDir(folder).filePath(QStringLiteral("catalogue (Jet).mdb"));
    const QString target = QDir(folder).filePath(QStringLiteral("Tomekeep2000.mdb"));
    QFile::remove(jet);
    JetCatalogueFixture::writeJet(context.catalogPath, jet);

    const double conversion = Bench::bestOf(2, [&] {
        QFile::remove(target);
        JetConversion::convert(jet, target);
    });
    const double exportTime = mdbExportTime(jet, folder);
    const double goal = context.books == 32767 ? 5000 : context.books == 100000 ? 15000 : -1;
    report.add(QStringLiteral("convert a Jet catalogue"), context.books, conversion, -1, goal);
    report.add(QStringLiteral("mdb-export of its tables to CSV"), context.books, exportTime);
    report.addMeasure(QStringLiteral("Jet conversion / mdb-export"), context.books, conversion / exportTime,
                      QStringLiteral("x"), context.books == 32767 ? 3 : -1);
}

const Bench::Registrar registrar("jet", benchJet);

} // namespace
