#include "DialogPlacement.h"

#include "Placement.h"

namespace platform::windows {

void PlaceDialog(HWND dialog, HWND reference) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    HMONITOR handle = reference ? ::MonitorFromWindow(reference, MONITOR_DEFAULTTONEAREST)
                                : ::MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY);
    RECT bounds;
    if (!::GetMonitorInfoW(handle, &monitor) || !::GetWindowRect(dialog, &bounds))
        return;
    // The monitor's full area, taskbar included, as the design says, not its work area.
    const RECT& area = monitor.rcMonitor;
    const TRect placed = PlaceInArea({area.left, area.top, area.right, area.bottom},
                                     bounds.right - bounds.left, bounds.bottom - bounds.top, 3);
    ::SetWindowPos(dialog, nullptr, placed.Left, placed.Top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace platform::windows
