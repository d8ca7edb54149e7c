#pragma once

class QWidget;

namespace platform {

// Moves a window that is being shown so that it is centred across the full area of the screen of
// reference (its own screen without one), with 1/divisor of the spare height above it: 2 centres
// it, 3 leaves a third above and two thirds below.
void PlaceOnScreen(QWidget& window, const QWidget* reference, int divisor);

} // namespace platform
