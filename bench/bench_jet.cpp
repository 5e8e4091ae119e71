// Converting a catalogue kept as a Jet file, beside mdbtools' own mdb-export of the same tables
// to CSV: the conversion reads every row through the same library and must stay within three
// times the export, under 5 s at 32,767 books and under 15 s at 100,000. The window runs it as
// a child process (the program beside the benchmark), which costs the program's start on top.
#include "BenchSupport.h"

#include "jet/JetCatalogueFixture.h"
#include "jet/JetConversion.h"
#include "jet/JetConversionProcess.h"

#include <QCoreApplication>
#include <QEventLoop>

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
    // As the window converts: the program run as a child process.
    if (qEnvironmentVariableIsEmpty("TOMEKEEP_PROGRAM"))
        qputenv("TOMEKEEP_PROGRAM",
                QFile::encodeName(QDir(QCoreApplication::applicationDirPath()).filePath("tomekeep")));
    const double childConversion = Bench::bestOf(2, [&] {
        QFile::remove(target);
        JetConversionProcess conversion(jet, target);
        QEventLoop waiting;
        QObject::connect(&conversion, &JetConversionProcess::finished, &waiting, &QEventLoop::quit);
        conversion.start();
        if (conversion.outcome().kind == JetConversionProcess::Outcome::Running)
            waiting.exec();
        if (conversion.outcome().kind != JetConversionProcess::Outcome::Converted)
            qFatal("the conversion in a child process failed: %s", qPrintable(conversion.outcome().reason));
    });
    const double exportTime = mdbExportTime(jet, folder);
    const double goal = context.books == 32767 ? 5000 : context.books == 100000 ? 15000 : -1;
    report.add(QStringLiteral("convert a Jet catalogue"), context.books, conversion, -1, goal);
    report.add(QStringLiteral("convert a Jet catalogue in a child process"), context.books, childConversion,
               -1, goal);
    report.add(QStringLiteral("mdb-export of its tables to CSV"), context.books, exportTime);
    report.addMeasure(QStringLiteral("Jet conversion / mdb-export"), context.books, conversion / exportTime,
                      QStringLiteral("x"), context.books == 32767 ? 3 : -1);
}

const Bench::Registrar registrar("jet", benchJet);

} // namespace
