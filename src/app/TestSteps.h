#pragma once

class MDIForm1;

// A hook for tests of the real program: TOMEKEEP_TEST_STEPS holds steps separated by commas,
// each a menu entry by objectName ("mnuClose") or a button of a window ("frmOpen/cmdOpen").
// Once the event loop runs they are taken in turn, as a user would, and every message box they
// show is answered with its default button; its text goes to standard output. Without the variable nothing
// happens.
namespace TestSteps {

// From here on, message boxes are answered (call before anything can show one).
void answerIfAsked(MDIForm1& mainWindow);
// The steps, once the event loop runs.
void runIfAsked(MDIForm1& mainWindow);

} // namespace TestSteps
