#pragma once

// Turns SIGTERM and SIGHUP (the desktop session ending, `kill`) into a call on the event loop,
// so the program leaves its loop the same way as when its window is closed; and marks at once
// that one has arrived, for the handler running when it comes.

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

    // Whether SIGTERM or SIGHUP has arrived since the signals were taken, also while a handler
    // keeps the loop from running. Set by the signal handler itself.
    static bool arrived();

private:
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> onSignal_;
};

} // namespace platform
