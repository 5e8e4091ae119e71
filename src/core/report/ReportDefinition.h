#pragma once

#include <QString>

#include <deque>
#include <vector>

// A report as data: sections of controls laid out in twips (1440 to the inch), bound to the
// rows of a command and its levels. Sections and controls are addressed as the program
// addresses them: by 1-based position in their order, or by name.
namespace Report {

enum class SectionKind
{
    ReportHeader,
    PageHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    PageFooter,
    ReportFooter
};

enum class ControlKind
{
    Label,       // a fixed caption
    TextField,   // a column of the command or of one of its levels
    Rectangle,   // an outline
    Line,        // a rule from the top left to the bottom right corner (height 0: horizontal)
    CurrentDate, // the date the report is laid out
    PageNumber,  // the number of the page it prints on
    TotalPages,  // the number of pages of the whole report
    Picture      // a column holding a picture's bytes (JPEG, PNG), drawn to fit its box
};

enum class Alignment
{
    Left,
    Center,
    Right
};

struct Font
{
    QString family = QStringLiteral("Arial");
    double pointSize = 8.25;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const Font&) const = default;
};

struct Control
{
    QString name;
    ControlKind kind = ControlKind::Label;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    Alignment alignment = Alignment::Left;
    Font font;
    bool canGrow = false;
    QString caption;    // labels
    QString dataMember; // text fields: the level the column belongs to (empty: the section's)
    QString dataField;  // text fields and pictures: the column
    QString format;     // display format of fields and the date ("" shows the value as it is)

    int bottom() const { return top + height; }
    bool operator==(const Control&) const = default;
};

struct Section
{
    QString name;
    SectionKind kind = SectionKind::Detail;
    int height = 0;
    bool keepTogether = false;
    // Group headings stay on the page of the line that follows them.
    bool keepWithNext = false;
    bool pageBreakAfter = false;
    // Group and detail sections: the level of the command whose rows they repeat for.
    QString dataMember;
    std::vector<Control> controls;

    // 1-based; throws std::out_of_range for a position outside the section.
    Control& control(int position);
    const Control& control(int position) const;
    // Case-insensitive; throws std::out_of_range for an unknown name.
    Control& control(const QString& name);
    const Control& control(const QString& name) const;
    Control* findControl(const QString& name);
    const Control* findControl(const QString& name) const;

    Control& addLabel(const QString& name, int left, int top, int width, int height, const QString& caption,
                      Alignment alignment = Alignment::Left);
    Control& addField(const QString& name, int left, int top, int width, int height, const QString& dataField,
                      Alignment alignment = Alignment::Left);
    Control& addControl(const QString& name, ControlKind kind, int left, int top, int width, int height);
    Control& add(Control control);
    bool operator==(const Section&) const = default;
};

struct PageSetup
{
    // A4 portrait.
    int paperWidth = 11906;
    int paperHeight = 16838;
    int leftMargin = 1440;
    int topMargin = 1440;
    int rightMargin = 1440;
    int bottomMargin = 1440;

    int bodyWidth() const { return paperWidth - leftMargin - rightMargin; }
    int bodyHeight() const { return paperHeight - topMargin - bottomMargin; }
    bool operator==(const PageSetup&) const = default;
};

struct Definition
{
    QString name;    // DataReport1
    QString caption; // the preview window's title
    QString title;   // the report's own title (not printed by itself)
    QString dataMember;
    PageSetup page;
    std::deque<Section> sections; // a deque: adding a section keeps references to the others

    // 1-based; throws std::out_of_range for a position outside the report.
    Section& section(int position);
    const Section& section(int position) const;
    // Case-insensitive; throws std::out_of_range for an unknown name.
    Section& section(const QString& name);
    const Section& section(const QString& name) const;
    const Section* findSection(SectionKind kind) const;

    Section& addSection(const QString& name, SectionKind kind, int height, const QString& dataMember = {});
    bool operator==(const Definition&) const = default;
};

} // namespace Report
