/*
 * Sets up the shared dialog with the delete setting, Yes and No buttons and no picture.
 */
#include "dlgDelPrompt.h"

#include "Prompts.h"

dlgDelPrompt::dlgDelPrompt(QWidget* parent)
    : PromptDialog(parent, Prompts::deleteKey, &ScreenDescription::deletePrompt,
                   QStringLiteral("Dialog Caption"), QStringLiteral("Yes"), QStringLiteral("No"), false)
{
    setObjectName(QStringLiteral("dlgDelPrompt"));
}
