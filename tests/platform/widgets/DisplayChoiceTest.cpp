// Which display the window goes to, and the one line that explains why none can be used, with
// pretend displays: which ones answer is set per case.

#include "DisplayChoice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>

using namespace platform;
using testing::HasSubstr;
using testing::Not;

namespace {

// Stands in for the real displays: a name answers when it is in running, and each name asked for
// is noted in tried, so a test can check both the choice and whether a connection was attempted.
struct PretendDesktop {
    std::set<std::string> running; // the displays that answer, X and Wayland names alike
    bool waylandPlugin = true;
    std::vector<std::string> tried;

    // The probes capture this, so the desktop must outlive them. One lambda serves for X11 and
    // Wayland alike, which is why the two kinds of display need different names within a case.
    DisplayProbes probes() {
        const auto answers = [this](const std::string& display) {
            tried.push_back(display);
            return running.count(display) > 0;
        };
        return {answers, answers, [this] { return waylandPlugin; }};
    }
};

} // namespace

// With no platform set by the user, the choice must name one that works and report no problem. A
// variable that is set proves nothing by itself: with DISPLAY at :97 and only wayland-0 running,
// the answer is wayland.
TEST(DisplayChoice, PrefersX11WhenBothAnswerAndFallsBackToTheOneThatDoes) {
    const struct {
        const char* what;
        // Filled in the order platform, X11 display, Wayland display, then whether a Wayland
        // socket was handed over; what a row leaves out is empty or false.
        DisplaySettings settings;
        std::set<std::string> running;
        bool waylandPlugin;
        std::string platform;
    } cases[] = {
        {"X11 alone", {"", ":1", ""}, {":1"}, true, "xcb"},
        {"Wayland alone", {"", "", "wayland-0"}, {"wayland-0"}, true, "wayland"},
        {"both: X11, where the boxes can be placed",
         {"", ":1", "wayland-0"},
         {":1", "wayland-0"},
         true,
         "xcb"},
        {"a stale DISPLAY beside a live Wayland",
         {"", ":97", "wayland-0"},
         {"wayland-0"},
         true,
         "wayland"},
        {"a stale WAYLAND_DISPLAY beside a live X11", {"", ":1", "gone"}, {":1"}, true, "xcb"},
        {"Wayland without Qt's plugin beside X11", {"", ":1", "wayland-0"}, {":1"}, false, "xcb"},
        {"a connection handed over is not tried", {"", "", "", true}, {}, true, "wayland"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new desktop for each case, so that tried holds only the names this choice asked for.
        PretendDesktop desktop{c.running, c.waylandPlugin, {}};
        const DisplayChoice choice = ChooseDisplay(c.settings, desktop.probes());
        EXPECT_EQ(choice.platform, c.platform);
        EXPECT_EQ(choice.problem, "");
        // A trial connection would use up the one a compositor handed over.
        if (c.settings.waylandSocketHandedOver) {
            EXPECT_THAT(desktop.tried, testing::IsEmpty());
        }
    }
}

// A platform the user named is never swapped for another, even when another would work:
// wayland-egl with only :1 running is a problem, not a fallback to X11. In a list, one entry that
// answers is enough, and options after a colon, as in xcb:nograb, do not hide the platform's name.
TEST(DisplayChoice, TheUsersPlatformStandsAndIsOnlyCheckedForTheDesktopsDisplays) {
    const struct {
        const char* what;
        DisplaySettings settings;
        std::set<std::string> running;
        bool usable;
    } cases[] = {
        {"wayland on a desktop that would get X11", {"wayland", ":1", "w"}, {":1", "w"}, true},
        {"xcb with its options", {"xcb:nograb", ":1", ""}, {":1"}, true},
        {"xcb beside a live Wayland, X11 gone", {"xcb", ":97", "w"}, {"w"}, false},
        {"wayland-egl, Wayland gone", {"wayland-egl", ":1", "w"}, {":1"}, false},
        {"a list: the second answers", {"wayland;xcb", ":1", "gone"}, {":1"}, true},
        {"a list: none answers", {"wayland;xcb", ":97", "gone"}, {}, false},
        {"offscreen needs no display", {"offscreen", "", ""}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PretendDesktop desktop{c.running, true, {}};
        const DisplayChoice choice = ChooseDisplay(c.settings, desktop.probes());
        EXPECT_EQ(choice.platform, ""); // nothing set over the user's choice
        // The problem text is the only sign of failure here, since platform stays empty either
        // way; it is printed when the expectation fails.
        EXPECT_EQ(choice.problem.empty(), c.usable) << choice.problem;
        // A platform that needs no display must not cause a connection attempt.
        if (c.settings.platform == "offscreen") {
            EXPECT_THAT(desktop.tried, testing::IsEmpty());
        }
    }
}

TEST(DisplayChoice, NamesEachDisplayThatFailedAndWhatToDo) {
    const struct {
        const char* what;
        DisplaySettings settings;
        bool waylandPlugin;
        // Fragments that must all occur in the message, so the wording around them can change
        // without breaking the test.
        std::vector<std::string> said;
    } cases[] = {
        {"nothing set",
         {},
         true,
         {"neither DISPLAY nor WAYLAND_DISPLAY is set", "desktop session"}},
        {"X11 gone",
         {"", ":97", ""},
         true,
         {"X display \":97\" (DISPLAY) cannot be reached", "xauth"}},
        {"Wayland gone",
         {"", "", "wayland-9"},
         true,
         {"Wayland display \"wayland-9\" (WAYLAND_DISPLAY) cannot be reached", "XDG_RUNTIME_DIR"}},
        {"both gone",
         {"", ":97", "wayland-9"},
         true,
         {"\":97\" (DISPLAY) cannot be reached, and the Wayland display \"wayland-9\""}},
        {"Wayland's plugin missing", {"", "", "w"}, false, {"needs Qt's Wayland", "qt6-wayland"}},
        {"the user's xcb, no DISPLAY",
         {"xcb", "", ""},
         true,
         {"no X display is set", "QT_QPA_PLATFORM"}},
        {"a name that would forge a line",
         {"", "", "w\n\x1b[2J\"x"},
         true,
         {"\"w\\x0a\\x1b[2J\\\"x\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only w answers, and the one row that names exactly w lacks the plugin, so its message
        // must blame the plugin and not the display.
        PretendDesktop desktop{{"w"}, c.waylandPlugin, {}};
        const DisplayChoice choice = ChooseDisplay(c.settings, desktop.probes());
        EXPECT_EQ(choice.platform, "");
        for (const std::string& part : c.said)
            EXPECT_THAT(choice.problem, HasSubstr(part));
        // The message must stay on one line even when a display's name holds a newline. In the
        // last row the newline is shown as \x0a, the escape character as \x1b, and the quote gets
        // a backslash so that it cannot end the quoted name early.
        EXPECT_THAT(choice.problem, Not(HasSubstr("\n")));
    }
}

// Reads the settings twice under the same environment, first without options and then with them,
// so any difference comes from the arguments alone.
TEST(DisplaySettings, QtsOwnOptionsOverrideTheVariables) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DISPLAY", ":1", 1);
    setenv("WAYLAND_DISPLAY", "wayland-1", 1);
    // Removed because the session running the tests may have set it, and the check below expects
    // no socket handed over.
    unsetenv("WAYLAND_SOCKET");
    // A count of 1 means the program's name alone, so there are no options to look for and the
    // null array must not be read.
    const DisplaySettings fromEnvironment = ReadDisplaySettings(1, nullptr);
    EXPECT_EQ(fromEnvironment.platform, "xcb");
    EXPECT_EQ(fromEnvironment.x11Display, ":1");
    EXPECT_EQ(fromEnvironment.waylandDisplay, "wayland-1");
    EXPECT_FALSE(fromEnvironment.waylandSocketHandedOver);

    // Covers options with one dash and with two. The variables still say xcb and :1, so wayland
    // and :2 can only come from here; the final -display has nothing after it and must neither
    // clear :2 nor cause a read past the sixth argument.
    const char* arguments[] = {"quillmark", "--platform", "wayland", "-display", ":2", "-display"};
    const DisplaySettings fromOptions = ReadDisplaySettings(6, const_cast<char**>(arguments));
    EXPECT_EQ(fromOptions.platform, "wayland");
    EXPECT_EQ(fromOptions.x11Display, ":2"); // a last option without its value is Qt's to refuse
}
