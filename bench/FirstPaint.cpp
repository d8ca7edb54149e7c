// Times how long two windowed programs take from being started to the first paint of their window,
// round by round in one run on the same X server, and compares them.
//
// The first paint is the first damage the X server reports anywhere on the screen after the
// program has started: with no window manager and nothing else drawing, only the program can cause
// it. Damage is watched on the root window, from before the program starts, rather than on the
// program's window once it appears, because the server reports an already mapped window as wholly
// damaged the moment damage is asked for on it, which would mark the map and not the paint. Qt
// creates its windows with no background, so mapping one draws nothing. Checked by hand: for a Qt
// window whose paintEvent was slowed by 400 ms, the first report came 1-5 ms after that paintEvent
// ended; for a bare X window mapped with no background and filled 500 ms later, at the fill.
//
// Run it with no window manager: one would reparent the windows and draw their frames.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto patience = std::chrono::seconds(10);

struct Outcome {
    double milliseconds;
    long peakKiB;
};

// The child of the current round, killed on the way out if the benchmark has to give up on it.
pid_t running = 0;

[[noreturn]] void fail(const std::string& why) {
    if (running > 0)
        ::kill(running, SIGKILL);
    std::fprintf(stderr, "first_paint_bench: %s\n", why.c_str());
    std::exit(1);
}

int millisecondsUntil(Clock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::max<long long>(left, 0));
}

class Watcher {
public:
    Watcher() {
        int screenNumber = 0;
        x = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(x))
            fail("cannot connect to the X server (is DISPLAY set?)");
        auto* damage = xcb_get_extension_data(x, &xcb_damage_id);
        if (!damage || !damage->present)
            fail("the X server has no DAMAGE extension");
        damageNotify = damage->first_event + XCB_DAMAGE_NOTIFY;
        // The server refuses damage requests from a client that has not said its version.
        free(xcb_damage_query_version_reply(x, xcb_damage_query_version(x, 1, 1), nullptr));

        auto screens = xcb_setup_roots_iterator(xcb_get_setup(x));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&screens);
        const xcb_window_t root = screens.data->root;
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        if (auto* error = xcb_request_check(
                x, xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &events))) {
            free(error);
            fail("cannot watch the root window for new windows");
        }
        screenDamage = xcb_generate_id(x);
        xcb_damage_create(x, screenDamage, root, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        rearm();
    }
    ~Watcher() { xcb_disconnect(x); }

    Outcome run(const std::string& program) {
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        const auto start = Clock::now();
        if (int error = ::posix_spawn(&running, program.c_str(), nullptr, nullptr, argv, environ))
            fail("cannot start " + program + ": " + std::strerror(error));
        const int exited = int(::syscall(SYS_pidfd_open, running, 0));
        if (exited < 0)
            fail(std::string("pidfd_open: ") + std::strerror(errno));

        const auto paintedAt = waitForPaint(exited, program);
        ::kill(running, SIGTERM);
        const long peakKiB = reap(exited, program);
        ::close(exited);
        waitForWindowsGone(program);
        rearm();
        return {std::chrono::duration<double, std::milli>(paintedAt - start).count(), peakKiB};
    }

