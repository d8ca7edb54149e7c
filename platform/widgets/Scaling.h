#pragma once

// Scaling of a form designed at one screen density and text height to the ones at hand.

#include "platform/widgets/Geometry.h"

namespace platform {

// (number × numerator) ÷ denominator computed in 64 bits and rounded to the nearest integer, halves
// away from zero; -1 when the denominator is 0 or the result does not fit in an int.
int MulDiv(int number, int numerator, int denominator);

// Scales a rectangle by its four edges, so that widths and heights follow from the scaled edges
// and neighbouring controls stay exactly adjacent.
TRect ScaleEdges(const TRect& rect, int numerator, int denominator);

} // namespace platform
