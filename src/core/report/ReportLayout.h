#pragma once

#include "ReportDefinition.h"

#include <QByteArray>
#include <QRect>
#include <QString>

#include <vector>

// The pages of a laid-out report: every item where it prints, with its text resolved, in
// twips from the top left corner of the paper. Painting needs nothing else.
namespace Report {

struct Item
{
    enum Kind : quint8
    {
        Text,
        Rectangle,
        Line,
        Picture
    };
    // Page numbers are filled in where the item lands, page totals once all pages are known.
    enum Field : quint8
    {
        Fixed,
        PageNumber,
        TotalPages
    };
    Kind kind = Text;
    Field field = Fixed;
    Alignment alignment = Alignment::Left;
    // Text that does not fit is cut off at the box; a growing control has a box that fits it.
    bool clip = true;
    // Measured to fit its box whole: nothing to cut off, so it is painted without a clip.
    bool fits = false;
    quint16 font = 0; // index into Layout::fonts
    QRect rect;
    // A picture's bytes in its Page::pictures; -1 for an empty picture (and every other kind).
    qint32 picture = -1;
    QString text;
    QString section; // the names of the section and control it comes from
    QString control;
};

struct Page
{
    int number = 0; // 1-based
    std::vector<Item> items;
    // The pictures its items draw, as the rows hold them (shared with the rows, not copied).
    std::vector<QByteArray> pictures;

    // Items in print order; nullptr when the page has no item of that control.
    const Item* find(const QString& control, int occurrence = 0) const;
    std::vector<const Item*> all(const QString& control) const;
    // Every text on the page, in print order, one per line.
    QString text() const;
};

struct Layout
{
    PageSetup page;
    std::vector<Font> fonts;
    std::vector<Page> pages;
    bool cancelled = false;

    int pageCount() const { return int(pages.size()); }
};

} // namespace Report
