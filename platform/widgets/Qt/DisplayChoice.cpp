/*
 * Picks the Qt platform to start from the display settings and the probes' answers, or words the
 * reason why none will do. ReadDisplaySettings gathers the settings, and ChooseDisplay then either
 * checks the platforms the user named or tries X11 and after it Wayland. Both routes use the same
 * two checks, which return a Problem or nothing, and describe joins the collected problems into
 * one message. The connecting is left to the probes, so the decision itself depends only on its
 * two arguments.
 */
#include "DisplayChoice.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

namespace {

// Display names come from the environment: quoted, with control characters escaped, so that
// one cannot forge further lines or drive the terminal.
std::string quoted(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string result = "\"";
    // The bytes are taken as unsigned: with a signed char, those of a UTF-8 name would be
    // negative, pass the test for less than 0x20 and be escaped.
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            result += '\\';
            result += char(c);
        } else if (c < 0x20 || c == 0x7f) {
            result += "\\x";
            // The high half of the byte comes first, so a newline (0x0a) becomes \x0a.
            result += hex[c >> 4];
            result += hex[c & 0xf];
        } else {
            result += char(c);
        }
    }
    return result + "\"";
}

struct Problem {
    std::string what;
    std::string advice;
};

// Returns nothing when the display can be used. An empty name is caught before the probe, which
// therefore never sees one.
std::optional<Problem> x11Problem(const DisplaySettings& settings, const DisplayProbes& probes) {
    if (settings.x11Display.empty())
        return Problem{"no X display is set (DISPLAY)", "set DISPLAY"};
    if (!probes.canReachX11(settings.x11Display))
        return Problem{"the X display " + quoted(settings.x11Display) +
                           " (DISPLAY) cannot be reached",
                       "set DISPLAY to a running X server that lets you in (see xauth)"};
    return std::nullopt;
}

std::optional<Problem> waylandProblem(const DisplaySettings& settings,
                                      const DisplayProbes& probes) {
    // A handed-over socket has no display name to quote, so the variable's name stands in its
    // place in the message.
    const std::string name = settings.waylandSocketHandedOver ? std::string("WAYLAND_SOCKET")
                                                              : quoted(settings.waylandDisplay);
    if (!settings.waylandSocketHandedOver) {
        if (settings.waylandDisplay.empty())
            return Problem{"no Wayland display is set (WAYLAND_DISPLAY)", "set WAYLAND_DISPLAY"};
        if (!probes.canReachWayland(settings.waylandDisplay))
            return Problem{
                "the Wayland display " + name + " (WAYLAND_DISPLAY) cannot be reached",
                "set WAYLAND_DISPLAY to a running compositor's socket in XDG_RUNTIME_DIR"};
    }
    // The plugin is needed however the connection comes about, so this is checked for a
    // handed-over socket as well.
    if (!probes.hasWaylandPlugin())
        return Problem{"the Wayland display " + name + " needs Qt's Wayland platform plugin",
                       "install the package qt6-wayland"};
    return std::nullopt;
}

// Two problems A and B with advice x and y read "A, and B: x, or y, or " followed by lastAdvice.
std::string describe(const std::vector<Problem>& problems, const std::string& lastAdvice) {
    std::string what, advice;
    for (const Problem& problem : problems) {
        what += (what.empty() ? "" : ", and ") + problem.what;
        advice += (advice.empty() ? "" : ", or ") + problem.advice;
    }
    return what + ": " + advice + ", or " + lastAdvice;
}

// Qt takes a list of platforms separated by ';', each with its options after a ':'.
std::vector<std::string> platformNames(const std::string& list) {
    std::vector<std::string> names;
    std::string_view rest = list;
    while (!rest.empty()) {
        // For "wayland;xcb:opt" the first entry is "wayland" and 8 characters are dropped; the
        // second is "xcb:opt", of which "xcb" is kept. The last entry has no ';', so find gives
        // npos and substr takes the rest, while min keeps the removal within the string.
        const std::string_view entry = rest.substr(0, rest.find(';'));
        rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
        if (!entry.empty())
            names.emplace_back(entry.substr(0, entry.find(':')));
    }
    return names;
}

// One usable platform in the list is enough: the result is then empty in both fields and the list
// is left to Qt. A problem is reported only when every named platform has one.
DisplayChoice checkChosenPlatforms(const DisplaySettings& settings, const DisplayProbes& probes) {
    std::vector<Problem> problems;
    for (const std::string& name : platformNames(settings.platform)) {
        std::optional<Problem> problem;
        if (name == "xcb")
            problem = x11Problem(settings, probes);
        else if (name.starts_with("wayland"))
            problem = waylandProblem(settings, probes);
        else
            return {}; // offscreen, vnc and the like need no display of the desktop's
        if (!problem)
            return {};
        problems.push_back(*problem);
    }
    // A list such as ";" holds no names, so there is nothing to report.
    if (problems.empty())
        return {};
    return {"", describe(problems, "choose another platform (QT_QPA_PLATFORM, -platform)")};
}

} // namespace

DisplayChoice ChooseDisplay(const DisplaySettings& settings, const DisplayProbes& probes) {
    if (!settings.platform.empty())
        return checkChosenPlatforms(settings, probes);
    const bool hasX11 = !settings.x11Display.empty();
    const bool hasWayland = !settings.waylandDisplay.empty() || settings.waylandSocketHandedOver;
    if (!hasX11 && !hasWayland)
        return {"", "there is no display to show the window on (neither DISPLAY nor "
                    "WAYLAND_DISPLAY is set): start it from a desktop session"};
    std::vector<Problem> problems;
    if (hasX11) {
        const auto problem = x11Problem(settings, probes);
        if (!problem)
            return {"xcb", ""};
        // Kept although Wayland may still work: if that fails too, the message covers both
        // displays.
        problems.push_back(*problem);
    }
    if (hasWayland) {
        const auto problem = waylandProblem(settings, probes);
        if (!problem)
            return {"wayland", ""};
        problems.push_back(*problem);
    }
    return {"", describe(problems, "start it from a desktop session")};
}

DisplaySettings ReadDisplaySettings(int argc, char** argv) {
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    DisplaySettings settings{variable("QT_QPA_PLATFORM"), variable("DISPLAY"),
                             variable("WAYLAND_DISPLAY"), !variable("WAYLAND_SOCKET").empty()};
    // The loop stops one short of the end so that argv[i + 1] exists; a final "-platform" without
    // a value is passed over. Taking the value with ++i keeps it from being read as an option, and
    // a repeated option overrides the earlier one.
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view option = argv[i];
        if (option.starts_with("--")) // Qt takes its options with one dash or two
            option.remove_prefix(1);
        if (option == "-platform")
            settings.platform = argv[++i];
        else if (option == "-display")
            settings.x11Display = argv[++i];
    }
    return settings;
}

} // namespace platform
