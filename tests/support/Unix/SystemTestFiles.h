#pragma once

// What only the Unix tests need: long paths, sockets, and code run in another process, as
// another user when run as root.

#include "TestFiles.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace testing_support {

// A path of exactly totalBytes bytes inside folder, ending with tail (of fewer than 200 bytes),
// through folders whose names are 200 bytes long, as a path longer than a name may be (255
// bytes) is made. Only the text: nothing is created.
std::string longPathIn(const std::string& folder, std::size_t totalBytes, const std::string& tail);

// A Unix socket at path, with nothing listening on it.
void makeSocket(const std::string& path);

// Turns this process into user "nobody"; false where that cannot be done.
bool becomeNobody();

// Runs body in a child process and hands back the message of the exception it raised, or
// nothing if it returned normally. With asUnprivileged, the child first becomes user "nobody";
// the result is empty and skipReason set when that cannot be done.
struct ChildOutcome {
    std::optional<std::string> message;
    std::string skipReason;
};
ChildOutcome runInChild(const std::function<void()>& body, bool asUnprivileged = false);

} // namespace testing_support
