#include "Placement.h"

namespace platform {

TRect PlaceInArea(const TRect& area, int width, int height, int divisor) {
    return Bounds(area.Left + (area.Width() - width) / 2,
                  area.Top + (area.Height() - height) / divisor, width, height);
}

} // namespace platform
