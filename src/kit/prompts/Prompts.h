#pragma once

#include <QString>

// The add and delete prompts' settings: one "AddNewPrompt" and one "DeletePrompt" value per
// screen, in the section named after the screen's window; "Y" shows the prompt, anything
// else (a missing value reads as "Y") does not.
namespace Prompts {

inline constexpr const char* addKey = "AddNewPrompt";
inline constexpr const char* deleteKey = "DeletePrompt";
inline constexpr int answerYes = 6;
inline constexpr int answerNo = 7;

// Stores "Y" (on) or "N" (off) for every prompt of every screen that has one (the screen
// descriptions say which): the main window's Set All Help Prompts > On and Off.
void setAll(bool on);

// Removes the check mark of the main window's mnuOn or mnuOff entry.
void clearMenuMark(const char* entryName);

} // namespace Prompts

// Whether the prompt of `action` ("Add" or "Delete") is switched on for the screen
// `windowName`; any other action gives false without reading anything.
bool PromptWanted(const QString& windowName, const QString& action);
