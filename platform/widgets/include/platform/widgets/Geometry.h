#pragma once

// Rectangles and fonts as a form's definition gives them, in pixels.

#include <ostream>
#include <string>

namespace platform {

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Bounds(int left, int top, int width, int height) {
    return {left, top, left + width, top + height};
}

inline std::ostream& operator<<(std::ostream& out, const TRect& rect) {
    return out << "(" << rect.Left << ", " << rect.Top << ") " << rect.Width() << "x"
               << rect.Height();
}

struct TFont {
    std::string Name;
    int Height = -11; // negative: the character height in pixels, without the line spacing
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
};

} // namespace platform
