#pragma once

// Turns SIGTERM and SIGHUP (the desktop session ending, `kill`) into a call on the event loop,
// so the program leaves its loop the same way as when its window is closed.

#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform {

class TerminationSignals {
public:
    // onSignal runs on the event loop's thread, after the handler that was running has ended.
    explicit TerminationSignals(std::function<void()> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> onSignal_;
};

} // namespace platform
