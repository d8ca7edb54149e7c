// The files one start of the program hands to the window of an earlier one, as the pipe between
// them carries them.

#include "Controls.h"

#include <gtest/gtest.h>
#include <optional>

using namespace std::string_literals;

using namespace platform::widgets;
using Files = std::vector<std::string>;

namespace {

std::string number(std::uint32_t value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}
// A name as a list carries it: its length in UTF-16 units (the true one unless given), then them.
std::string name(std::wstring_view text, std::optional<std::uint32_t> units = std::nullopt) {
    return number(units.value_or(static_cast<std::uint32_t>(text.size()))) +
           std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}
constexpr std::uint32_t listMark = 0x514D4446; // "QMDF"
// A whole list: the mark and the size of the rest (the true one unless given), then the rest.
std::string list(const std::string& body, std::optional<std::uint32_t> size = std::nullopt,
                 std::uint32_t mark = listMark) {
    return number(mark) + number(size.value_or(static_cast<std::uint32_t>(body.size()))) + body;
}

} // namespace

TEST(FileList, CarriesAnyNamesInTheirOrder) {
    const Files cases[] = {
        {"C:\\Documents\\memo.pwd"},
        {"C:\\a.pwd", "D:\\Zürich café ñ.pwd", "\\\\server\\share\\文書.pwd", "C:\\a.pwd"},
        {"C:\\" + std::string(32764, 'x')}, // as long as a name Windows opens
        {"\\\\?\\C:\\" + std::string(300, 'y') + "\\memo.pwd"},
    };
    for (const Files& files : cases) {
        SCOPED_TRACE(files.front().substr(0, 40));
        const std::string bytes = EncodeFileList(files);
        ASSERT_GE(bytes.size(), fileListHeader);
        EXPECT_EQ(FileListSize(bytes.data()), bytes.size());
        EXPECT_EQ(DecodeFileList(bytes.data(), bytes.size()), files);
    }
}

// Anything else sent to the window that takes files is not taken for a list of them, nor is any
// part of it.
TEST(FileList, RefusesWhatIsNotAListOfFiles) {
    const std::string good = name(L"C:\\a.pwd");
    ASSERT_EQ(DecodeFileList(list(good).data(), list(good).size()), Files{"C:\\a.pwd"});
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no bytes", ""},
        {"half a header", list(good).substr(0, 6)},
        {"no names", list("")},
        {"another mark", list(good, std::nullopt, 0x514D4447)},
        {"a size past the end", list(good, static_cast<std::uint32_t>(good.size() + 2))},
        {"a size short of the end", list(good, static_cast<std::uint32_t>(good.size() - 2))},
        {"a name running past the end", list(name(L"C:\\a.pwd", 9))},
        {"half a character", list(good + name(L"C:\\b.pwd").substr(0, 7))},
        {"a length cut short", list(good + "\x01\x00"s)},
        {"an empty name", list(good + name(L""))},
        {"a name longer than Windows opens", list(name(L"C:\\" + std::wstring(32765, L'x')))},
        {"a NUL in a name", list(name(L"C:\\a.pwd\0.txt"s))},
        {"a relative name", list(good + name(L"b.pwd"))},
        {"a name up from a folder", list(name(L"..\\b.pwd"))},
        {"a name on a drive's current folder", list(name(L"C:b.pwd"))},
        {"a name from the current drive's root", list(name(L"\\b.pwd"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(DecodeFileList(c.bytes.data(), c.bytes.size()).empty());
    }
    EXPECT_TRUE(DecodeFileList(nullptr, 0).empty());
    // The header alone tells a list too large to be one, before anything more is read.
    const std::string huge = list("", 5 << 20);
    EXPECT_EQ(FileListSize(huge.data()), std::nullopt);
    EXPECT_EQ(FileListSize(list(good).data()), list(good).size());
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
