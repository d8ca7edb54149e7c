/*
 * Forwards a Qt button's clicks to TButton::Click, and sends Enter through the same clicked
 * signal.
 */
#include "Controls.h"

#include <QKeyEvent>

namespace platform {

TButton::Control::Control(TButton& button, QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
    // The button is captured by reference, so it must outlive the clicks of this control.
    connect(this, &QPushButton::clicked, this, [&button] { button.Click(); });
}

void TButton::Control::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, which is masked out; Ctrl+Enter still goes to
    // QPushButton.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // A held key repeats; one press is one click.
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace platform
