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

    // The toolkit's control, which the back end makes and attaches.
    class Control;

private:
    friend struct ToolkitParts;
    Control* control_ = nullptr;
};

} // namespace platform
