/*
 * Writes the prompt settings of all screens at once and reads the one for a given screen and
 * action. setAll leaves the menu's check marks alone.
 */
#include "Prompts.h"

#include "window/ScreenDescription.h"
#include "window/Settings.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

namespace Prompts {

namespace {

const QString on = QStringLiteral("Y");
const QString off = QStringLiteral("N");

} // namespace

void setAll(bool wanted)
{
    const QString value = wanted ? on : off;
    for (const ScreenDescription& screen : ScreenDescriptions::all()) {
        // A screen without this prompt gets no entry.
        if (screen.addPrompt)
            Settings::save(screen.windowName, QLatin1String(addKey), value);
        if (screen.deletePrompt)
            Settings::save(screen.windowName, QLatin1String(deleteKey), value);
    }
}

void clearMenuMark(const char* entryName)
{
    // The menu's owner is not known here, so each top-level window is searched; setChecked emits
    // toggled but not triggered.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* entry = top->findChild<QAction*>(QLatin1String(entryName)))
            entry->setChecked(false);
    }
}

} // namespace Prompts

bool PromptWanted(const QString& windowName, const QString& action)
{
    QString key;
    if (action == QLatin1String("Add"))
        key = QLatin1String(Prompts::addKey);
    else if (action == QLatin1String("Delete"))
        key = QLatin1String(Prompts::deleteKey);
    else
        return false;
    // The comparison is exact: a stored "y" counts as off.
    return Settings::get(windowName, key, QStringLiteral("Y")) == QLatin1String("Y");
}
