/*
 * Drives the main window through the comma-separated steps in an environment variable, and does
 * nothing when that is empty. One entry point starts a timer that answers message boxes, the other
 * queues the steps for the event loop.
 */
#include "TestSteps.h"

#include "MDIForm1.h"
#include "window/ChildWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace TestSteps {
namespace {

void answerMessageBoxes(QObject* owner)
{
    // A step that opens a modal box does not return until the box closes. The timer still fires in
    // the box's own event loop, so it can answer.
    auto* answerer = new QTimer(owner);
    QObject::connect(answerer, &QTimer::timeout, owner, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Other modal windows are left alone.
        if (!box)
            return;
        // The test reads what the user would have read.
        std::fprintf(stdout, "%s\n", qPrintable(box->text()));
        std::fflush(stdout);
        if (QPushButton* button = box->defaultButton())
            button->click();
        else
            box->accept();
    });
    answerer->start(20);
}

// "mnuClose" triggers that menu entry; "frmOpen/cmdOpen" clicks that button of that window.
bool runStep(MDIForm1& mainWindow, const QString& step)
{
    const QString windowName = step.section(u'/', 0, 0);
    // Empty when the step has no slash, which marks it as a menu entry.
    const QString buttonName = step.section(u'/', 1);
    if (buttonName.isEmpty()) {
        QAction* entry = mainWindow.menuEntry(step);
        if (entry)
            entry->trigger();
        return entry;
    }
    ChildWindow* window = mainWindow.screen(windowName);
    auto* button = window ? window->findChild<QAbstractButton*>(buttonName) : nullptr;
    if (button)
        button->click();
    return button;
}

QString steps()
{
    return qEnvironmentVariable("TOMEKEEP_TEST_STEPS");
}

} // namespace

void answerIfAsked(MDIForm1& mainWindow)
{
    if (!steps().isEmpty())
        answerMessageBoxes(&mainWindow);
}

void runIfAsked(MDIForm1& mainWindow)
{
    const QString asked = steps();
    if (asked.isEmpty())
        return;
    // Deferred until the event loop runs, since exit(3) has no effect before that. The first step
    // that is not found drops the rest.
    QTimer::singleShot(0, &mainWindow, [&mainWindow, asked] {
        for (const QString& step : asked.split(u',', Qt::SkipEmptyParts)) {
            if (!runStep(mainWindow, step.trimmed())) {
                std::fprintf(stderr, "tomekeep: no menu entry or button '%s'\n", qPrintable(step));
                QApplication::exit(3);
                return;
            }
        }
    });
}

} // namespace TestSteps
