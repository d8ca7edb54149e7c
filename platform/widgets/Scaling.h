#pragma once

// Scaling of a form designed at one screen density and text height to the ones at hand.

#include "platform/widgets/Form.h"
#include "platform/widgets/Geometry.h"

#include <vector>

namespace platform {

// (number × numerator) ÷ denominator computed in 64 bits and rounded to the nearest integer, halves
// away from zero; -1 when the denominator is 0 or the result does not fit in an int.
int MulDiv(int number, int numerator, int denominator);

// Scales a rectangle by its four edges, so that widths and heights follow from the scaled edges
// and neighbouring controls stay exactly adjacent.
TRect ScaleEdges(const TRect& rect, int numerator, int denominator);

// A form as its definition designs it, before any scaling: at PixelsPerInch, for a font whose
// line is TextHeight pixels high.
struct FormDesign {
    int pixelsPerInch = 96, textHeight = 13;
    TFont font;
    int clientWidth = 0, clientHeight = 0;
    std::vector<TRect> buttonBounds; // in tab order
};

// Where everything goes on a screen of the given density.
struct FormLayout {
    TFont font;
    int clientWidth = 0, clientHeight = 0;
    std::vector<TRect> buttonBounds;
};

// The font follows the screen's density; the layout then follows the font's line height, each by
// edges rounded to whole pixels. Always from the design, never from another layout, so that
// moving between screens adds up no rounding.
FormLayout LayOutForm(const FormDesign& design, const FormMetrics& metrics);

} // namespace platform
