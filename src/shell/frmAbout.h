#pragma once

#include "window/ChildWindow.h"

// About Tomekeep: the version, a description of the program, and a launcher for the
// system's information tool.
class frmAbout final : public ChildWindow
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget* parent = nullptr);

    // "Version " + major.minor.revision of this program.
    static QString versionText();
    static QString descriptionText();

    // Starts the configured system information program, or says it is unavailable.
    void LaunchSystemInfo();
};
