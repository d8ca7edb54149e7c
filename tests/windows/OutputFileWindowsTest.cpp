/*
 * Drives platform::TFileStream in create mode, and once a whole conversion, against real files in
 * a temporary folder. Each test puts files in place, begins an output, then commits it, lets it go
 * or expects it to be refused. What counts is what lies on disk afterwards: the tests read bytes
 * back, and several list the folder so that a leftover temporary file would fail them too. An
 * output takes its name only in Commit(); a stream destroyed without it must leave the folder as
 * it was.
 */
#include "SourceOperations.h"
#include "WindowsTestFiles.h"

#include <gmock/gmock.h>
#include <memory>
#include <stdexcept>

using namespace windows_testing;
using platform::EFCreateError;
using platform::TCreateOptions;
using platform::TFileMode;
using platform::TFileStream;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Shares everything, so that a sharing violation can come only from how the file's holder opened
// it, not from what this open denies to others.
const DWORD everySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class WindowsOutputTest : public TempDirTest {};

// The old output stays whole and in its place until the new one is complete, and no other
// program can open it meanwhile; then the new one takes its name in one step.
TEST_F(WindowsOutputTest, AnExistingOutputIsHeldAndReplacedAtTheCommit) {
    const std::string output = path("memo.pwd.rtf");
    writeFile(output, "old output");
    TFileStream stream(output, TFileMode::fmCreate);
    stream.WriteBuffer("{\\rtfnew", 8);
    EXPECT_EQ(tryOpen(output, GENERIC_READ, everySharing), DWORD{ERROR_SHARING_VIOLATION});
    stream.Commit();
    EXPECT_EQ(readFile(output), "{\\rtfnew");
    EXPECT_THAT(listFolder(dir()), ElementsAre("memo.pwd.rtf"));
}

TEST_F(WindowsOutputTest, TheOldOutputStaysWhenTheNewOneIsNotFinished) {
    const std::string output = path("memo.pwd.rtf");
    writeFile(output, "old output");
    {
        // The inner scope ends the stream without a Commit(), so its destructor has to drop the
        // nine bytes written.
        TFileStream stream(output, TFileMode::fmCreate);
        stream.WriteBuffer("{\\rtfpart", 9);
    }
    EXPECT_EQ(readFile(output), "old output");
    EXPECT_THAT(listFolder(dir()), ElementsAre("memo.pwd.rtf"));
    {
        // Here no old output exists, so giving up must leave no new.rtf, not even an empty one.
        TFileStream stream(path("new.rtf"), TFileMode::fmCreate);
        stream.WriteBuffer("{\\rtfpart", 9);
    }
    EXPECT_THAT(listFolder(dir()), ElementsAre("memo.pwd.rtf"));
}

// A conversion stopped part way (by Ctrl+C, say, through the pass observer) keeps the old
// output and the held source.
TEST_F(WindowsOutputTest, AStoppedConversionKeepsTheOldOutput) {
    const std::string source = path("memo.pwd");
    writeFile(source, "{\\pwd" + std::string(200'000, 'b'));
    writeFile(source + ".rtf", "old output");
    Unit1::TSourceOperations operations;
    operations.Open(source);
    Unit1::TConvertOptions options;
    // Throws whenever it is called, so Convert cannot get past its first pass.
    options.AfterPass = [](std::int64_t) { throw std::runtime_error("stopped"); };
    EXPECT_THROW(operations.Convert([](const std::string&) {}, options), std::runtime_error);
    EXPECT_EQ(readFile(source + ".rtf"), "old output");
    EXPECT_TRUE(operations.HoldsSource());
    EXPECT_THAT(listFolder(dir()), ElementsAre("memo.pwd", "memo.pwd.rtf"));
}

TEST_F(WindowsOutputTest, OutputsThatCannotBeWrittenAreRefusedUntouched) {
    const std::string readOnly = path("read-only.rtf");
    writeFile(readOnly, "kept");
    // Cleared again after the loop, as Windows will not delete a file with this attribute.
    ASSERT_TRUE(::SetFileAttributesW(wide(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string held = path("held.rtf");
    writeFile(held, "kept");
    // Has to outlive the loop. It keeps held.rtf open without sharing to the end of the test,
    // which is why that file is only listed below and not read back.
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
            // Reached only when the constructor did not throw; it records a failure without
            // leaving the loop, so the other cases still run.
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

// Without replacing, neither an output that is there nor one that appears while the new one is
// written is touched.
TEST_F(WindowsOutputTest, WithoutReplacingNoOtherFileIsTouched) {
    const std::string output = path("memo.pwd.rtf");
    writeFile(output, "there before");
    EXPECT_THROW(TFileStream(output, TFileMode::fmCreate, TCreateOptions{0666, false}),
                 EFCreateError);
    EXPECT_EQ(readFile(output), "there before");

    const std::string late = path("late.rtf");
    // Nothing is at this name yet, so creation succeeds and the clash can only come up in
    // Commit().
    TFileStream stream(late, TFileMode::fmCreate, TCreateOptions{0666, false});
    stream.WriteBuffer("{\\rtfmine", 9);
    writeFile(late, "another program's");
    EXPECT_THROW(stream.Commit(), EFCreateError);
    EXPECT_EQ(readFile(late), "another program's");
}

// The held old output may still be renamed by another program; a file then put at its name is
// not replaced by one it never saw.
TEST_F(WindowsOutputTest, AFilePutAtTheNameMeanwhileIsNotReplaced) {
    const std::string output = path("memo.pwd.rtf");
    writeFile(output, "old output");
    // On the heap so that it can be destroyed before the last checks: moved.rtf is the file it
    // holds, and reading that earlier could meet a sharing violation.
    auto stream = std::make_unique<TFileStream>(output, TFileMode::fmCreate);
    stream->WriteBuffer("{\\rtfnew", 8);
    ASSERT_TRUE(::MoveFileW(wide(output).c_str(), wide(path("moved.rtf")).c_str()))
        << systemText(::GetLastError());
    // The stream's old output is now moved.rtf; this is a different file under the same name.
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
    // Making a link may need a privilege the user lacks, so the test is skipped, not failed,
    // unless a reparse point is really there.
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
