// File streams: what only Unix has (pipes, sockets, devices, links, locks, signals, limits).

#include "FileIO.h"
#include "StreamErrors.h"
#include "SystemTestFiles.h"
#include "platform/process/Limits.h"
#include "platform/streams/Streams.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace platform;
using namespace testing_support;
using ::testing::AllOf;
using ::testing::Property;
using ::testing::Throws;

namespace {

class FileStreamUnixTest : public TempDirTest {};

} // namespace

// Anything that is not a regular file is refused at once, and a pipe with no writer must not
// block the open.
TEST_F(FileStreamUnixTest, OpenRefusesWhatIsNotARegularFile) {
    std::filesystem::create_directory(path("folder"));
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    makeSocket(path("socket"));
    struct Case {
        std::string path;
        std::string reason;
    } cases[] = {
        {path("missing.pwd"), "No such file or directory"},
        {path("folder"), "Is a directory"},
        {path("pipe"), "Not a regular file"},
        {path("socket"), "Not a regular file"},
        {"/dev/null", "Not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(openErrorOf(c.path), "Cannot open file \"" + c.path + "\". " + c.reason);
    }
}

TEST_F(FileStreamUnixTest, CreateReportsFoldersAndMissingFolders) {
    std::filesystem::create_directory(path("folder"));
    EXPECT_EQ(createErrorOf(path("folder")),
              "Cannot create file \"" + path("folder") + "\". Is a directory");
    EXPECT_EQ(createErrorOf(path("nowhere/memo.pwd.rtf")), "Cannot create file \"" +
                                                               path("nowhere/memo.pwd.rtf") +
                                                               "\". No such file or directory");
}

// The name in a message is absolute, with "." and ".." resolved by the text, not by following
// symlinks.
TEST_F(FileStreamUnixTest, MessagesNameTheFullPath) {
    std::filesystem::create_directory(path("sub"));
    std::filesystem::create_directory_symlink(path("sub"), path("link"));
    auto saved = std::filesystem::current_path();
    std::filesystem::current_path(path("sub"));
    struct Case {
        std::string given, shown;
    } cases[] = {
        {"memo.pwd", path("sub/memo.pwd")},
        {"./x/../memo.pwd", path("sub/memo.pwd")},
        {"../link/./memo.pwd", path("link/memo.pwd")},
        {path("sub/../memo.pwd"), path("memo.pwd")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(openErrorOf(c.given),
                  "Cannot open file \"" + c.shown + "\". No such file or directory");
    }
    std::filesystem::current_path(saved);
}

// A file held by one stream can be neither opened nor created again, under any of its names,
// and a refused create leaves its bytes alone.
TEST_F(FileStreamUnixTest, HeldFileCannotBeOpenedOrCreatedAgain) {
    writeFile(path("memo.pwd"), "{\\pwd body}");
    ASSERT_EQ(::symlink("memo.pwd", path("symlink").c_str()), 0);
    ASSERT_EQ(::link(path("memo.pwd").c_str(), path("hardlink").c_str()), 0);
    TFileStream held(path("memo.pwd"), TFileMode::fmOpenRead);
    struct Case {
        const char* name;
        const char* createReason;
    } cases[] = {{"memo.pwd", "The file is in use"},
                 {"symlink", "Is a symbolic link"},
                 {"hardlink", "The file is in use"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(openErrorOf(path(c.name)),
                  "Cannot open file \"" + path(c.name) + "\". The file is in use");
        EXPECT_EQ(createErrorOf(path(c.name)),
                  "Cannot create file \"" + path(c.name) + "\". " + c.createReason);
        EXPECT_EQ(readFile(path("memo.pwd")), "{\\pwd body}");
    }
    EXPECT_FALSE(openableByAnotherProgram(path("memo.pwd")));
    EXPECT_EQ(listFolder(dir()), (std::vector<std::string>{"hardlink", "memo.pwd", "symlink"}));
}

// The text stays the same whatever the cause; the cause travels beside it. A file-size limit
// fills the file up part way, as a full disk would.
TEST_F(FileStreamUnixTest, AWriteCutShortRaisesWithItsCause) {
    auto outcome = runInChild([&] {
        rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        process::ignoreFileSizeLimitSignal();
        TFileStream out(path("out"), TFileMode::fmCreate);
        try {
            out.WriteBuffer(std::string(200, 'x').data(), 200);
        } catch (const EWriteError& error) {
            throw std::runtime_error(error.Message() + " (" + error.Cause().message() + ")");
        }
    });
    EXPECT_EQ(outcome.message, "Stream write error (File too large)");
    EXPECT_EQ(listFolder(dir()), std::vector<std::string>{});
}

TEST(WriteFull, AWriteThatAcceptsNothingMeansNoSpace) {
    int fd = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    io::Transfer transfer = io::writeFull(fd, "abc", 3);
    ::close(fd);
    EXPECT_EQ(transfer.moved, 0);
    EXPECT_EQ(transfer.error, std::errc::no_space_on_device);
}

// Whether thread is blocked in read(): what its current system call is, as Linux shows it.
bool blockedInRead(pid_t thread) {
    std::ifstream call("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    return (call >> number) && number == SYS_read;
}

// Reads from a pipe arrive in pieces and may be interrupted by a signal; readFull still
// gathers every byte asked for. The writer goes on only once the reader is blocked in read(),
// before and after the signal, so each piece and the interruption are really met.
TEST(ReadFull, GathersShortReadsAcrossSignals) {
    static std::atomic<int> signalsCaught{0};
    struct sigaction quiet {
    }, previous{};
    quiet.sa_handler = [](int) { ++signalsCaught; };
    sigaction(SIGUSR1, &quiet, &previous); // no SA_RESTART: a blocked read() fails with EINTR
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pthread_t reader = ::pthread_self();
    const pid_t readerId = static_cast<pid_t>(::syscall(SYS_gettid));
    std::thread writer([&] {
        ASSERT_EQ(::write(pipeEnds[1], "abc", 3), 3);
        ASSERT_TRUE(waitUntil([&] { return blockedInRead(readerId); }));
        ::pthread_kill(reader, SIGUSR1);
        ASSERT_TRUE(waitUntil([&] { return signalsCaught == 1 && blockedInRead(readerId); }));
        ASSERT_EQ(::write(pipeEnds[1], "defg", 4), 4);
    });
    char bytes[7];
    EXPECT_EQ(io::readFull(pipeEnds[0], bytes, 7).moved, 7);
    writer.join();
    EXPECT_EQ(std::string(bytes, 7), "abcdefg");
    EXPECT_EQ(signalsCaught, 1);
    sigaction(SIGUSR1, &previous, nullptr);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}
