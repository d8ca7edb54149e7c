#include "Controls.h"

namespace platform::widgets {

namespace {

bool held(int key) {
    return (::GetKeyState(key) & 0x8000) != 0;
}

} // namespace

// The dialog manager moves the focus with Tab, Shift+Tab and the arrow keys and lets Space press
// a button, in any window. For Enter it would send IDOK to the window instead of pressing the
// focused button, so Enter is handled before it.
bool HandleFormKeys(MSG& message) {
    HWND root = ::GetAncestor(message.hwnd, GA_ROOT);
    if (!FormWindowOf(root))
        return false;
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && !held(VK_SHIFT) &&
        !held(VK_CONTROL)) {
        // Bit 30: the key was down already, so this is its auto-repeat: one press, one click.
        const bool repeated = (message.lParam & (1L << 30)) != 0;
        if (TButton* button = ButtonOf(::GetFocus()); button && !repeated)
            FormWindowOf(root)->runHandler([button] { button->Click(); });
        return true;
    }
    return ::IsDialogMessageW(root, &message) != FALSE;
}

} // namespace platform::widgets
