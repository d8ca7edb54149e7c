#include "TerminationSignals.h"

#include "platform/process/Signals.h"

#include <QSocketNotifier>
#include <array>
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

void wakeUpLoop(int) {
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(wakeUpPair[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal)
    : onSignal_(std::move(onSignal)) {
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

TerminationSignals::~TerminationSignals() {
    process::handleSignals({SIGTERM, SIGHUP}, SIG_DFL);
    notifier_.reset();
    for (int& end : wakeUpPair) {
        ::close(end);
        end = -1;
    }
}

} // namespace platform
