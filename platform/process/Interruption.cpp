/*
 * Holds the last signal's number in one atomic, which the handler sets and ordinary code polls, so
 * the stop is raised outside the handler.
 */
#include "platform/process/Interruption.h"

#include "RecordInterruption.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

} // namespace

void recordInterruption(int signal) noexcept {
    // Relaxed order is enough, as no other data is published along with the number.
    received.store(signal, std::memory_order_relaxed);
}

int interruption() {
    return received.load(std::memory_order_relaxed);
}

void stopIfInterrupted() {
    if (interruption() != 0)
        throw EInterrupted();
}

} // namespace platform
