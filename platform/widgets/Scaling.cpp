#include "Scaling.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace platform {

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    const std::int64_t product = std::int64_t{number} * numerator;
    const std::int64_t magnitude =
        (std::llabs(product) + std::llabs(denominator) / 2) / std::llabs(denominator);
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(result);
}

TRect ScaleEdges(const TRect& rect, int numerator, int denominator) {
    return {MulDiv(rect.Left, numerator, denominator), MulDiv(rect.Top, numerator, denominator),
            MulDiv(rect.Right, numerator, denominator),
            MulDiv(rect.Bottom, numerator, denominator)};
}

FormLayout LayOutForm(const FormDesign& design, const FormMetrics& metrics) {
    FormLayout layout{design.font, design.clientWidth, design.clientHeight, design.buttonBounds};
    if (metrics.pixelsPerInch != design.pixelsPerInch)
        layout.font.Height =
            MulDiv(design.font.Height, metrics.pixelsPerInch, design.pixelsPerInch);
    const int textHeight = metrics.textHeight(layout.font);
    if (textHeight == design.textHeight)
        return layout;
    layout.clientWidth = MulDiv(design.clientWidth, textHeight, design.textHeight);
    layout.clientHeight = MulDiv(design.clientHeight, textHeight, design.textHeight);
    for (TRect& bounds : layout.buttonBounds)
        bounds = ScaleEdges(bounds, textHeight, design.textHeight);
    return layout;
}

} // namespace platform
