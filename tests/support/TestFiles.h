#pragma once

// What the file-level tests share: a temporary folder of their own, small file helpers, and
// ways to run a piece of code in another process, as another user when run as root.

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace testing_support {

// Gives each test a fresh folder, removed with everything in it afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Where the test's folder is made; the system's temporary folder unless a test needs room.
    virtual std::string parentFolder() const;

    // path("memo.pwd") is that name inside the test's folder.
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

void writeFile(const std::string& path, const std::string& bytes);
void appendFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool exists(const std::string& path);
// A Unix socket at path, with nothing listening on it.
void makeSocket(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> listFolder(const std::string& dir);

// Whether a separate process can take the lock that the program takes on every file it holds.
bool lockableByAnotherProcess(const std::string& path);

// Runs body in a child process and hands back the message of the exception it raised, or
// nothing if it returned normally. With asUnprivileged, the child first becomes user "nobody";
// the result is empty and reason set when that cannot be done.
// Turns this process into user "nobody"; false where that cannot be done.
bool becomeNobody();

struct ChildOutcome {
    std::optional<std::string> message;
    std::string skipReason;
};
ChildOutcome runInChild(const std::function<void()>& body, bool asUnprivileged = false);

} // namespace testing_support
