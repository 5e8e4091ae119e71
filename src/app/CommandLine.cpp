/*
 * Turns the arguments into a Request and acts on it when no main window is wanted. The caller
 * gives parse the arguments without the program's name, then hands the result, with argc and argv
 * as the program got them, to runWithoutWindow, which yields an exit code or nothing. One table of
 * headless commands feeds the parsing, the usage line and the help text, so a new row reaches all
 * three. Help, version and argument errors are printed with plain stdio, before any application
 * object exists.
 */
#include "CommandLine.h"

#include "backup/Backups.h"
#include "catalogue/ReportExport.h"
#include "exchange/CsvExchange.h"
#include "jet/JetImport.h"
#include "lookup/LookupCommand.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

#ifndef TOMEKEEP_VERSION
#define TOMEKEEP_VERSION "unknown"
#endif

namespace CommandLine {

namespace {

const QString helpOption = QStringLiteral("--help");
const QString versionOption = QStringLiteral("--version");

// Qt's own options that the main window's application object reads (and removes) itself, and
// whether each takes a value.
struct QtOption
{
    const char* name;
    bool takesValue;
};
// parse refuses an option that is absent here as unknown, even if Qt would accept it. A wrong
// takesValue would make it read the option's value as a catalogue, or swallow a catalogue as a
// value.
constexpr QtOption qtOptions[] = {
    {"-platform", true},        {"-platformpluginpath", true},
    {"-platformtheme", true},   {"-plugin", true},
    {"-display", true},         {"-style", true},
    {"-stylesheet", true},      {"-geometry", true},
    {"-qwindowgeometry", true}, {"-qwindowtitle", true},
    {"-qwindowicon", true},     {"-session", true},
    {"-reverse", false},        {"-nograb", false},
    {"-dograb", false},         {"-sync", false},
};

const QtOption* qtOptionNamed(const QString& argument)
{
    for (const QtOption& option : qtOptions) {
        if (argument == QLatin1String(option.name))
            return &option;
    }
    return nullptr;
}

const HeadlessCommand* headlessCommandNamed(const QString& argument)
{
    for (const HeadlessCommand& command : headlessCommands()) {
        if (argument == QLatin1String(command.option))
            return &command;
    }
    return nullptr;
}

Request badArguments(const QString& problem)
{
    Request request;
    request.kind = Request::BadArguments;
    request.problem = problem;
    return request;
}

void print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

const QList<HeadlessCommand>& headlessCommands()
{
    // Built once and not changed afterwards, because Request::command points into this list.
    static const QList<HeadlessCommand> commands = {
        {ReportExport::option, "REPORT CATALOGUE OUT.pdf", ReportExport::exportPdf},
        {CsvExchange::exportOption, "books|all|loans|wishlist|goodreads|tellico CATALOGUE OUT",
         CsvExchange::exportCsv},
        {CsvExchange::importOption, "FILE CATALOGUE", CsvExchange::importCsv},
        {Backups::option, "CATALOGUE", Backups::backUpCommand},
        {JetImport::option, "[--progress] JETFILE CATALOGUE", JetImport::importJet},
        {LookupCommand::option, "ISBN|IMAGE", LookupCommand::lookUp},
    };
    return commands;
}

Request parse(const QStringList& arguments)
{
    // A headless command owns every argument after it; it checks them itself.
    if (!arguments.isEmpty()) {
        if (const HeadlessCommand* command = headlessCommandNamed(arguments.constFirst())) {
            Request request;
            request.kind = Request::RunHeadless;
            request.command = command;
            return request;
        }
    }
    Request request;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Arguments are judged from left to right: --help or --version ends the scan at once, so a
        // mistake after it goes unreported, while one before it has already been returned.
        if (argument == helpOption) {
            request.kind = Request::ShowHelp;
            return request;
        }
        if (argument == versionOption) {
            request.kind = Request::ShowVersion;
            return request;
        }
        if (const QtOption* option = qtOptionNamed(argument)) {
            // The increment steps over the value. With -platform offscreen cat.mdb, i goes from 0
            // to 1 here and to 2 in the loop header, where cat.mdb becomes the catalogue. With
            // -platform alone, i reaches 1, the size, so the value is missing.
            if (option->takesValue && ++i >= arguments.size())
                return badArguments(QStringLiteral("option %1 needs a value").arg(argument));
            continue;
        }
        // Stands before the dash test, so that cat.mdb --backup is told about the order instead of
        // being called an unknown option.
        if (headlessCommandNamed(argument))
            return badArguments(QStringLiteral("%1 must come first").arg(argument));
        if (argument.startsWith(u'-'))
            return badArguments(QStringLiteral("unknown option %1").arg(argument));
        if (!request.catalogue.isEmpty())
            return badArguments(QStringLiteral("only one catalogue can be opened"));
        request.catalogue = argument;
    }
    return request;
}

QString usageLine()
{
    QStringList forms{QStringLiteral("[CATALOGUE]"), helpOption, versionOption};
    for (const HeadlessCommand& command : headlessCommands())
        forms.append(QLatin1String(command.option) + u' ' + QLatin1String(command.usage));
    return QStringLiteral("usage: tomekeep ") + forms.join(QStringLiteral(" | ")) + u'\n';
}

QString helpText()
{
    QString text = usageLine();
    text += QStringLiteral(
        "\n"
        "Tomekeep, a catalogue of the books a collector owns.\n"
        "\n"
        "  tomekeep [CATALOGUE]  starts the program; with CATALOGUE (a Tomekeep2000.mdb file, or\n"
        "                        the folder that holds one) it opens that catalogue at start\n"
        "  --help                shows this text\n"
        "  --version             shows the program's version\n");
    // These rows must follow the --version row, since the closing paragraph speaks of the commands
    // after --version.
    for (const HeadlessCommand& command : headlessCommands()) {
        text += QStringLiteral("  %1 %2\n").arg(QLatin1String(command.option), QLatin1String(command.usage));
    }
    text += QStringLiteral(
        "\n"
        "The commands after --version run without a window or display. Exit codes: 0 done, 1 the\n"
        "work failed, 2 bad arguments or a file that is missing or not a catalogue; the reason is\n"
        "printed on standard error.\n");
    return text;
}

QString versionText()
{
    return QStringLiteral("Tomekeep ") + QLatin1String(TOMEKEEP_VERSION) + u'\n';
}

std::optional<int> runWithoutWindow(const Request& request, int argc, char* argv[])
{
    switch (request.kind) {
    case Request::StartWindow:
        return std::nullopt;
    case Request::ShowHelp:
        print(stdout, helpText());
        return 0;
    case Request::ShowVersion:
        print(stdout, versionText());
        return 0;
    case Request::BadArguments:
        print(stderr, QStringLiteral("tomekeep: ") + request.problem + u'\n' + usageLine());
        return 2;
    case Request::RunHeadless:
        break;
    }
    // Scripts run where no display may be: draw off screen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is constructed, so QT_QPA_PLATFORM has to be
    // set before it.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tomekeep"));
    QTextStream errors(stderr);
    // Drops the program's name and the command's option: tomekeep --backup cat.mdb leaves just
    // cat.mdb. parse accepts a headless option only in first place, which is what makes the fixed
    // 2 right.
    return request.command->run(QGuiApplication::arguments().mid(2), errors);
}

} // namespace CommandLine
