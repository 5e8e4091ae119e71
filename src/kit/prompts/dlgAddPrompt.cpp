#include "dlgAddPrompt.h"

#include "Prompts.h"

#include <QVariant>
#include <QWidget>

dlgAddPrompt::dlgAddPrompt(QWidget* parent)
    : PromptDialog(parent, Prompts::addKey, &ScreenDescription::addPrompt, QStringLiteral("Add New Book"),
                   QStringLiteral("OK"), QStringLiteral("Cancel"), true)
{
    setObjectName(QStringLiteral("dlgAddPrompt"));
}

QStringList dlgAddPrompt::linesFor(const ScreenDescription::Prompt& prompt) const
{
    // The search's first line carries its hit count, read from the search that opened us.
    if (!prompt.lines.value(0).contains(QLatin1String("%1")))
        return prompt.lines;
    const QWidget* search = opener();
    const int hits = search ? search->property("HitCount").toInt() : 0;
    QStringList lines = prompt.lines;
    lines[0] = lines[0].arg(hits);
    return lines;
}
