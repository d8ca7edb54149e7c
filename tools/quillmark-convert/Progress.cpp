/*
 * Draws a percentage line from a thread that starts with the object and ends in its destructor;
 * the converting thread only stores a count, which the drawing thread reads at each turn.
 */
#include "Progress.h"

#include "platform/process/Console.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace convert {

using namespace std::chrono_literals;

Progress::Progress(std::string label, std::int64_t total)
    : label_(std::move(label)), total_(total),
      watcher_([this](std::stop_token stop) { watch(stop); }) {}

Progress::~Progress() {
    // The request also wakes a waiting watch(). shown_ is a plain bool that the thread writes, so
    // it may be read only after the join.
    watcher_.request_stop();
    watcher_.join();
    if (shown_)
        platform::console::clearStatusLine();
}

void Progress::watch(std::stop_token stop) {
    // Each wait ends early only when the conversion ends.
    std::unique_lock lock(mutex_);
    const auto stopped = [&stop] { return stop.stop_requested(); };
    if (wake_.wait_for(lock, stop, 1s, stopped))
        return;
    while (!stopped()) {
        const std::int64_t done = done_.load(std::memory_order_relaxed);
        // An empty source counts as 100, and 150 of 100 bytes is capped there, so the padding
        // below never goes negative.
        const int percent =
            total_ > 0 ? static_cast<int>(std::min<std::int64_t>(100, done * 100 / total_)) : 100;
        const std::string shownPercent = std::to_string(percent);
        platform::console::showStatusLine("quillmark-convert: " + label_ + ": " +
                                          std::string(3 - shownPercent.size(), ' ') + shownPercent +
                                          "%");
        shown_ = true;
        wake_.wait_for(lock, stop, 200ms, stopped);
    }
}

} // namespace convert
