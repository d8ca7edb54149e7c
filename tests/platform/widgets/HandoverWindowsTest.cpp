// The files one start of the program hands to the window of an earlier one, as the message that
// carries them holds them.

#include "Controls.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

using namespace platform::windows;
using Files = std::vector<std::string>;

TEST(FileList, CarriesAnyNamesInTheirOrder) {
    const Files cases[] = {
        {"C:\\Documents\\memo.pwd"},
        {"C:\\a.pwd", "D:\\Zürich café ñ.pwd", "\\\\server\\share\\文書.pwd", "C:\\a.pwd"},
        {std::string(40000, 'x') + ".pwd"},
    };
    for (const Files& files : cases) {
        SCOPED_TRACE(files.front().substr(0, 40));
        const std::wstring list = EncodeFileList(files);
        EXPECT_EQ(DecodeFileList(list.data(), list.size() * sizeof(wchar_t)), files);
    }
}

// Anything else sent to the window that takes files is not taken for a list of them.
TEST(FileList, RefusesWhatIsNotAListOfFiles) {
    const std::wstring list = L"C:\\a.pwd\0C:\\b.pwd\0"s;
    const struct {
        const char* what;
        const void* data;
        std::size_t bytes;
    } cases[] = {
        {"nothing", nullptr, 0},
        {"no bytes", list.data(), 0},
        {"half a character", list.data(), list.size() * sizeof(wchar_t) - 1},
        {"a name without its end", list.data(), 5 * sizeof(wchar_t)},
        {"an empty name", L"C:\\a.pwd\0\0", 10 * sizeof(wchar_t)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(DecodeFileList(c.data, c.bytes).empty());
    }
}
