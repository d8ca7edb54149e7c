// The output on Unix: nothing is ever written through a link or into anything but a regular
// file, and a replaced file keeps its mode and owner.

#include "StreamErrors.h"
#include "SystemTestFiles.h"
#include "platform/streams/Streams.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using namespace testing_support;
using ::testing::Property;
using ::testing::StrEq;
using ::testing::Throws;

namespace {

class OutputFileUnixTest : public TempDirTest {
protected:
    // Writes bytes to a new stream over name and commits it.
    void writeAndCommit(const std::string& name, const std::string& bytes,
                        const TCreateOptions& options = {}) {
        TFileStream out(path(name), TFileMode::fmCreate, options);
        out.WriteBuffer(bytes.data(), bytes.size());
        out.Commit();
    }

    unsigned modeOf(const std::string& name) {
        struct stat status {};
        EXPECT_EQ(::lstat(path(name).c_str(), &status), 0);
        return status.st_mode & 07777;
    }
};

} // namespace
// Each is refused by a look at the name, before anything is opened: a pipe would swallow the
// output, a device could act on being opened, and a link would lead the output anywhere.
TEST_F(OutputFileUnixTest, RefusesAnythingButARegularFileAtTheName) {
    writeFile(path("other"), "someone else's file");
    ASSERT_EQ(::symlink(path("other").c_str(), path("to-other").c_str()), 0);
    ASSERT_EQ(::symlink(path("created-through-it").c_str(), path("dangling").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", path("to-device").c_str()), 0);
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    makeSocket(path("socket"));
    std::filesystem::create_directory(path("folder"));
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {
        {"to-other", "Is a symbolic link"},  {"dangling", "Is a symbolic link"},
        {"to-device", "Is a symbolic link"}, {"pipe", "Not a regular file"},
        {"socket", "Not a regular file"},    {"folder", "Is a directory"},
    };
    const auto before = listFolder(dir());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(createErrorOf(path(c.name)),
                  "Cannot create file \"" + path(c.name) + "\". " + c.reason);
    }
    EXPECT_EQ(readFile(path("other")), "someone else's file");
    EXPECT_EQ(listFolder(dir()), before);
    EXPECT_EQ(listFolder(path("folder")), std::vector<std::string>{});
}

// As cp does: a new file takes the permissions it is given, less the umask; a replaced one
// keeps its own mode, less set-user and set-group-ID, and its owner where that is allowed.
TEST_F(OutputFileUnixTest, ANewFileTakesThePermissionsGivenAReplacedOneKeepsItsOwn) {
    const mode_t savedMask = ::umask(022);
    writeAndCommit("private.rtf", "x", {0600});
    writeAndCommit("shared.rtf", "x", {0666});
    writeAndCommit("executable.rtf", "x", {0755}); // only the read and write bits carry over
    writeFile(path("kept.rtf"), "old");
    ASSERT_EQ(::chmod(path("kept.rtf").c_str(), 0640), 0);
    writeAndCommit("kept.rtf", "new", {0600});
    writeFile(path("setuid.rtf"), "old");
    ASSERT_EQ(::chmod(path("setuid.rtf").c_str(), 06775), 0);
    writeAndCommit("setuid.rtf", "new");
    ::umask(savedMask);

    EXPECT_EQ(modeOf("private.rtf"), 0600u);
    EXPECT_EQ(modeOf("shared.rtf"), 0644u);
    EXPECT_EQ(modeOf("executable.rtf"), 0644u);
    EXPECT_EQ(modeOf("kept.rtf"), 0640u);
    EXPECT_EQ(modeOf("setuid.rtf"), 0775u);
    EXPECT_EQ(readFile(path("kept.rtf")), "new");
}

TEST_F(OutputFileUnixTest, AReplacedFileKeepsItsOwnerWhereAllowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    writeFile(path("theirs.rtf"), "old");
    ASSERT_EQ(::chown(path("theirs.rtf").c_str(), 65534, 65534), 0);
    writeAndCommit("theirs.rtf", "new");
    struct stat status {};
    ASSERT_EQ(::stat(path("theirs.rtf").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_gid, 65534u);
}

// Another program put something else at the name while the output was written: the commit
// must not replace what it never looked at, a symbolic link least of all.
TEST_F(OutputFileUnixTest, ANameGivenToAnotherFileMeanwhileIsNotReplaced) {
    writeFile(path("out.rtf"), "old");
    writeFile(path("elsewhere"), "not to be touched");
    TFileStream out(path("out.rtf"), TFileMode::fmCreate);
    out.WriteBuffer("new", 3);
    ASSERT_EQ(::rename(path("out.rtf").c_str(), path("moved.rtf").c_str()), 0);
    ASSERT_EQ(::symlink(path("elsewhere").c_str(), path("out.rtf").c_str()), 0);
    EXPECT_THROW(out.Commit(), EFCreateError);
    EXPECT_EQ(std::filesystem::read_symlink(path("out.rtf")), path("elsewhere"));
    EXPECT_EQ(readFile(path("elsewhere")), "not to be touched");
    EXPECT_EQ(readFile(path("moved.rtf")), "old");
}
