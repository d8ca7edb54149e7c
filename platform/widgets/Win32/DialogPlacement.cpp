#include "BackEnd.h"
#include "Placement.h"

#include <type_traits>
#include <windows.h>

namespace platform {

static_assert(std::is_same_v<NativeWindow, HWND>);

void PlaceOnScreen(NativeWindow window, NativeWindow reference, int divisor) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    HMONITOR handle = reference ? ::MonitorFromWindow(reference, MONITOR_DEFAULTTONEAREST)
                                : ::MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY);
    RECT bounds;
    if (!::GetMonitorInfoW(handle, &monitor) || !::GetWindowRect(window, &bounds))
        return;
    // The monitor's full area, taskbar included, as the design says, not its work area.
    const RECT& area = monitor.rcMonitor;
    const TRect placed =
        PlaceInArea({area.left, area.top, area.right, area.bottom}, bounds.right - bounds.left,
                    bounds.bottom - bounds.top, divisor);
    ::SetWindowPos(window, nullptr, placed.Left, placed.Top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace platform
