#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// What tells the author, publisher and topic screens apart. The three screens share one
// implementation (ReferenceScreen); everything that differs between them lives here.
namespace ReferenceFamily {

struct Field
{
    enum Kind
    {
        Line,
        Notes,
        Choice
    }; // a text box, a several-line box, an editable drop-down
    QString control;
    QString label;
    QString field;
    QString toolTip;
    Kind kind = Line;
    QStringList choices = {};
};

struct MandatoryField
{
    QString control;
    QString message; // shown when the field is empty
};

// The screen's reaction when the store refuses a delete.
struct RefusedDelete
{
    int number = 0;  // the error number that has a message of its own; 0: none
    QString message; // for that number
    QString title;
    QString otherMessage; // any other refusal: this text, then the store's own description
};

struct Descriptor
{
    QString table;
    QString keyField;
    QString caption; // window caption and heading
    QString browseControl;
    QString browseSource;
    QString lookupControl;
    QString lookupSource;
    bool lookupLoadsFirst = false;
    QString lookupList;
    QString lookupLabel;
    QString lookupField; // shown in the lookup list
    QString lookupToolTip;
    QString keyBox;
    QString keyLabel;
    QString keyToolTip;
    std::vector<Field> fields;
    std::vector<MandatoryField> mandatory; // in the order the full check tests them
    QString focusAfterAdd;
    QString positionNoun; // "Publisher": the position text reads "Publisher 3 of 12"
    QString addedMessage;
    QString addedTitle;
    QString removedMessage;
    QString removedTitle;
    RefusedDelete refusedDelete;
    bool publishersChangeOnClose = false; // closing announces ScreenEvents::publishersChanged
};

const Descriptor& publisher();
const Descriptor& author();
const Descriptor& topic();

// The fixed choices of the author's nationality, in their order.
const QStringList& nationalities();

} // namespace ReferenceFamily
