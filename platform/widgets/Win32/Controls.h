#pragma once

// The Win32 back end's windows behind the class library's types, for the back end itself.

#include "ToolkitParts.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Form.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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
    // Hands the files to the form as a drop once the messages already waiting have been handled
    // and no handler of the form's runs; files given meanwhile join the same drop.
    void dropLater(const std::vector<std::string>& files);
    // Drops the files waiting, unless a handler runs: they then wait until it has ended.
    void dropWaitingFiles();
    // Runs one of the form's event handlers (a click, a drop), which may show a dialog or a box
    // whose message loop lets files be handed over meanwhile.
    template <class Handler>
    void runHandler(Handler&& handler) {
        ++busy_;
        handler();
        if (--busy_ == 0 && !filesToDrop_.empty())
            postDrop();
    }
    // The system has destroyed the window (closed by the user): nothing is left to destroy.
    void forget() { handle_ = nullptr; }

private:
    TForm& form_;
    HWND handle_ = nullptr;
    HFONT font_;
    HWND focus_ = nullptr;
    std::vector<HICON> icons_;
    std::vector<std::string> filesToDrop_;
    bool dropPosted_ = false;
    int busy_ = 0;

    void postDrop();
};

class TButton::Control {
public:
    explicit Control(HWND control) : handle(control) {}
    HWND handle;
};

namespace widgets {
class DocumentHandover;
}

class TApplication::Toolkit {
public:
    ~Toolkit();
    HICON applicationIcon = nullptr; // MAINICON, for the taskbar and the task switcher
    std::string applicationId;       // as SetApplicationId gives it
    // Takes the files of the program's next starts, or hands this start's over.
    std::unique_ptr<widgets::DocumentHandover> documentHandover;
};

namespace widgets {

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

struct ProcessIdentity;

// Documents opened from Explorer, a selection of them starting the program once for each, go to
// one window. The first start makes the pipe named after the program's id, its user and session,
// and holds its one instance: it is the one that takes the files of the starts after it. A later
// start finds the name taken and hands its files over, once the process at the other end is
// shown to be this program run by this user in this session (Handover.cpp); whoever else holds
// the name gets nothing, and the start opens its own window. No start waits for another more
// than a moment.
class DocumentHandover {
public:
    explicit DocumentHandover(const std::string& applicationId);
    // Stops taking files, before the form goes.
    ~DocumentHandover();
    DocumentHandover(const DocumentHandover&) = delete;
    DocumentHandover& operator=(const DocumentHandover&) = delete;

    // Gives the files to the program's window that takes them, which drops them as its own, each
    // name made absolute against this process's current folder first; false when there is none
    // (this start is the first), it is not this program's, or it did not take them.
    bool handOver(const std::vector<std::string>& files);
    // Takes the files of later starts for the form from now on, when this start holds the name.
    void receiveFor(TForm::Window& window);

private:
    std::wstring pipeName_;
    HANDLE pipe_ = nullptr;   // the name's one instance, when this start holds it
    HANDLE stop_ = nullptr;   // set when the files are no longer taken
    HANDLE thread_ = nullptr; // serves the pipe
    HWND receiver_ = nullptr; // takes the files on the window's thread
    TForm::Window* window_ = nullptr;
    std::mutex mutex_;
    std::vector<std::string> waiting_; // read from a start, for the window to take

    static LRESULT CALLBACK receiverProcedure(HWND receiver, UINT message, WPARAM wParam,
                                              LPARAM lParam);
    void serve();
    void serveStart(const ProcessIdentity& self);
};

// A name made absolute against this process's current folder (and drive), whatever its length;
// empty when it cannot be.
std::string AbsoluteFileName(const std::string& name);
// Whether a name leads to the same file from every process: a drive and a folder from the root
// (C:\...), or a UNC or \\?\ name. Not "memo.pwd", "..\memo.pwd", "C:memo.pwd" or "\memo.pwd".
bool IsFullyQualifiedName(std::wstring_view name);

// The files as a start sends them: the mark "QMDF" and the size of the rest (32 bits each), then
// each name as its length in UTF-16 units (32 bits) and those units, in this system's byte order.
std::string EncodeFileList(const std::vector<std::string>& files);
// The size of the whole list whose header (its first fileListHeader bytes) this is; nothing when
// it is not a list's, or larger than any list of files is.
constexpr std::size_t fileListHeader = 8;
std::optional<std::size_t> FileListSize(const void* header);
// The names of a whole list; nothing from anything malformed: a list cut short or running on, an
// empty name, one longer than Windows opens or holding a NUL, or a relative name.
std::vector<std::string> DecodeFileList(const void* data, std::size_t bytes);

// An icon from the program's resources at its own size, or nullptr; the caller destroys it.
HICON LoadIconResource(const std::string& name);

// The window that owns what the application shows next: the active one, else the form's.
HWND OwnerWindow(const TForm* form);

} // namespace widgets

} // namespace platform
