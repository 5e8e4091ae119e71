#include "dlgAddPrompt.h"

#include "Prompts.h"

#include <QVariant>
#include <QWidget>

namespace {

const QString mandatoryNote = QStringLiteral("Note: manditory fields are highlighted in yellow");
const QString searchCaller = QStringLiteral("frmSearch");

QList<PromptDialog::Text> addTexts()
{
    return {
        {QStringLiteral("frmBookMaintenance"),
         QStringLiteral("Add New Book"),
         {QStringLiteral("Enter Book details then confirm or cancel, then "),
          QStringLiteral("allocate topic(s) and author(s)."), QString(), mandatoryNote}},
        {QStringLiteral("frmAuthor"),
         QStringLiteral("Add New Author"),
         {QStringLiteral("Enter Author details then confirm or cancel."), QString(), mandatoryNote}},
        {QStringLiteral("frmTopic"),
         QStringLiteral("Add New Topic"),
         {QStringLiteral("Enter Topic details then confirm or cancel."), QString(), mandatoryNote}},
        {QStringLiteral("frmPublisher"),
         QStringLiteral("Add New Publisher"),
         {QStringLiteral("Enter Publisher details then confirm or cancel."), QString(), mandatoryNote}},
        // The search's lines are built from its hit count when the dialog is set up.
        {searchCaller, QStringLiteral("Search Results"), {}},
    };
}

} // namespace

dlgAddPrompt::dlgAddPrompt(QWidget* parent)
    : PromptDialog(parent, Prompts::addKey, QStringLiteral("Add New Book"), addTexts(), QStringLiteral("OK"),
                   QStringLiteral("Cancel"), true)
{
    setObjectName(QStringLiteral("dlgAddPrompt"));
}

QStringList dlgAddPrompt::linesFor(const Text& text) const
{
    if (text.caller != searchCaller)
        return text.lines;
    const QWidget* search = Prompts::findScreen(searchCaller, parentWidget());
    const int hits = search ? search->property("HitCount").toInt() : 0;
    return {QStringLiteral("The search found %1 Books, ").arg(hits), QString(),
            QStringLiteral("Would you like to see the results?")};
}
