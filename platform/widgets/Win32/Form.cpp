#include "Controls.h"
#include "WindowDensity.h"
#include "platform/text/WideText.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <shellapi.h>
#include <utility>

namespace platform {

namespace {

// Buttons get ids from here on: 1 and 2 are IDOK and IDCANCEL, which the dialog manager sends
// for Enter and Escape and which must not press a button.
constexpr int firstControlId = 100;

// Posted to a form for the files it was given to handle as a drop once it is shown.
constexpr UINT dropLaterMessage = WM_APP + 1;

LRESULT CALLBACK formWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
DWORD styleOf(const TFormDescription& d);

TForm::Window* windowOf(HWND window) {
    return reinterpret_cast<TForm::Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT handleActivation(TForm::Window& form, WPARAM wParam, LPARAM lParam) {
    // Windows gives the focus to the window itself when it is activated again, for example after
    // the Open dialog or a message box: the control that had it gets it back instead, or Tab and
    // Space would reach no button.
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        if (focus && ::IsChild(form.handle(), focus))
            form.rememberFocus(focus);
    } else if (!HIWORD(wParam)) { // not while minimised
        if (HWND focus = form.rememberedFocus()) {
            ::SetFocus(focus);
            return 0;
        }
    }
    return ::DefWindowProcW(form.handle(), WM_ACTIVATE, wParam, lParam);
}

// Lays the form out again for a density, by the same rule as at the start and always from the
// design, makes its font again, moves the controls and gives the window the size that holds the
// new layout, its top-left corner at `corner`.
void layOutAgain(TForm::Window& window, UINT pixelsPerInch, POINT corner) {
    TForm& form = window.form();
    form.ScaleTo({static_cast<int>(pixelsPerInch), widgets::TextHeightOf});
    const TFormDescription& d = form.Description();
    HFONT font = widgets::CreateFontOf(d.Font);
    for (TButton* button : d.Buttons) {
        if (!ControlOf(*button))
            continue;
        const TRect& r = button->BoundsRect;
        ::SetWindowPos(ControlOf(*button)->handle, nullptr, r.Left, r.Top, r.Width(), r.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageW(ControlOf(*button)->handle, WM_SETFONT, reinterpret_cast<WPARAM>(font),
                       TRUE);
    }
    window.replaceFont(font);
    const RECT bounds =
        widgets::SystemFrame()({0, 0, d.ClientWidth, d.ClientHeight}, styleOf(d), pixelsPerInch);
    ::SetWindowPos(window.handle(), nullptr, corner.x, corner.y, bounds.right - bounds.left,
                   bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Moved to a monitor of another density (or the density changed): the window goes to the corner
// of the rectangle Windows suggests, at the size of its new layout rather than the suggested one,
// which the user could not enlarge if it cut a button off.
LRESULT handleDensityChange(TForm::Window& window, UINT pixelsPerInch, const RECT& suggested) {
    const TFormDescription& d = window.form().Description();
    const widgets::WindowLayout layout =
        widgets::LayOutWindow(*window.form().Design(), pixelsPerInch, widgets::TextHeightOf,
                              styleOf(d), widgets::SystemFrame());
    const RECT placed = widgets::PlaceAfterDensityChange(suggested, layout.window);
    layOutAgain(window, pixelsPerInch, {placed.left, placed.top});
    return 0;
}

// Asked before a move to a monitor of another density, so that Windows suggests the size the
// window will take there, and keeps the window under the pointer while it is dragged across.
LRESULT handleScaledSizeQuery(TForm::Window& window, UINT pixelsPerInch, SIZE& size) {
    const TForm& form = window.form();
    size = widgets::LayOutWindow(*form.Design(), pixelsPerInch, widgets::TextHeightOf,
                                 styleOf(form.Description()), widgets::SystemFrame())
               .window;
    return TRUE;
}

// The files of a drop from Explorer, in its order; nothing when it holds a folder, which the
// simple file drop cannot refuse while it is dragged.
std::optional<std::vector<std::string>> droppedFiles(HDROP drop) {
    std::vector<std::string> files;
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring name(::DragQueryFileW(drop, i, nullptr, 0), L'\0');
        ::DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size() + 1));
        const DWORD attributes = ::GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return std::nullopt;
        files.push_back(text::toUtf8(name));
    }
    return files;
}

// The shell posts this once the drag has ended. A message box's or dialog's own loop delivers it
// too, to the window it has disabled: such a drop is refused, as Qt refuses one, and so is one
// that arrives while a drop is handled.
void handleDroppedFiles(TForm::Window& window, HDROP drop) {
    const bool taken = ::IsWindowEnabled(window.handle()) && window.form().TakesDrops();
    const auto files = taken ? droppedFiles(drop) : std::nullopt;
    ::DragFinish(drop);
    if (files && !files->empty())
        window.runHandler([&window, &files] { window.form().DropFiles(*files); });
}

LRESULT CALLBACK formWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* form = static_cast<TForm::Window*>(creation->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->attach(window);
    }
    TForm::Window* form = windowOf(window);
    if (!form)
        return ::DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && lParam)
            if (TButton* button = widgets::ButtonOf(reinterpret_cast<HWND>(lParam))) {
                // Through the error display: nothing may leave this procedure.
                form->runHandler([button] { button->Click(); });
                return 0;
            }
        break;
    case WM_ACTIVATE:
        return handleActivation(*form, wParam, lParam);
    case WM_SETFOCUS:
        if (HWND focus = form->rememberedFocus()) {
            ::SetFocus(focus);
            return 0;
        }
        break;
    case WM_DROPFILES:
        handleDroppedFiles(*form, reinterpret_cast<HDROP>(wParam));
        return 0;
    case dropLaterMessage:
        form->dropWaitingFiles();
        return 0;
    case WM_DPICHANGED:
        return handleDensityChange(*form, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
    case WM_GETDPISCALEDSIZE:
        if (form->form().Design())
            return handleScaledSizeQuery(*form, static_cast<UINT>(wParam),
                                         *reinterpret_cast<SIZE*>(lParam));
        break;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // The session ends the program as closing its window would, as on every system.
        if (wParam && form->form().IsMainForm())
            Application->Terminate();
        return 0;
    case WM_DESTROY:
        if (form->form().IsMainForm())
            Application->Terminate();
        break;
    case WM_NCDESTROY:
        form->forget();
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// One window class per form class, named after it, as the definition names it ("TForm1").
const wchar_t* registerFormClass(const std::wstring& name, TFormColor color) {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (::GetClassInfoExW(instance, name.c_str(), &existing))
        return name.c_str();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = formWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground =
        ::GetSysColorBrush(color == TFormColor::BtnFace ? COLOR_BTNFACE : COLOR_WINDOW);
    windowClass.lpszClassName = name.c_str();
    ::RegisterClassExW(&windowClass);
    return name.c_str();
}

DWORD styleOf(const TFormDescription& d) {
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
    if (!d.FixedSize)
        style |= WS_THICKFRAME;
    if (d.SystemMenu)
        style |= WS_SYSMENU;
    if (d.MinimizeBox)
        style |= WS_MINIMIZEBOX;
    if (d.MaximizeBox)
        style |= WS_MAXIMIZEBOX;
    return style;
}

} // namespace

namespace widgets {

TForm::Window* FormWindowOf(HWND window) {
    if (!window || ::GetWindowLongPtrW(window, GWLP_WNDPROC) !=
                       reinterpret_cast<LONG_PTR>(formWindowProcedure))
        return nullptr;
    return windowOf(window);
}

HWND OwnerWindow(const TForm* form) {
    if (HWND active = ::GetActiveWindow())
        return active;
    return form && WindowOf(*form) ? WindowOf(*form)->handle() : nullptr;
}

} // namespace widgets

TForm::Window::Window(TForm& form, HFONT font) : form_(form), font_(font) {}

TForm::Window::~Window() {
    if (handle_)
        ::DestroyWindow(handle_); // its controls with it
    for (TButton* button : form_.Description().Buttons) {
        delete ControlOf(*button);
        AttachControl(*button, nullptr);
    }
    // Only now: the controls drew with the font until they were destroyed.
    if (font_)
        ::DeleteObject(font_);
    for (HICON icon : icons_)
        ::DestroyIcon(icon);
}

HWND TForm::Window::rememberedFocus() const {
    return focus_ && ::IsWindow(focus_) ? focus_ : nullptr;
}

void TForm::Window::dropLater(const std::vector<std::string>& files) {
    filesToDrop_.insert(filesToDrop_.end(), files.begin(), files.end());
    postDrop();
}

void TForm::Window::postDrop() {
    if (!dropPosted_ && handle_)
        dropPosted_ = ::PostMessageW(handle_, dropLaterMessage, 0, 0) != FALSE;
}

void TForm::Window::dropWaitingFiles() {
    dropPosted_ = false;
    if (busy_ || filesToDrop_.empty())
        return; // posted again when the handler under way ends
    const std::vector<std::string> files = std::exchange(filesToDrop_, {});
    runHandler([this, &files] { form_.DropFiles(files); });
}

void TForm::Window::replaceFont(HFONT font) {
    if (font_)
        ::DeleteObject(font_);
    font_ = font;
}

void TForm::Window::takeIcons(HICON small, HICON big) {
    if (small) {
        ::SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
        icons_.push_back(small);
    }
    if (big) {
        ::SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
        icons_.push_back(big);
    }
}

void TForm::BuildWindow() {
    const TFormDescription& d = description_;
    const std::wstring className = text::toWide(className_);
    const DWORD style = styleOf(d);
    // The definition gives the client area; the frame comes on top of it.
    const RECT bounds = widgets::SystemFrame()({0, 0, d.ClientWidth, d.ClientHeight}, style,
                                               static_cast<UINT>(d.PixelsPerInch));
    const int left = d.DesignedPosition ? d.Left : CW_USEDEFAULT;
    const int top = d.DesignedPosition ? d.Top : CW_USEDEFAULT;

    HFONT font = widgets::CreateFontOf(d.Font);
    // Made before the window, so that the window procedure finds it from the first message on.
    auto window = std::make_unique<Window>(*this, font);
    HWND handle =
        ::CreateWindowExW(0, registerFormClass(className, d.Color), text::toWide(d.Caption).c_str(),
                          style, left, top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                          nullptr, nullptr, ::GetModuleHandleW(nullptr), window.get());
    if (!handle)
        throw Exception("Cannot create the window " + Name);

    int id = firstControlId;
    // Created in tab order: the dialog manager's Tab follows the order of the children.
    for (TButton* button : d.Buttons)
        widgets::CreateButtonControl(*button, handle, id++, font);
    if (!d.Icon.empty())
        window->takeIcons(widgets::LoadIconResource(d.Icon), nullptr);
    // The layout was made for the screen's density as the system knew it; the monitor the window
    // was put on may have another (a second monitor, or a scale changed since signing in).
    if (const UINT density = widgets::DensityOfWindow(handle);
        design_ && density != static_cast<UINT>(d.PixelsPerInch)) {
        RECT placed;
        ::GetWindowRect(handle, &placed);
        layOutAgain(*window, density, {placed.left, placed.top});
    }
    // Explorer's file drop: local files only, refused while dragging by windows that do not ask.
    if (OnDropFiles)
        ::DragAcceptFiles(handle, TRUE);
    window_ = std::move(window);
}

namespace widgets {

void ShowForm(TForm& form, int showCommand) {
    TForm::Window* window = WindowOf(form);
    if (!window || !window->handle())
        return;
    const auto& buttons = form.Description().Buttons;
    HWND first = buttons.empty() || !ControlOf(*buttons.front())
                     ? nullptr
                     : ControlOf(*buttons.front())->handle;
    // Remembered before it is shown: activation, now or when a minimised window is restored,
    // gives the focus to the first control.
    window->rememberFocus(first);
    ::ShowWindow(window->handle(), showCommand);
    if (first && ::GetActiveWindow() == window->handle())
        ::SetFocus(first);
}

} // namespace widgets

void TForm::Show() {
    widgets::ShowForm(*this, SW_SHOW);
}

// The process is aware of each monitor's density (its manifest says so), so the screen reports
// a real one rather than 96 scaled up by the system afterwards; but it is the density the system
// had when the user signed in. The form's window, once made, is laid out again for the monitor
// it is on when that differs.
FormMetrics FormMetrics::OfScreen() {
    return {static_cast<int>(widgets::SystemDensity()), widgets::TextHeightOf};
}

} // namespace platform
