#pragma once

#include <QStringList>

class QTextStream;

// Converting a Jet catalogue without a window, for scripts:
//   tomekeep --import-jet [--progress] JETFILE CATALOGUE
// writes a new catalogue CATALOGUE (a file that must not exist yet, or a folder to hold
// Tomekeep2000.mdb) from the Jet catalogue JETFILE and prints what came across. CATALOGUE naming
// JETFILE itself converts it in place, keeping the original beside it as File > Open does.
//
// The window runs this command rather than reading a Jet file itself (JetConversionProcess):
// a crash of the Jet library on a damaged file then ends only the command, which removes its
// unfinished file and exits 1 saying the file is damaged.
namespace JetImport {

constexpr const char* option = "--import-jet";
// With it the command prints how far it is, a line "progress DONE TOTAL" now and then, and
// once done the line "summary" before the summary: for the window that runs it.
constexpr const char* progressOption = "--progress";
constexpr const char* summaryLine = "summary";

// `arguments` are the ones after the option; the summary goes to standard output, messages to
// `errors`. Returns 0 done, 1 the conversion failed (a damaged or protected file, a write that
// failed, Ctrl+C), 2 bad arguments, an existing catalogue, or a file that is not a Jet catalogue.
int importJet(const QStringList& arguments, QTextStream& errors);

// The line the command writes to standard error when it fails, and the reason found again in
// what it wrote (empty when no such line is there).
QString failureLine(const QString& source, const QString& reason);
QString reasonIn(const QString& errorOutput, const QString& source);

// The reason given when the Jet library crashed on the file.
QString crashReason();

} // namespace JetImport
