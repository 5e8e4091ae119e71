#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

// The program's command line, decided before any window exists. A headless command (an export,
// an import, a backup) runs on a windowless application object and needs no display; so do
// --help and --version; anything else starts the main window.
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

// What the arguments ask for.
struct Request
{
    enum Kind
    {
        StartWindow, // the main window, optionally on `catalogue`
        ShowHelp,
        ShowVersion,
        RunHeadless, // `command`
        BadArguments // `problem` says why
    };
    Kind kind = StartWindow;
    const HeadlessCommand* command = nullptr;
    QString catalogue; // a path as given; empty: none
    QString problem;
};

// Reads the arguments after the program's name. Options of Qt's own that the window accepts
// (-platform NAME, -style NAME, -reverse ...) pass through to it.
Request parse(const QStringList& arguments);

// "usage: tomekeep [CATALOGUE] | --help | ...": every option, the headless commands from their
// table.
QString usageLine();
// The usage line, then what each form does and the exit codes.
QString helpText();
// "Tomekeep 1.0.0"
QString versionText();

// Decides the command line: prints help, the version or the usage and returns the exit code
// (0, or 2 for bad arguments), or runs a headless command and returns its exit code. Returns
// nothing when the main window should start.
std::optional<int> runWithoutWindow(const Request& request, int argc, char* argv[]);

} // namespace CommandLine
