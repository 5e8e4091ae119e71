#include "Prompts.h"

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
    for (const char* screen : {"frmBookMaintenance", "frmSearch", "frmAuthor", "frmTopic", "frmPublisher"})
        Settings::save(QLatin1String(screen), QLatin1String(addKey), value);
    for (const char* screen : {"frmBookMaintenance", "frmAuthor", "frmTopic", "frmPublisher"})
        Settings::save(QLatin1String(screen), QLatin1String(deleteKey), value);
}

QWidget* findScreen(const QString& windowName, QWidget* fallback)
{
    if (windowName.isEmpty())
        return nullptr;
    // The main window holds its screens as descendants (inside the document area).
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == windowName && top->property("PromptAnswer").isValid())
            return top;
        for (QWidget* screen : top->findChildren<QWidget*>(windowName)) {
            if (screen->property("PromptAnswer").isValid())
                return screen;
        }
    }
    for (QWidget* w = fallback; w; w = w->parentWidget()) {
        if (w->objectName() == windowName)
            return w;
    }
    return nullptr;
}

void answer(const QString& callerName, QWidget* fallback, int value)
{
    if (QWidget* screen = findScreen(callerName, fallback))
        screen->setProperty("PromptAnswer", value);
}

void clearMenuMark(const char* entryName)
{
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
    return Settings::get(windowName, key, QStringLiteral("Y")) == QLatin1String("Y");
}
