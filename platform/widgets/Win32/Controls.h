#pragma once

// The Win32 back end's windows behind the class library's types, for the back end itself.

#include "platform/widgets/Application.h"
#include "platform/widgets/Form.h"

#include <string>
#include <vector>
#include <windows.h>

namespace platform {

class TForm::Window {
public:
    Window(TForm& form, HFONT font);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND handle() const { return handle_; }
    void attach(HWND handle) { handle_ = handle; }
    TForm& form() const { return form_; }
    // The control to give the focus back to when the window is activated again.
    void rememberFocus(HWND control) { focus_ = control; }
    HWND rememberedFocus() const;
    void takeIcons(HICON small, HICON big);
    // The font the controls draw with from now on; the old one goes once they have let it go.
    void replaceFont(HFONT font);
    // Hands the files to the form as a drop once the messages already waiting have been handled.
    void dropLater(std::vector<std::string> files);
    std::vector<std::string> takeFilesToDrop();
    // The system has destroyed the window (closed by the user): nothing is left to destroy.
    void forget() { handle_ = nullptr; }

private:
    TForm& form_;
    HWND handle_ = nullptr;
    HFONT font_;
    HWND focus_ = nullptr;
    std::vector<HICON> icons_;
    std::vector<std::string> filesToDrop_;
};

class TButton::Control {
public:
    explicit Control(HWND control) : handle(control) {}
    HWND handle;
};

class TApplication::Toolkit {
public:
    ~Toolkit();
    HICON applicationIcon = nullptr; // MAINICON, for the taskbar and the task switcher
    HANDLE runningMark = nullptr;    // the mutex that tells installers the program runs
};

namespace windows {

// Shows the form by a ShowWindow command, the focus on its first control when it is active.
void ShowForm(TForm& form, int showCommand);

// The form whose window this is, or nullptr for a window that is not a form's.
TForm::Window* FormWindowOf(HWND window);

// Makes the button's control, a child of the form's window with the given id, and attaches it.
void CreateButtonControl(TButton& button, HWND form, int id, HFONT font);

// The button whose control this is, or nullptr.
TButton* ButtonOf(HWND control);

// Handles the keys that move the focus between a form's controls and press them. True when the
// message has been dealt with and must not be dispatched.
bool HandleFormKeys(MSG& message);

// The font a TFont describes; the caller deletes it.
HFONT CreateFontOf(const TFont& font);
// The full line height of that font, in pixels.
int TextHeightOf(const TFont& font);

// An icon from the program's resources at its own size, or nullptr; the caller destroys it.
HICON LoadIconResource(const std::string& name);

// The window that owns what the application shows next: the active one, else the form's.
HWND OwnerWindow(const TForm* form);

} // namespace windows

} // namespace platform
