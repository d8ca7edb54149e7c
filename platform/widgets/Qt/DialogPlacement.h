#pragma once

// Where the Open dialog and the message boxes go: centred across the full area of a screen,
// with a share of the spare height above them.

#include <QObject>

class QWidget;

namespace platform {

// Moves a window that is being shown so that it is centred across the full area of the screen of
// reference (its own screen without one), with 1/divisor of the spare height above it: 2 centres
// it, 3 leaves a third above and two thirds below.
void PlaceOnScreen(QWidget& window, const QWidget* reference, int divisor);

// Placed on the dialog it watches as the dialog is shown, once its size is settled: centred
// across the monitor of the active window (else the owner's), with a third of the spare height
// above. A dialog that may not be resized keeps the size it is shown at.
class DialogPlacement : public QObject {
public:
    DialogPlacement(QWidget* owner, bool fixedSize) : owner_(owner), fixedSize_(fixedSize) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* owner_;
    bool fixedSize_;
};

} // namespace platform
