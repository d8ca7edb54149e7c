#include "DialogPlacement.h"

namespace platform::windows {

POINT DialogPosition(const RECT& monitor, SIZE dialog) {
    const LONG spareWidth = monitor.right - monitor.left - dialog.cx;
    const LONG spareHeight = monitor.bottom - monitor.top - dialog.cy;
    return {monitor.left + spareWidth / 2, monitor.top + spareHeight / 3};
}

void PlaceDialog(HWND dialog, HWND reference) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    HMONITOR handle = reference ? ::MonitorFromWindow(reference, MONITOR_DEFAULTTONEAREST)
                                : ::MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY);
    RECT bounds;
    if (!::GetMonitorInfoW(handle, &monitor) || !::GetWindowRect(dialog, &bounds))
        return;
    // The monitor's full area, taskbar included, as the design says, not its work area.
    const POINT corner =
        DialogPosition(monitor.rcMonitor, {bounds.right - bounds.left, bounds.bottom - bounds.top});
    ::SetWindowPos(dialog, nullptr, corner.x, corner.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace platform::windows
