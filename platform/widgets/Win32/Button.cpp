#include "Controls.h"
#include "platform/text/WideText.h"

namespace platform::widgets {

void CreateButtonControl(TButton& button, HWND form, int id, HFONT font) {
    const TRect& r = button.BoundsRect;
    HWND control = ::CreateWindowExW(0, L"BUTTON", text::toWide(button.Caption).c_str(),
                                     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, r.Left,
                                     r.Top, r.Width(), r.Height(), form,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                     ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&button));
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    AttachControl(button, new TButton::Control(control));
}

// A click reaches the form's window as BN_CLICKED, which finds the button here; Enter is
// handled with the other keys (Keyboard.cpp).
TButton* ButtonOf(HWND control) {
    if (!control || !FormWindowOf(::GetParent(control)))
        return nullptr;
    return reinterpret_cast<TButton*>(::GetWindowLongPtrW(control, GWLP_USERDATA));
}

} // namespace platform::widgets
