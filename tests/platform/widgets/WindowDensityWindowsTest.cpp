// The main window's layout at each monitor density, and where it goes when Windows moves it to a
// monitor of another one, with stand-ins for the font's line height and for the frame Windows
// draws, so that no display is needed.

#include "WindowDensity.h"

#include <gtest/gtest.h>
#include <vector>

using namespace platform;
using namespace platform::widgets;

namespace {

// The window's design: 195x136 at 96 pixels per inch, for a font whose line is 13 pixels high.
FormDesign mainWindowDesign() {
    FormDesign design;
    design.font.Name = "Tahoma";
    design.font.Height = -11;
    design.clientWidth = 195;
    design.clientHeight = 136;
    design.buttonBounds = {Bounds(8, 8, 177, 57), Bounds(8, 72, 177, 57)};
    return design;
}

// A font whose line is 13 pixels high at 11, in proportion.
int lineHeight(const TFont& font) {
    return platform::MulDiv(-font.Height, 13, 11);
}

// A frame 4 pixels wide with a 23-pixel caption at 96 pixels per inch, growing with the density.
RECT frameAround(const RECT& client, DWORD, UINT pixelsPerInch) {
    const int border = platform::MulDiv(4, static_cast<int>(pixelsPerInch), 96);
    const int caption = platform::MulDiv(23, static_cast<int>(pixelsPerInch), 96);
    return {client.left - border, client.top - border - caption, client.right + border,
            client.bottom + border};
}

constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

} // namespace

// The same layout wherever the window is made or moved: at the start on a monitor of another
// density than the system's, or on WM_DPICHANGED and WM_GETDPISCALEDSIZE.
TEST(WindowDensity, LaysTheWindowOutForEachDensityWithNothingCutOff) {
    const struct {
        UINT pixelsPerInch;
        int fontHeight, clientWidth, clientHeight;
        TRect open, convert; // left, top, right, bottom
        LONG windowWidth, windowHeight;
    } cases[] = {
        {96, -11, 195, 136, {8, 8, 185, 65}, {8, 72, 185, 129}, 203, 167},
        {120, -14, 255, 178, {10, 10, 242, 85}, {10, 94, 242, 169}, 265, 217},
        {144, -17, 300, 209, {12, 12, 285, 100}, {12, 111, 285, 198}, 312, 256},
        {192, -22, 390, 272, {16, 16, 370, 130}, {16, 144, 370, 258}, 406, 334},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixelsPerInch);
        const WindowLayout layout =
            LayOutWindow(mainWindowDesign(), c.pixelsPerInch, lineHeight, style, frameAround);
        EXPECT_EQ(layout.form.font.Height, c.fontHeight);
        EXPECT_EQ(layout.form.clientWidth, c.clientWidth);
        EXPECT_EQ(layout.form.clientHeight, c.clientHeight);
        EXPECT_EQ(layout.form.buttonBounds, (std::vector<TRect>{c.open, c.convert}));
        EXPECT_EQ(layout.window.cx, c.windowWidth);
        EXPECT_EQ(layout.window.cy, c.windowHeight);
        for (const TRect& button : layout.form.buttonBounds) {
            EXPECT_LE(button.Right, layout.form.clientWidth);
            EXPECT_LE(button.Bottom, layout.form.clientHeight);
        }
    }
}

// Windows suggests a rectangle that scales the whole window, smaller here than the window whose
// layout follows the font's line height: the window keeps the suggested corner and takes its own
// size, larger or smaller than suggested.
TEST(WindowDensity, AfterAChangeTakesTheSuggestedCornerAndItsOwnSize) {
    const struct {
        UINT pixelsPerInch;
        RECT suggested;
        RECT placed;
    } cases[] = {
        // To 144 from 96: Windows suggests 293x204, the layout needs 312x256.
        {144, {100, 50, 393, 254}, {100, 50, 412, 306}},
        // Back to 96 on a monitor to the left: a suggested size larger than the layout's.
        {96, {-1500, 200, -1200, 450}, {-1500, 200, -1297, 367}},
        {192, {0, 0, 406, 334}, {0, 0, 406, 334}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixelsPerInch);
        const WindowLayout layout =
            LayOutWindow(mainWindowDesign(), c.pixelsPerInch, lineHeight, style, frameAround);
        const RECT placed = PlaceAfterDensityChange(c.suggested, layout.window);
        EXPECT_EQ(placed.left, c.placed.left);
        EXPECT_EQ(placed.top, c.placed.top);
        EXPECT_EQ(placed.right, c.placed.right);
        EXPECT_EQ(placed.bottom, c.placed.bottom);
    }
}

// The system's frame: where Windows has AdjustWindowRectExForDpi, a window at twice the density
// has a thicker frame and caption than at 96.
TEST(WindowDensity, TheSystemFrameGrowsWithTheDensity) {
    const FrameAround frame = SystemFrame();
    const RECT client{0, 0, 195, 136};
    const RECT at96 = frame(client, style, 96);
    const RECT at192 = frame(client, style, 192);
    EXPECT_GT(at96.bottom - at96.top, 136);
    EXPECT_GT(at192.bottom - at192.top, at96.bottom - at96.top);
}
