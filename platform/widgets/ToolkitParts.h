#pragma once

// The toolkit's side of the public objects, which only the back ends and the shared code of this
// library reach: a form's window and a button's control.

#include "platform/widgets/Button.h"
#include "platform/widgets/Form.h"

namespace platform {

struct ToolkitParts {
    static TForm::Window* windowOf(const TForm& form) { return form.window_.get(); }
    static TButton::Control* controlOf(const TButton& button) { return button.control_; }
    static void attach(TButton& button, TButton::Control* control) { button.control_ = control; }
};

// The form's window, built when its definition has been read; nullptr before.
inline TForm::Window* WindowOf(const TForm& form) {
    return ToolkitParts::windowOf(form);
}

// The button's control, made with its form's window, which owns it; nullptr before the window is
// built and after it is gone.
inline TButton::Control* ControlOf(const TButton& button) {
    return ToolkitParts::controlOf(button);
}
inline void AttachControl(TButton& button, TButton::Control* control) {
    ToolkitParts::attach(button, control);
}

} // namespace platform
