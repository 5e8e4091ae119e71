#pragma once

class QWidget;

// Where a dialog or message box stands: centred on the screen that raised it (the child window
// holding `owner`, on the part of it in sight, since a large screen may be scrolled in the main
// window), else on `owner`'s window; moved inside the desktop as far as it fits. `dialog` has
// its size already.
void centreOnRaisingScreen(QWidget* dialog, const QWidget* owner);

// Every window of the program (the help window, a dialog, a box) is kept on the desktop it
// opens on as it is shown: no larger than the desktop's free part where its layout allows,
// moved inside it as far as it fits. Installed once, for the whole program.
void keepWindowsOnTheDesktop();

// The same for one window now.
void fitIntoDesktop(QWidget* window);
