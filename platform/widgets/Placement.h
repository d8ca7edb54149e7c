#pragma once

// Where the Open dialog and the boxes go, the same rule on every back end.

#include "platform/widgets/Geometry.h"

namespace platform {

// The bounds of a window of the given size placed in area (a monitor's full area): centred across
// it, with 1/divisor of the spare height above. 3 leaves a third above and two thirds below, as
// the Open dialog goes; 2 centres it, as a box goes. A window larger than the area overhangs it
// by the same rule.
TRect PlaceInArea(const TRect& area, int width, int height, int divisor);

} // namespace platform
