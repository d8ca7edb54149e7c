#include "TerminationSignals.h"

#include "platform/process/Signals.h"

#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

// A signal handler may only write to a descriptor; the loop reads the other end. Both ends are
// non-blocking, so a burst of signals never blocks the handler or the loop.
std::array<int, 2> wakeUpPair{-1, -1};

// Set by the handler itself, so that a handler of the program's that works through many files
// sees the request before its next file, without waiting for the loop.
std::atomic<bool> signalArrived{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void wakeUpLoop(int) {
    signalArrived.store(true, std::memory_order_relaxed);
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(wakeUpPair[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal)
    : onSignal_(std::move(onSignal)) {
    signalArrived.store(false, std::memory_order_relaxed);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, wakeUpPair.data()) !=
        0)
        throw std::system_error(errno, std::generic_category(), "socketpair");
    notifier_ = std::make_unique<QSocketNotifier>(wakeUpPair[1], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        std::array<char, 64> drained;
        while (::read(wakeUpPair[1], drained.data(), drained.size()) > 0) {
        }
        onSignal_();
    });
    process::handleSignals({SIGTERM, SIGHUP}, wakeUpLoop);
}

bool TerminationSignals::arrived() {
    return signalArrived.load(std::memory_order_relaxed);
}

TerminationSignals::~TerminationSignals() {
    process::handleSignals({SIGTERM, SIGHUP}, SIG_DFL);
    notifier_.reset();
    for (int& end : wakeUpPair) {
        ::close(end);
        end = -1;
    }
}

} // namespace platform
