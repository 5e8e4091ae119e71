/*
 * Describes the maintenance screens for publishers, authors and topics as data: table and key, the
 * sources for browsing and lookup, the edit fields, the mandatory ones and the messages. Each
 * description is built on the first call and then shared as a constant for the rest of the
 * program, so callers may keep the reference. Nothing is read from or written to the catalogue
 * here. The control names tie the parts together: those under mandatory and focusAfterAdd must
 * also appear among the fields of the same description, so a control has to be renamed in all
 * these places.
 */
#include "ReferenceFamily.h"

#include "catalogue/ScreenStatements.h"
#include "store/DbError.h"
#include "window/MessageBox.h"

namespace ReferenceFamily {

namespace {

// Authors and topics lose their book links with them, so a refusal is unexpected there:
// the user is told, and the row stays.
RefusedDelete unexpectedRefusal(const QString& noun, const QString& title)
{
    // Has 0 where publisher() gives DbError::RelatedRecords, and an empty message, since there is
    // no advice to offer for a refusal nobody expects. The noun completes the sentence: "author"
    // gives "The author could not be removed:".
    return {0, {}, title, QStringLiteral("The %1 could not be removed:").arg(noun)};
}

} // namespace

// The choices offered for an author's nationality, in alphabetical order. The list is built once
// and lives as long as the program, so the reference stays valid.
const QStringList& nationalities()
{
    static const QStringList list{"American", "Australian", "Austrian",  "Belgian", "British",
                                  "Canadian", "Danish",     "Dutch",     "French",  "German",
                                  "Greek",    "Isreali",    "Norwegian", "Polish",  "Portuguese",
                                  "Russian",  "Spanish",    "Swedish",   "Swiss",   "Turkish"};
    return list;
}

// The one description of the three with a refusal that is expected: books refer to their
// publisher, so deleting one in use fails with RelatedRecords, and the message tells the user to
// give those books another publisher first. It is also the only one to set
// publishersChangeOnClose, as the other two screens do not edit publishers.
const Descriptor& publisher()
{
    // Designated initialisers must keep the order in which Descriptor declares its members, so a
    // new entry goes where its member stands there. An ampersand in a caption marks the letter
    // used with Alt; the list and the three fields here use P, U, C and S, which must stay
    // different from one another.
    static const Descriptor d{
        .table = "tblPublisher",
        .keyField = "PublisherID",
        .caption = "Publisher Maintenance",
        .browseControl = "adoPublisher",
        .browseSource = ScreenStatements::publisherLookup,
        .lookupControl = "adoPublisherLkup",
        .lookupSource = ScreenStatements::publisherLookupByName,
        .lookupLoadsFirst = false,
        .lookupList = "dboPublisherLkup",
        .lookupLabel = "&Publisher List ",
        .lookupField = "PublisherName",
        .lookupToolTip = "Pick a publisher from the drop down list for editting",
        .keyBox = "txtPublisherID",
        .keyLabel = "Publisher ID",
        .keyToolTip = {},
        .fields = {{"txtPublisherName", "P&ublisher Name", "PublisherName",
                    "Enter publisher name - Mandatory field"},
                   {"txtPublisherPlace", "Publisher Pla&ce", "PublisherPlace",
                    "Enter publishers location - optional field"},
                   {"txtPublisherNotes", "Note&s", "PublisherNotes",
                    "Notes about the publisher - optional field", Field::Notes}},
        .mandatory = {{"txtPublisherName", "Please enter a Publisher name"}},
        .focusAfterAdd = "txtPublisherName",
        .positionNoun = "Publisher",
        .addedMessage = "New Publisher Sucessfully added",
        .addedTitle = "Add New Publisher",
        .removedMessage = "Publisher Successfully removed",
        .removedTitle = "Delete Publisher",
        .refusedDelete = {DbError::RelatedRecords,
                          MsgBox::lines({"Publisher in use, please re-assign any books",
                                         "using this publisher to another publisher!"}),
                          "Maintain Publisher", "The publisher could not be removed:"},
        .publishersChangeOnClose = true,
    };
    return d;
}

// Only the surname is mandatory, and the lookup list goes by it too, yet after an add the focus
// goes to the first name because that is the first field. Unlike the publisher's, the lookup here
// is marked to load first.
const Descriptor& author()
{
    // The nationality is the one field of kind Choice, and it takes its list from nationalities(),
    // which the first call here therefore builds as well if nobody has asked for it yet.
    static const Descriptor d{
        .table = "tblAuthor",
        .keyField = "AuthorID",
        .caption = "Author Maintenance",
        .browseControl = "adoAuthor",
        .browseSource = ScreenStatements::authorBrowse,
        .lookupControl = "adoAuthorLkup",
        .lookupSource = ScreenStatements::authorLookup,
        .lookupLoadsFirst = true,
        .lookupList = "dboAuthorLkup",
        .lookupLabel = "Auth&or List ",
        .lookupField = "AuthorSurname",
        .lookupToolTip = "You can pick an Author from the list for editting.",
        .keyBox = "txtAuthorID",
        .keyLabel = "Author ID",
        .keyToolTip = "Display only field, shows unique book id. Shown on reports.",
        .fields = {{"txtAuthorFirstName", "Author Firstna&me", "AuthorFirstName",
                    "Enter author firstname here - Optional"},
                   {"txtAuthorSurname", "Author &Surname", "AuthorSurname",
                    "Enter author surname here - Mandatory"},
                   {"cboAuthorNationality", "A&uthor Nationality", "AuthorNationality",
                    "Pick author nationality from the list - Optional", Field::Choice, nationalities()},
                   {"txtAuthorNotes", "Note&s", "AuthorNotes",
                    "You may enter notes about the author here - Optional", Field::Notes}},
        .mandatory = {{"txtAuthorSurname", "Please enter the Author surname"}},
        .focusAfterAdd = "txtAuthorFirstName",
        .positionNoun = "Author",
        .addedMessage = "New Author Sucessfully added",
        .addedTitle = "Add New Author",
        .removedMessage = "Author Successfully removed",
        .removedTitle = "Delete Author",
        .refusedDelete = unexpectedRefusal("author", "Delete Author"),
        .publishersChangeOnClose = false,
    };
    return d;
}

// Both fields are mandatory here, each with its own message, while the other two descriptions
// demand a single one. As with authors, the lookup is marked to load first and a refused delete
// gets the general wording.
const Descriptor& topic()
{
    // The lookup field TopicDescription is also the column of the first edit field, so a change of
    // the column's name has to be made in both, and in the statements used as sources wherever
    // they name it.
    static const Descriptor d{
        .table = "tblTopic",
        .keyField = "TopicID",
        .caption = "Topic Maintenance",
        .browseControl = "adoTopic",
        .browseSource = ScreenStatements::topicBrowse,
        .lookupControl = "adoTopicLkup",
        .lookupSource = ScreenStatements::topicLookup,
        .lookupLoadsFirst = true,
        .lookupList = "dboTopicLkup",
        .lookupLabel = "T&opic List ",
        .lookupField = "TopicDescription",
        .lookupToolTip = "Pick a topic from the drop down list for editting",
        .keyBox = "txtTopicID",
        .keyLabel = "&Topic ID",
        .keyToolTip = {},
        .fields = {{"txtTopicDescription", "Topic &Description", "TopicDescription",
                    "ENter topic description - mandatory field"},
                   {"txtTopicNotes", "Topic N&otes:", "TopicNotes", "Enter topic notes - optional field",
                    Field::Notes}},
        // The notes are mandatory here although their tool tip says otherwise.
        .mandatory = {{"txtTopicDescription", "Please enter a topic description"},
                      {"txtTopicNotes", "Please enter topic notes"}},
        .focusAfterAdd = "txtTopicDescription",
        .positionNoun = "Topic",
        .addedMessage = "New topic Sucessfully added",
        .addedTitle = "Add New Topic",
        .removedMessage = "Topic Successfully removed",
        .removedTitle = "Delete Topic",
        .refusedDelete = unexpectedRefusal("topic", "Delete Topic"),
        .publishersChangeOnClose = false,
    };
    return d;
}

} // namespace ReferenceFamily
