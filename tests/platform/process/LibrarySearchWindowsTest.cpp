// Where the process loads a library named without a path from.

#include "SystemTestFiles.h"
#include "platform/process/LibrarySearch.h"

using namespace testing_support;

namespace {

class LibrarySearchTest : public TempDirTest {};

// A library put in the current folder, as in a Downloads folder or wherever the Open dialog went,
// is loaded by name until the search is restricted, and never after.
TEST_F(LibrarySearchTest, TheCurrentFolderIsNoLongerSearched) {
    const std::string planted = path("planted_probe.dll");
    ASSERT_TRUE(::CopyFileW(besideThisProgram(L"library_search_probe.dll").c_str(),
                            wide(planted).c_str(), TRUE))
        << systemText(::GetLastError());
    ASSERT_TRUE(::SetCurrentDirectoryW(wide(dir()).c_str()));

    HMODULE before = ::LoadLibraryW(L"planted_probe.dll");
    ASSERT_NE(before, nullptr) << "the probe must load from the current folder to begin with: "
                               << systemText(::GetLastError());
    ::FreeLibrary(before);

    platform::process::restrictLibrarySearch();
    EXPECT_EQ(::LoadLibraryW(L"planted_probe.dll"), nullptr);
    EXPECT_EQ(::LoadLibraryExW(L"planted_probe.dll", nullptr, 0), nullptr);
    // The system's own libraries are still found by name.
    EXPECT_NE(::LoadLibraryW(L"version.dll"), nullptr);
    ::SetCurrentDirectoryW(L"C:\\");
}

} // namespace
