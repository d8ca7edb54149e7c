#pragma once

// A form's window at the density of the monitor it is on: the layout, made again from the design,
// and the window around it with the frame Windows draws at that density.

#include "Scaling.h"

#include <functional>
#include <windows.h>

namespace platform::widgets {

// The window rectangle around a client rectangle, for a window of this style at this density:
// AdjustWindowRectExForDpi, or a stand-in.
using FrameAround = std::function<RECT(const RECT& client, DWORD style, UINT pixelsPerInch)>;

// AdjustWindowRectExForDpi where Windows has it (10, 1607 and later), else AdjustWindowRectEx,
// which knows the system's density only.
FrameAround SystemFrame();

// The density the system had when the user signed in: the screen's, for a process aware of each
// monitor's density (the program's manifest says it is); 96 where the screen cannot tell.
UINT SystemDensity();

// The density of the monitor the window is on, as Windows tells a program aware of each monitor's
// density; the system's where Windows cannot tell (before 10, 1607).
UINT DensityOfWindow(HWND window);

struct WindowLayout {
    FormLayout form;
    SIZE window{}; // frame included
};

// The form laid out for a density by the rule it was laid out by at the start, and the size of
// the window that holds it.
WindowLayout LayOutWindow(const FormDesign& design, UINT pixelsPerInch,
                          const std::function<int(const TFont&)>& textHeight, DWORD style,
                          const FrameAround& frame);

// Where the window goes when Windows moves it to a monitor of another density: at the corner of
// the rectangle Windows suggests, at the window's own size there, whatever size Windows suggested
// (its estimate scales the window as a whole, which the layout, following the font's line
// height, does not), so that nothing in the window is cut off.
RECT PlaceAfterDensityChange(const RECT& suggested, SIZE window);

} // namespace platform::widgets
