#pragma once

#include <QStringList>

class QTextStream;

// `tomekeep --look-up ISBN|IMAGE`: what the first of the chosen sources that knows the book
// answers, one field per line on standard output.
namespace LookupCommand {

inline constexpr char option[] = "--look-up";

// Exit codes: 0 found; 1 not found, or no source could be asked (a sentence for each source on
// `errors`); 2 a malformed ISBN, a picture without a barcode, or bad arguments.
int lookUp(const QStringList& arguments, QTextStream& errors);

} // namespace LookupCommand
