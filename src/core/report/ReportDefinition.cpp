/*
 * Builds a report definition and looks up its sections and their controls. Positions count from 1
 * and names ignore case; both lookups go through the templates at the top and throw
 * std::out_of_range when nothing matches, while findControl() and findSection() give null instead.
 * The adding functions append to a list and return a reference to the stored item, so the caller
 * can go on setting it.
 */
#include "ReportDefinition.h"

#include <stdexcept>

namespace Report {
namespace {

// In a list of 3, position 1 gives list[0] and 3 gives list[2], while 0 and 4 throw.
template <typename List> auto& at(List& list, int position, const char* what)
{
    if (position < 1 || position > int(list.size()))
        throw std::out_of_range(std::string(what) + " " + std::to_string(position) + " does not exist");
    return list[position - 1];
}

// Of several matching names the first in the list wins.
template <typename List> auto* find(List& list, const QString& name)
{
    for (auto& item : list) {
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    }
    // decltype does not evaluate list[0], so an empty list is no problem; it only gives the null
    // pointer the same type as &item, const or not.
    return static_cast<decltype(&list[0])>(nullptr);
}

template <typename Item> Item& required(Item* item, const QString& name, const char* what)
{
    if (!item)
        throw std::out_of_range(std::string(what) + " " + name.toStdString() + " does not exist");
    return *item;
}

} // namespace

Control& Section::control(int position)
{
    return at(controls, position, "Control");
}

const Control& Section::control(int position) const
{
    return at(controls, position, "Control");
}

Control& Section::control(const QString& name)
{
    return required(findControl(name), name, "Control");
}

const Control& Section::control(const QString& name) const
{
    return required(findControl(name), name, "Control");
}

Control* Section::findControl(const QString& name)
{
    return find(controls, name);
}

const Control* Section::findControl(const QString& name) const
{
    return find(controls, name);
}

Control& Section::add(Control control)
{
    controls.push_back(std::move(control));
    return controls.back();
}

Control& Section::addLabel(const QString& name, int left, int top, int width, int height,
                           const QString& caption, Alignment alignment)
{
    Control& c = addControl(name, ControlKind::Label, left, top, width, height);
    c.caption = caption;
    c.alignment = alignment;
    return c;
}

Control& Section::addField(const QString& name, int left, int top, int width, int height,
                           const QString& dataField, Alignment alignment)
{
    Control& c = addControl(name, ControlKind::TextField, left, top, width, height);
    // Not a parameter but the section's own member, so the field takes the value set at this
    // moment; changing the section later does not reach it.
    c.dataMember = dataMember;
    c.dataField = dataField;
    c.alignment = alignment;
    return c;
}

Control& Section::addControl(const QString& name, ControlKind kind, int left, int top, int width, int height)
{
    Control c;
    c.name = name;
    c.kind = kind;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    return add(std::move(c));
}

Section& Definition::section(int position)
{
    return at(sections, position, "Section");
}

const Section& Definition::section(int position) const
{
    return at(sections, position, "Section");
}

Section& Definition::section(const QString& name)
{
    return required(find(sections, name), name, "Section");
}

const Section& Definition::section(const QString& name) const
{
    return required(find(sections, name), name, "Section");
}

// Gives the first section of that kind in list order, so later ones of the same kind are not
// reached through it.
const Section* Definition::findSection(SectionKind kind) const
{
    for (const Section& s : sections) {
        if (s.kind == kind)
            return &s;
    }
    return nullptr;
}

Section& Definition::addSection(const QString& name, SectionKind kind, int height, const QString& member)
{
    Section s;
    s.name = name;
    s.kind = kind;
    s.height = height;
    s.dataMember = member;
    sections.push_back(std::move(s));
    return sections.back();
}

} // namespace Report
