#pragma once

// quillmark-convert's work over its files: each converted as the window's Open and Convert would,
// the outputs committed in groups that share their syncs, and each failure told on a line of its
// own. Apart from the command line, so that it can be run in-process.

#include "platform/streams/Files.h"
#include "platform/streams/Streams.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace convert {

struct BatchOptions {
    std::string outputFolder; // -d: empty for beside each document
    bool noClobber = false;   // -n: skip a document whose output exists
    bool quiet = false;       // -q: no progress line, no note of skipped files
};

class Batch {
public:
    // report tells the user one line about a file (the caller puts the program's name before it).
    Batch(const BatchOptions& options, std::function<void(const std::string&)> report);

    // Converts file, or skips it. A converted file is done only once its group is committed.
    void convertFile(const std::string& file);
    // Commits the files converted since the last commit: each is done once this returns, or
    // reported as failed.
    void commit();
    // After an interruption: the files converted but not yet committed are let go, as if
    // their conversion had been stopped, and each is reported; those that took their names
    // already (where outputs are written under hidden names) are committed.
    void abandon();
    bool allConverted() const { return !failed_; }

private:
    // A folder as written in a path, and what it was when looked at.
    struct Place {
        bool known = false;
        std::string written;
        std::optional<platform::io::FileIdentity> folder;
    };
    bool convertNamed(const std::string& file, const std::string& label, const std::string& output,
                      const std::string& outputPlace,
                      const std::optional<platform::io::FileIdentity>& replaced);
    void commitIfGroupIsFull();
    std::string placeOf(const std::string& path, Place* before = nullptr) const;
    bool collidedInGroup(size_t index, const std::exception_ptr& failure) const;
    void forgetPending();
    void fail(const std::string& label, const std::exception_ptr& failure);
    void reportFailure(const std::string& label, const std::exception_ptr& failure);

    const BatchOptions options_;
    const std::function<void(const std::string&)> report_;
    const std::size_t groupFiles_;
    bool failed_ = false;
    // With -d, two documents of the same name would write the same output: the second must
    // not silently replace what the first has just made.
    std::map<platform::io::FileIdentity, platform::io::FileIdentity>
        madeOutputs_; // output -> its source

    // The files converted but not yet committed, in the group's order.
    struct Pending {
        std::string file;
        std::string label;
        std::string output;
        std::string place;                                // of the output, as placeOf gives it
        std::optional<platform::io::FileIdentity> source; // with -d only
    };
    platform::TCommitGroup group_;
    std::vector<Pending> pending_;
    std::set<std::string> pendingOutputs_; // as placeOf gives them
    // The old outputs that the group's files replace, held by the group until it commits.
    std::set<platform::io::FileIdentity> heldOutputs_;
    std::int64_t pendingBytes_ = 0;
    bool retrying_ = false;
    std::chrono::steady_clock::time_point groupBegun_;
};

} // namespace convert
