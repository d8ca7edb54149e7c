#include "ApplicationTexts.h"
#include "BackEnd.h"
#include "Controls.h"
#include "platform/process/LibrarySearch.h"
#include "platform/text/WideText.h"

#include <string>
#include <utility>
#include <windows.h>
// After windows.h, which declares what they use.
#include <commctrl.h>
#include <shellapi.h>

namespace platform {

namespace {

// How the program was asked to show its window (a shortcut's "Run: Maximized" or "Minimized").
// Only these two requests are followed; every other shows the window normally.
int startupShowCommand() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ::GetStartupInfoW(&startup);
    if (startup.dwFlags & STARTF_USESHOWWINDOW) {
        if (startup.wShowWindow == SW_SHOWMAXIMIZED)
            return SW_SHOWMAXIMIZED;
        if (startup.wShowWindow == SW_SHOWMINNOACTIVE)
            return SW_SHOWMINNOACTIVE;
    }
    // Not SW_SHOWNORMAL or SW_SHOW: Windows takes the first of those for a main window as leave to
    // use the starter's request instead, and so would minimise it on any other request too.
    return SW_RESTORE;
}

// The words after the program's name, from the wide command line: the narrow one is in the ANSI
// code page, which cannot carry every name.
std::vector<std::string> commandLineArguments() {
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; words && i < count; ++i)
        arguments.push_back(text::toUtf8(words[i]));
    ::LocalFree(words);
    return arguments;
}

} // namespace

const char* const ProgramPathSeparators = "\\";

std::string ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return text::toUtf8(path);
        }
        path.resize(path.size() * 2); // cut short: the whole path is needed for its last part
    }
}

TApplication::Toolkit::~Toolkit() {
    if (applicationIcon)
        ::DestroyIcon(applicationIcon);
}

std::string LowerCaseText(std::string_view text) {
    std::wstring wide = text::toWide(text);
    if (!wide.empty())
        ::CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return text::toUtf8(wide);
}

TApplication::TApplication(int&, char**)
    : toolkit_(std::make_unique<Toolkit>()), title_(ApplicationTitle()) {
    PrepareProcess(); // before the common controls and dialogs load anything
    startupFiles_ = FilesFromArguments(commandLineArguments());
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    Application = this;
}

// A window program has no console of its own. Text goes where its standard output was sent
// (a file or a pipe), else to the console it was started from, else into a message box, as
// Windows programs show such text. The box loads libraries of its own: the library search is
// restricted first, as for the window.
int TApplication::Answer(const std::string& text) {
    PrepareProcess();
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (output && output != INVALID_HANDLE_VALUE && ::GetFileType(output) != FILE_TYPE_UNKNOWN)
        return WriteAnswer(text);
    const std::wstring wide = text::toWide(text);
    if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console =
            ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD written = 0;
        const bool shown = console != INVALID_HANDLE_VALUE &&
                           ::WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()),
                                           &written, nullptr) &&
                           written == wide.size();
        if (console != INVALID_HANDLE_VALUE)
            ::CloseHandle(console);
        return shown ? 0 : 1;
    }
    const std::wstring title = text::toWide(ApplicationTitle());
    ::MessageBoxW(nullptr, wide.c_str(), title.c_str(), MB_OK | MB_ICONINFORMATION);
    return 0;
}

std::string TApplication::ToolkitOptionsHelp() {
    return "Before it, any other word that begins with \"-\" is ignored.\n";
}

void TApplication::Initialize() {
    toolkit_->applicationIcon = widgets::LoadIconResource("MAINICON");
}

// Windows finds a program's name and icon in the program file itself; there is no desktop entry.
// The id names the hand-over of documents between the program's starts instead (Handover.cpp).
void TApplication::SetApplicationId(const std::string& applicationId) {
    toolkit_->applicationId = applicationId;
}

// The main window carries the program's taskbar button: the taskbar and the task switcher show
// its large icon, the application's; its caption shows its own small one.
void GiveApplicationIcon(TApplication::Toolkit& toolkit, TForm& mainForm) {
    if (!toolkit.applicationIcon)
        return;
    HICON big = ::CopyIcon(toolkit.applicationIcon);
    HICON small = mainForm.Description().Icon.empty() ? ::CopyIcon(big) : nullptr;
    WindowOf(mainForm)->takeIcons(small, big);
}

int TApplication::Run() {
    TForm* mainForm = MainForm();
    if (!mainForm)
        return 0;
    if (!toolkit_->applicationId.empty() && WindowOf(*mainForm)) {
        auto& handover = toolkit_->documentHandover;
        handover = std::make_unique<widgets::DocumentHandover>(toolkit_->applicationId);
        if (!startupFiles_.empty() && handover->handOver(startupFiles_))
            return 0;
        handover->receiveFor(*WindowOf(*mainForm));
    }
    widgets::ShowForm(*mainForm, startupShowCommand());
    if (!startupFiles_.empty() && WindowOf(*mainForm))
        WindowOf(*mainForm)->dropLater(startupFiles_);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (widgets::HandleFormKeys(message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    // Before the form goes: nothing is handed to it any more.
    toolkit_->documentHandover.reset();
    return 0;
}

void TApplication::Terminate() {
    terminated_ = true;
    ::PostQuitMessage(0);
}

bool TApplication::Terminated() const {
    return terminated_;
}

} // namespace platform
