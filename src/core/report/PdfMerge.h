#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Joins PDF files written by QPdfWriter into one document: the pages of each part in order,
// each with its own resources (a part's fonts stay its own), under one page tree, with the
// document information of the first part. Only the plain files QPdfWriter writes are taken:
// a classic cross-reference table, a catalogue that holds nothing but its page tree, and one
// flat page tree. Anything else is refused, so a caller can paint in one piece instead.
namespace Report::PdfMerge {

// The joined document; empty, with `error` set, when a part is not of the form above.
QByteArray merge(const std::vector<QByteArray>& parts, QString* error = nullptr);

} // namespace Report::PdfMerge
