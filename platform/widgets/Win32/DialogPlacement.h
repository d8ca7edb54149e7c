#pragma once

// Where the Open dialog goes: centred across the whole monitor of a window, with a third of the
// spare height above it and two thirds below.

#include <windows.h>

namespace platform::windows {

// Moves the dialog there, on the monitor of the reference window (the primary one without it).
void PlaceDialog(HWND dialog, HWND reference);

} // namespace platform::windows
