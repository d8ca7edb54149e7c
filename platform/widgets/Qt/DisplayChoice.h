#pragma once

// Which display the window goes to, decided before the toolkit starts. Qt aborts the process,
// core dump and all, when the display it tries cannot be reached; checking first lets the program
// say in one line which display failed and what to do.
//
// On a desktop that offers both, X11 (through XWayland) wins over native Wayland, which Qt 6.4
// itself would pick: a Wayland compositor places every window itself, so the message box and the
// file dialog could not be centred on the screen as they are everywhere else. X11 is also the
// lighter start: measured on Debian 12, the window peaks at about 30 MB on X11 against about
// 82 MB on Wayland, where Qt's plugin brings up EGL. Native Wayland would be sharper at a
// fractional scale; a platform the user names (QT_QPA_PLATFORM, -platform) always stands.

#include <functional>
#include <string>

namespace platform {

// The displays the environment and Qt's own command-line options name.
struct DisplaySettings {
    std::string platform;       // QT_QPA_PLATFORM or -platform: Qt's platform list, set by the user
    std::string x11Display;     // DISPLAY or -display
    std::string waylandDisplay; // WAYLAND_DISPLAY
    // WAYLAND_SOCKET: a compositor started the program with a connection already open, which a
    // trial connection would use up.
    bool waylandSocketHandedOver = false;
};

// What can be reached: the real probes connect; tests pretend.
struct DisplayProbes {
    std::function<bool(const std::string& display)> canReachX11;
    std::function<bool(const std::string& display)> canReachWayland;
    std::function<bool()> hasWaylandPlugin;
};

struct DisplayChoice {
    std::string platform; // the Qt platform to start; empty: leave it to Qt (the user chose one)
    std::string problem;  // why the window cannot be shown, and what to do; empty when it can
};

DisplayChoice ChooseDisplay(const DisplaySettings& settings, const DisplayProbes& probes);

// Reads the settings from the environment and from Qt's -platform and -display options, which
// take precedence over the variables as they do in Qt.
DisplaySettings ReadDisplaySettings(int argc, char** argv);

// The probes that really connect to the displays.
DisplayProbes SystemDisplayProbes();

} // namespace platform
