// The tests' files for the browser back end, run under node: real files on the disk (emscripten's
// NODERAWFS), which the back end reaches through the table of tests/web/NodeFiles.js.

#include "SystemTestFiles.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <emscripten.h>
#include <filesystem>

namespace testing_support {
namespace {

EM_JS(int, tableHolds, (const char* name),
      { return Module['quillmarkFiles'].holds(UTF8ToString(name)) ? 1 : 0; });
EM_JS(void, setUnreadable, (const char* name),
      { Module['quillmarkFiles'].faults.unreadable = name ? UTF8ToString(name) : null; });
EM_JS(void, setRoomLeft, (double bytes), { Module['quillmarkFiles'].faults.roomLeft = bytes; });

} // namespace

std::string TempDirTest::parentFolder() const {
    return std::filesystem::temp_directory_path();
}

void TempDirTest::SetUp() {
    std::string pattern = parentFolder() + "/quillmark-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
}

std::string TempDirTest::path(const std::string& name) const {
    return dir_ + "/" + name;
}

void TempDirTest::TearDown() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    clearFaults();
}

void makeFolder(const std::string& path) {
    ASSERT_TRUE(std::filesystem::create_directory(path)) << path;
}

void removeFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

bool exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

std::vector<std::string> listFolder(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// In a browser nothing else can hold a chosen file: only the page's own hold, the table's open
// document, keeps it.
bool openableByAnotherProgram(const std::string& path) {
    return tableHolds(path.c_str()) == 0;
}

std::string failureText(Failure failure) {
    switch (failure) {
    case Failure::FileNotFound:
    case Failure::FolderNotFound:
        return std::strerror(ENOENT);
    }
    return {};
}

// The page has no converter program to run.
ConverterRun runConverter(const std::string&, const std::vector<std::string>&) {
    ADD_FAILURE() << "the browser has no converter program";
    return {};
}

void makeUnreadable(const std::string& path) {
    setUnreadable(path.c_str());
}

void leaveRoomFor(std::int64_t bytes) {
    setRoomLeft(static_cast<double>(bytes));
}

void clearFaults() {
    setUnreadable(nullptr);
    setRoomLeft(INFINITY);
}

} // namespace testing_support
