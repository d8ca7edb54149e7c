#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// A progress line on a terminal for a conversion that takes more than about a second. It
// watches the output file grow from a thread of its own, so the copy itself carries no hook.
class Progress {
public:
    Progress(std::string label, std::string outputPath, std::int64_t total);
    ~Progress(); // stops watching and clears the line if one was shown

    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

private:
    void watch(std::stop_token stop);

    std::string label_;
    std::string outputPath_;
    std::int64_t total_;
    bool shown_ = false;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::jthread watcher_;
};
