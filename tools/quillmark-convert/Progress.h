#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace convert {

// A progress line on a terminal for a conversion that takes more than about a second. The copy
// only stores how far it has got; a thread of its own draws the line now and then, so that a
// slow terminal never slows the copy.
class Progress {
public:
    // label is shown as it is: quote it first.
    Progress(std::string label, std::int64_t total);
    ~Progress(); // stops watching and clears the line if one was shown

    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Update(std::int64_t done) { done_.store(done, std::memory_order_relaxed); }

private:
    void watch(std::stop_token stop);

    std::string label_;
    std::int64_t total_;
    std::atomic<std::int64_t> done_{0};
    bool shown_ = false;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::jthread watcher_;
};

} // namespace convert