private:
    enum class Wake { Input, ChildEnded, TimedOut };

    void handleQueuedEvents() {
        while (auto* event = xcb_poll_for_event(x)) {
            handle(event);
            free(event);
        }
        if (xcb_connection_has_error(x))
            fail("lost the connection to the X server");
    }

    void handle(xcb_generic_event_t* event) {
        const int type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            windows.insert(reinterpret_cast<xcb_create_notify_event_t*>(event)->window);
        } else if (type == XCB_DESTROY_NOTIFY) {
            windows.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
        } else if (type == damageNotify) {
            painted = true;
        }
    }

    // Forgets all drawing so far, the server's own repainting of the screen behind the windows
    // of the last program included, so that the next report is the next program's first paint.
    void rearm() {
        xcb_damage_subtract(x, screenDamage, XCB_NONE, XCB_NONE);
        free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
        handleQueuedEvents();
        painted = false;
    }

    Wake waitForInput(int exited, Clock::time_point deadline) {
        pollfd fds[] = {{xcb_get_file_descriptor(x), POLLIN, 0}, {exited, POLLIN, 0}};
        int ready = ::poll(fds, exited >= 0 ? 2 : 1, millisecondsUntil(deadline));
        if (ready < 0 && errno != EINTR)
            fail(std::string("poll: ") + std::strerror(errno));
        if (exited >= 0 && (fds[1].revents & POLLIN))
            return Wake::ChildEnded;
        return ready == 0 && Clock::now() >= deadline ? Wake::TimedOut : Wake::Input;
    }

    Clock::time_point waitForPaint(int exited, const std::string& program) {
        const auto deadline = Clock::now() + patience;
        for (;;) {
            handleQueuedEvents();
            if (painted)
                return Clock::now();
            Wake wake = waitForInput(exited, deadline);
            if (wake == Wake::ChildEnded)
                fail(program + " ended before painting its window");
            if (wake == Wake::TimedOut)
                fail(program + " showed no painted window within 10 s");
        }
    }

    long reap(int exited, const std::string& program) {
        pollfd ended = {exited, POLLIN, 0};
        if (::poll(&ended, 1, int(std::chrono::milliseconds(patience).count())) != 1)
            fail(program + " did not end within 10 s of SIGTERM");
        int status = 0;
        rusage usage{};
        if (::wait4(running, &status, 0, &usage) < 0)
            fail(std::string("wait4: ") + std::strerror(errno));
        running = 0;
        // A clean quit and the default death by SIGTERM are both fine; anything else is a fault.
        bool clean = WIFEXITED(status) ? WEXITSTATUS(status) == 0 : WTERMSIG(status) == SIGTERM;
        if (!clean)
            fail(program + " did not end cleanly on SIGTERM");
        return usage.ru_maxrss;
    }

    // The server repaints the screen behind the windows as it tears them down: rearming before it
    // has would take that for the next program's first paint.
    void waitForWindowsGone(const std::string& program) {
        const auto deadline = Clock::now() + patience;
        for (handleQueuedEvents(); !windows.empty(); handleQueuedEvents())
            if (waitForInput(-1, deadline) == Wake::TimedOut)
                fail("the windows of " + program + " were still there 10 s after it ended");
    }

    xcb_connection_t* x = nullptr;
    int damageNotify = 0;
    xcb_damage_damage_t screenDamage = XCB_NONE;
    std::set<xcb_window_t> windows; // created under the root and not destroyed yet
    bool painted = false;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: first_paint_bench PROGRAM BASELINE [ROUNDS [GOAL]]\n");
        return 2;
    }
    const std::string programs[2] = {std::filesystem::absolute(argv[1]),
                                     std::filesystem::absolute(argv[2])};
    const std::string names[2] = {std::filesystem::path(programs[0]).filename(),
                                  std::filesystem::path(programs[1]).filename()};
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
    // The ratio PROGRAM / BASELINE to stay within; without one, the ratio is for reference.
    const double goal = argc > 4 ? std::atof(argv[4]) : 0;
    Watcher watcher;

    // Untimed: the first start of each pays for loading libraries and fonts from disk.
    for (const auto& program : programs)
        watcher.run(program);

    std::vector<double> milliseconds[2], peakKiB[2];
    for (int round = 0; round < rounds; ++round) {
        for (int step = 0; step < 2; ++step) {
            int which = (round + step) % 2; // each program goes first every other round
            Outcome outcome = watcher.run(programs[which]);
            milliseconds[which].push_back(outcome.milliseconds);
            peakKiB[which].push_back(double(outcome.peakKiB));
        }
        std::printf("round %2d: %s %.1fms  %s %.1fms\n", round + 1, names[0].c_str(),
                    milliseconds[0].back(), names[1].c_str(), milliseconds[1].back());
        std::fflush(stdout);
    }

    std::printf("\nStart-up to first paint over %d rounds (median, min-max; median peak RSS):\n",
                rounds);
    for (int i = 0; i < 2; ++i) {
        auto [least, most] = std::minmax_element(milliseconds[i].begin(), milliseconds[i].end());
        std::printf("  %-16s %7.1f ms  (%.1f-%.1f)  %6.0f KiB\n", names[i].c_str(),
                    median(milliseconds[i]), *least, *most, median(peakKiB[i]));
    }
    const double ratio = median(milliseconds[0]) / median(milliseconds[1]);
    std::printf("  %s / %s  %.2fx", names[0].c_str(), names[1].c_str(), ratio);
    if (goal > 0)
        std::printf("  (goal <= %.1fx: %s)", goal, ratio <= goal ? "met" : "MISSED");
    else
        std::printf("  (for reference)");
    std::printf("\n");
    return 0;
}
