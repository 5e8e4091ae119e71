#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

// Joins PDF files written by QPdfWriter into one document: the pages of each part in order,
// each with its own resources (a part's fonts stay its own), under one page tree, with the
// document information of the first part. Only the plain files QPdfWriter writes are taken:
// a classic cross-reference table, a catalogue that holds nothing but its page tree, and one
// flat page tree. Anything else is refused, so a caller can paint in one piece instead.
namespace Report::PdfMerge {

// Where a page of the joined document comes from: a part, and the page's place in it (from 0).
struct PagePlace
{
    int part = 0;
    int page = 0;
};

// Takes the joined document's bytes in order; false when they cannot be written.
using Output = std::function<bool(QByteArrayView bytes)>;

// Writes the joined document of the part files to `out`, reading a few parts at a time, so
// the memory it takes is that of a few parts whatever the document's length. The pages come
// in the parts' order, or in `order` when given (which must name every page of every part
// once). Each part file is removed as soon as it has been read.
// False, with `error` set, when a part is not of the form above or cannot be read, the
// order does not fit the parts, or `out` refuses a write (the reason is then the writer's own).
bool mergeFiles(const std::vector<QString>& parts, const Output& out, QString* error = nullptr,
                const std::vector<PagePlace>& order = {});

// The joined document of parts held in memory; empty, with `error` set, when one is refused.
QByteArray merge(const std::vector<QByteArray>& parts, QString* error = nullptr);

} // namespace Report::PdfMerge
