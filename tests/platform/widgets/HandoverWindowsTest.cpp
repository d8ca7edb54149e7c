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
        {"C:\\" + std::string(40000, 'x') + ".pwd"},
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
        {"a relative name", L"C:\\a.pwd\0b.pwd\0", 15 * sizeof(wchar_t)},
        {"a name up from a folder", L"..\\b.pwd\0", 9 * sizeof(wchar_t)},
        {"a name on a drive's current folder", L"C:b.pwd\0", 8 * sizeof(wchar_t)},
        {"a name from the current drive's root", L"\\b.pwd\0", 7 * sizeof(wchar_t)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(DecodeFileList(c.data, c.bytes).empty());
    }
}

// A start hands names over as it means them, against its own current folder: the window's is
// another, which would lead "memo.pwd" to another folder's document.
TEST(FileList, NamesAreMadeAbsoluteAgainstTheCurrentFolder) {
    wchar_t before[MAX_PATH];
    ASSERT_NE(::GetCurrentDirectoryW(MAX_PATH, before), 0u);
    ASSERT_TRUE(::SetCurrentDirectoryW(L"C:\\windows"));
    const std::string deep = std::string(150, 'd') + "\\" + std::string(150, 'e') + ".pwd";
    const struct {
        std::string name, absolute;
    } cases[] = {
        {"memo.pwd", "C:\\windows\\memo.pwd"},   {"..\\B\\memo.pwd", "C:\\B\\memo.pwd"},
        {"C:memo.pwd", "C:\\windows\\memo.pwd"}, {deep, "C:\\windows\\" + deep},
        {"D:\\x\\memo.pwd", "D:\\x\\memo.pwd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 40));
        const std::string absolute = AbsoluteFileName(c.name);
        EXPECT_EQ(absolute, c.absolute);
        EXPECT_TRUE(IsFullyQualifiedName(std::wstring(absolute.begin(), absolute.end())));
    }
    ::SetCurrentDirectoryW(before);
}
