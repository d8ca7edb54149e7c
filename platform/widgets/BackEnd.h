#pragma once

// What a back end provides. Each one, Qt/ on Linux and Win32/ on Windows, has a file of each of
// these names, doing the same for its toolkit:
//   Controls.h           the toolkit's types behind TForm::Window, TButton::Control and
//                        TApplication::Toolkit, complete for the shared code that owns them
//   Application.cpp      TApplication's constructor, Initialize, Run, Terminate, Terminated
//                        and SetDesktopEntry; LowerCaseText; GiveApplicationIcon
//   Form.cpp             FormMetrics::OfScreen, TForm::BuildWindow and TForm::Show
//   Button.cpp           the button's control, which runs TButton::Click when it is pressed
//   MessageBox.cpp       ShowMessageBox
//   OpenDialog.cpp       TOpenDialog::Execute
//   Resources.cpp        ReadDataResource and IconResourceExists
//   DialogPlacement.cpp  where the Open dialog and the boxes go on the screen
//   DialogFilter.cpp     the Open dialog's filter as the toolkit's dialog takes it
// Everything else is written once, in this folder: reading definitions, scaling, the texts, the
// error display, and the lifetimes of the forms and of the application object.

#include "platform/widgets/Application.h"

namespace platform {

// What every back end's TApplication constructor does first, before the toolkit loads anything:
// libraries are loaded from the system's folder alone, and an output that reaches the file-size
// limit fails with an error box instead of the program being killed.
void PrepareProcess();

// The main form's window shows the application's icon where a desktop shows a program (taskbar,
// task switcher) and keeps its own in its caption.
void GiveApplicationIcon(TApplication::Toolkit& toolkit, TForm& mainForm);

} // namespace platform
