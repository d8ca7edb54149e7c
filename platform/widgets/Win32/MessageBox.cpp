#include "platform/widgets/MessageBox.h"

#include "Controls.h"
#include "platform/text/WideText.h"

namespace platform {

// The system's own box: it centres itself on the screen, wraps the text and closes on OK, Enter
// and Escape. Its owner is disabled while it is up; without one, every window of the program is.
void ShowMessageBox(TForm* owner, const std::string& text, const std::string& caption,
                    TMessageBoxIcon icon) {
    HWND ownerWindow = widgets::OwnerWindow(owner);
    UINT style = MB_OK | (ownerWindow ? MB_APPLMODAL : MB_TASKMODAL);
    if (icon == TMessageBoxIcon::Error)
        style |= MB_ICONERROR;
    ::MessageBoxW(ownerWindow, text::toWide(text).c_str(), text::toWide(caption).c_str(), style);
}

} // namespace platform
