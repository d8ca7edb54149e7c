#pragma once

// A push button that runs its OnClick handler when clicked, when Space is released on it, and
// also when Enter is pressed on it (a plain Qt window clicks a focused button only on Space).

#include <QPushButton>
#include <functional>

namespace platform {

// An event handler; Sender is the component the event happened to.
using TNotifyEvent = std::function<void(QObject* Sender)>;

class TButton : public QPushButton {
public:
    explicit TButton(QWidget* owner);

    TNotifyEvent OnClick;
    int TabOrder = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace platform
