#include "SourceOperations.h"
#include "SystemTestFiles.h"

#include <gmock/gmock.h>
#include <memory>
#include <stdexcept>

using namespace testing_support;
using platform::EFCreateError;
using platform::TCreateOptions;
using platform::TFileMode;
using platform::TFileStream;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

const DWORD everySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class WindowsOutputTest : public TempDirTest {};

TEST_F(WindowsOutputTest, OutputsThatCannotBeWrittenAreRefusedUntouched) {
    const std::string readOnly = path("read-only.rtf");
    writeFile(readOnly, "kept");
    ASSERT_TRUE(::SetFileAttributesW(wide(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string held = path("held.rtf");
    writeFile(held, "kept");
    HeldByAnotherProgram other(held);
    ASSERT_TRUE(::CreateDirectoryW(wide(path("folder.rtf")).c_str(), nullptr));
    struct Case {
        std::string output;
        DWORD error;
    };
    const Case cases[] = {{readOnly, ERROR_ACCESS_DENIED},
                          {held, ERROR_SHARING_VIOLATION},
                          {path("folder.rtf"), ERROR_ACCESS_DENIED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        try {
            TFileStream stream(c.output, TFileMode::fmCreate);
            ADD_FAILURE() << "created";
        } catch (const EFCreateError& error) {
            EXPECT_EQ(error.Message(),
                      "Cannot create file \"" + c.output + "\". " + systemText(c.error));
        }
    }
    ::SetFileAttributesW(wide(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(readFile(readOnly), "kept");
    EXPECT_THAT(listFolder(dir()), ElementsAre("folder.rtf", "held.rtf", "read-only.rtf"));
}

// The held old output may still be renamed by another program; a file then put at its name is
// not replaced by one it never saw.
TEST_F(WindowsOutputTest, AFilePutAtTheNameMeanwhileIsNotReplaced) {
    const std::string output = path("memo.pwd.rtf");
    writeFile(output, "old output");
    auto stream = std::make_unique<TFileStream>(output, TFileMode::fmCreate);
    stream->WriteBuffer("{\\rtfnew", 8);
    ASSERT_TRUE(::MoveFileW(wide(output).c_str(), wide(path("moved.rtf")).c_str()))
        << systemText(::GetLastError());
    writeFile(output, "another program's");
    try {
        stream->Commit();
        ADD_FAILURE() << "committed";
    } catch (const EFCreateError& error) {
        EXPECT_THAT(error.Message(), HasSubstr("put a file of that name there meanwhile"));
    }
    stream.reset();
    EXPECT_EQ(readFile(output), "another program's");
    EXPECT_EQ(readFile(path("moved.rtf")), "old output");
}

TEST_F(WindowsOutputTest, ALinkIsNeverWrittenThrough) {
    const std::string target = path("target.rtf");
    writeFile(target, "kept");
    const std::string link = path("link.rtf");
    const bool made = ::CreateSymbolicLinkW(wide(link).c_str(), wide(target).c_str(), 0);
    const DWORD attributes = ::GetFileAttributesW(wide(link).c_str());
    if (!made || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        GTEST_SKIP() << "this system makes no symbolic links that show as such";
    try {
        TFileStream stream(link, TFileMode::fmCreate);
        ADD_FAILURE() << "created";
    } catch (const EFCreateError& error) {
        EXPECT_THAT(error.Message(), testing::EndsWith(". Is a symbolic link"));
    }
    EXPECT_EQ(readFile(target), "kept");
}

} // namespace
