// The tests' files for the browser back end, run under node: real files on the disk (emscripten's
// NODERAWFS), which the back end reaches through the table of tests/web/NodeFiles.js.

#include "SystemTestFiles.h"

#include <cmath>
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

// In a browser nothing else can hold a chosen file: only the page's own hold, the table's open
// document, keeps it.
bool openableByAnotherProgram(const std::string& path) {
    return tableHolds(path.c_str()) == 0;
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
