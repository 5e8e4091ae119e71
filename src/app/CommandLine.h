#pragma once

#include <QStringList>

class QTextStream;

// The program's command line, decided before any window exists. A headless command (an export,
// an import, a backup) runs on a windowless application object and needs no display; anything
// else starts the main window.
namespace CommandLine {

// Runs one headless command: `arguments` are the ones after its option; messages go to `errors`.
// Returns the exit code: 0 done, 1 the work failed, 2 bad arguments or a file that is missing or
// not a catalogue.
using Run = int (*)(const QStringList& arguments, QTextStream& errors);

struct HeadlessCommand
{
    const char* option; // "--export-pdf"
    const char* usage;  // "REPORT CATALOGUE OUT.pdf"
    Run run;
};

// Every headless command, in the order the usage text lists them.
const QList<HeadlessCommand>& headlessCommands();

// The headless command that the arguments name, or null when the main window should start.
const HeadlessCommand* headlessCommandOf(int argc, char* argv[]);

// Runs `command` with its own windowless application object; returns its exit code.
int runHeadless(const HeadlessCommand& command, int argc, char* argv[]);

// `tomekeep CATALOGUE`: the catalogue to open at start, from the arguments after the program's
// name; a folder stands for the catalogue file inside it. Empty when no catalogue is named.
QString startupCatalogue(const QStringList& arguments);

} // namespace CommandLine
