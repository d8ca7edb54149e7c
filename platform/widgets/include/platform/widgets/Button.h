#pragma once

// A push button. It runs its OnClick handler when clicked, when Space is released on it and when
// Enter is pressed on it.

#include "platform/widgets/Components.h"
#include "platform/widgets/Geometry.h"

#include <memory>

namespace platform {

class TButton : public TComponent {
public:
    explicit TButton(TComponent* Owner);
    ~TButton() override;

    std::string Caption;
    TRect BoundsRect = Bounds(0, 0, 75, 25); // in its form's client area
    int TabOrder = 0;
    TNotifyEvent OnClick;

    // Runs OnClick as a click does: an error it raises ends at the error display.
    void Click();

    // The toolkit's control, made with its form's window, which owns it; nullptr before the
    // window is built and after it is gone. The back end attaches it.
    class Control;
    Control* Handle() const { return handle_; }
    void AttachHandle(Control* control) { handle_ = control; }

private:
    Control* handle_ = nullptr;
};

} // namespace platform
