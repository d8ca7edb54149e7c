// The output is written aside and takes its name only when committed: the name holds the old
// file or the new one, never a part.

#include "StreamErrors.h"
#include "TestFiles.h"
#include "platform/streams/Streams.h"

#include <gmock/gmock.h>
#include <stdexcept>

using namespace platform;
using namespace testing_support;
using ::testing::StartsWith;

namespace {

class OutputFileTest : public TempDirTest {};

} // namespace

TEST_F(OutputFileTest, ReplacesTheOldFileInOneStepAtCommit) {
    writeFile(path("out.rtf"), "the old complete output");
    {
        TFileStream out(path("out.rtf"), TFileMode::fmCreate);
        out.WriteBuffer("new", 3);
        // Until the commit the name holds the old file, held against another copy's output (on
        // Unix by an advisory lock, so that it can still be read).
        EXPECT_FALSE(openableByAnotherProgram(path("out.rtf")));
#ifndef _WIN32
        EXPECT_EQ(readFile(path("out.rtf")), "the old complete output");
#endif
        out.Commit();
        EXPECT_EQ(readFile(path("out.rtf")), "new");
        // Once only, and never for a file opened for reading.
        EXPECT_THROW(out.Commit(), std::logic_error);
        TFileStream reading(path("out.rtf"), TFileMode::fmOpenRead);
        EXPECT_THROW(reading.Commit(), std::logic_error);
    }
    EXPECT_EQ(listFolder(dir()), std::vector<std::string>{"out.rtf"});
    EXPECT_TRUE(openableByAnotherProgram(path("out.rtf")));
}

TEST_F(OutputFileTest, AnOutputNeverCommittedLeavesNothingBehind) {
    writeFile(path("old.rtf"), "the old complete output");
    for (const char* name : {"old.rtf", "new.rtf"}) {
        SCOPED_TRACE(name);
        TFileStream out(path(name), TFileMode::fmCreate);
        out.WriteBuffer(std::string(100000, 'x').data(), 100000);
    }
    EXPECT_EQ(readFile(path("old.rtf")), "the old complete output");
    EXPECT_EQ(listFolder(dir()), std::vector<std::string>{"old.rtf"});
}

// Without replacing, an existing file is refused at once, and one that appears while the new
// file is written is left alone at the commit.
TEST_F(OutputFileTest, WithoutReplacingAFileThatExistsOrAppearsIsLeftAlone) {
    writeFile(path("there.rtf"), "was there");
    EXPECT_EQ(createErrorOf(path("there.rtf"), {0666, false}),
              "Cannot create file \"" + path("there.rtf") + "\". File exists");

    TFileStream out(path("late.rtf"), TFileMode::fmCreate, {0666, false});
    out.WriteBuffer("new", 3);
    writeFile(path("late.rtf"), "appeared meanwhile");
    try {
        out.Commit();
        ADD_FAILURE() << "committed over a file that appeared meanwhile";
    } catch (const EFCreateError& error) {
        // On Windows the refusal comes from the rename, in the system's own words.
        EXPECT_THAT(error.Message(),
                    StartsWith("Cannot create file \"" + path("late.rtf") + "\". "));
#ifndef _WIN32
        EXPECT_EQ(error.Message(), "Cannot create file \"" + path("late.rtf") + "\". File exists");
#endif
    }
    EXPECT_EQ(readFile(path("late.rtf")), "appeared meanwhile");
    EXPECT_EQ(readFile(path("there.rtf")), "was there");
}
