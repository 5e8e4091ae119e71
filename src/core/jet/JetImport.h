#pragma once

#include <QStringList>

class QTextStream;

// Converting a Jet catalogue without a window, for scripts:
//   tomekeep --import-jet JETFILE CATALOGUE
// writes a new catalogue CATALOGUE (a file that must not exist yet, or a folder to hold
// Tomekeep2000.mdb) from the Jet catalogue JETFILE and prints what came across. CATALOGUE naming
// JETFILE itself converts it in place, keeping the original beside it as File > Open does.
namespace JetImport {

constexpr const char* option = "--import-jet";

// `arguments` are the two after the option; the summary goes to standard output, messages to
// `errors`. Returns 0 done, 1 the conversion failed (a damaged or protected file, a write that
// failed), 2 bad arguments, an existing catalogue, or a file that is not a Jet catalogue.
int importJet(const QStringList& arguments, QTextStream& errors);

} // namespace JetImport
