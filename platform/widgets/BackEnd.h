#pragma once

// What a back end provides, declared once for both: Qt/ on Linux and Win32/ on Windows each
// define every function declared here and in the shared headers named below, and nothing of the
// shared interface under a name of their own. The library is built with -Wmissing-declarations,
// so a back end's function that no declaration names (misspelt, or with another signature) stops
// the build, as a missing one stops the link.
//
// Each back end has a file of each of these names, doing the same for its toolkit:
//   Controls.h           the toolkit's types behind TForm::Window, TButton::Control and
//                        TApplication::Toolkit, complete for the shared code that owns them
//   NativeWindow.h       what a window is to the toolkit, for PlaceOnScreen
//   Application.cpp      TApplication's constructor, Initialize, Run, Terminate, Terminated,
//                        SetApplicationId, Answer and ToolkitOptionsHelp (Application.h);
//                        ProgramPath, ProgramPathSeparators, GiveApplicationIcon; LowerCaseText
//                        (ApplicationTexts.h)
//   Form.cpp             FormMetrics::OfScreen, TForm::BuildWindow and TForm::Show (Form.h)
//   Button.cpp           the button's control, which runs TButton::Click when it is pressed
//   MessageBox.cpp       ShowMessageBox (MessageBox.h)
//   OpenDialog.cpp       TOpenDialog::Execute (OpenDialog.h)
//   Resources.cpp        ReadDataResource and IconResourceExists (Resources.h)
//   DialogPlacement.cpp  PlaceOnScreen
// A back end's other files are its own and named so that the other back end has none of that
// name. Everything else is written once, in this folder: reading definitions, scaling, the texts,
// the error display, and the lifetimes of the forms and of the application object.

#include "NativeWindow.h"
#include "platform/widgets/Application.h"

#include <string>

namespace platform {

// What every back end's TApplication constructor does first, before the toolkit loads anything:
// libraries are loaded from the system's folder alone, and an output that reaches the file-size
// limit fails with an error box instead of the program being killed.
void PrepareProcess();

// The main form's window shows the application's icon where a desktop shows a program (taskbar,
// task switcher) and keeps its own in its caption.
void GiveApplicationIcon(TApplication::Toolkit& toolkit, TForm& mainForm);

// The full path of the running program's file, UTF-8; empty where the system cannot tell. The
// program's title and the name its messages begin with come from it (ApplicationTexts.h).
std::string ProgramPath();
// What separates the folders in that path.
extern const char* const ProgramPathSeparators;

// Writes text on standard output and closes it, checked as the converter checks it: text that
// never arrived is a failure, said on standard error. Returns the exit code, 0 or 1.
int WriteAnswer(const std::string& text);

// Moves a window that is being shown so that it is centred across the full area of the monitor
// of the reference window (without one, the window's own or the primary one), with 1/divisor of
// the spare height above it: 2 centres it, 3 leaves a third above and two thirds below.
void PlaceOnScreen(NativeWindow window, NativeWindow reference, int divisor);

} // namespace platform
