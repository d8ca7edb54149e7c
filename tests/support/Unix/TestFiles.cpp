#include "SystemTestFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

void TempDirTest::TearDown() {
    std::error_code ignored;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(dir_, ignored);
}

void writeSparseFile(const std::string& path, std::int64_t size,
                     const std::vector<FilePiece>& pieces) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(::ftruncate(fd, size), 0);
    for (const auto& piece : pieces)
        EXPECT_EQ(::pwrite(fd, piece.bytes.data(), piece.bytes.size(), piece.offset),
                  ssize_t(piece.bytes.size()));
    ::close(fd);
}

void makeFolder(const std::string& path) {
    ASSERT_EQ(::mkdir(path.c_str(), 0777), 0) << path;
}

std::string longPathIn(const std::string& folder, std::size_t totalBytes, const std::string& tail) {
    constexpr std::size_t longestName = 200;
    std::string path = folder;
    for (;;) {
        const std::size_t rest = totalBytes - path.size() - 1; // after the next separator
        if (rest <= longestName)
            return path + "/" + std::string(rest - tail.size(), 'n') + tail;
        // The file keeps a name of its own before its tail.
        path += "/" + std::string(std::min(longestName, rest - tail.size() - 2), 'd');
    }
}

void removeFile(const std::string& path) {
    ::unlink(path.c_str());
}

void makeSocket(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// The program locks every file it holds.
bool openableByAnotherProgram(const std::string& path) {
    pid_t child = ::fork();
    if (child == 0) {
        int fd = ::open(path.c_str(), O_RDONLY);
        _exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ConverterRun runConverter(const std::string& folder, const std::vector<std::string>& arguments) {
    // Files, not pipes: the two streams are read once the program has ended, without a loop that
    // keeps both from filling.
    char outName[] = "/tmp/quillmark-out-XXXXXX", errName[] = "/tmp/quillmark-err-XXXXXX";
    const int out = ::mkstemp(outName), err = ::mkstemp(errName);
    ConverterRun run;
    if (out < 0 || err < 0) {
        ADD_FAILURE() << "cannot make files for the converter's output";
        return run;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.c_str()) != 0)
            _exit(127);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::close(STDIN_FILENO);
        std::vector<char*> argv{const_cast<char*>(QUILLMARK_CONVERT)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    ::close(out);
    ::close(err);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(outName);
    run.err = readFile(errName);
    ::unlink(outName);
    ::unlink(errName);
    return run;
}

namespace {

constexpr uid_t nobody = 65534;
constexpr int returnedNormally = 0, raised = 1, couldNotDropPrivileges = 2, crashed = 3;

} // namespace

bool becomeNobody() {
    return ::setgroups(0, nullptr) == 0 && ::setresgid(nobody, nobody, nobody) == 0 &&
           ::setresuid(nobody, nobody, nobody) == 0;
}

ChildOutcome runInChild(const std::function<void()>& body, bool asUnprivileged) {
    int channel[2];
    if (::pipe(channel) != 0)
        return {std::nullopt, "no pipe"};
    pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (asUnprivileged && ::geteuid() == 0 && !becomeNobody())
            _exit(couldNotDropPrivileges);
        try {
            body();
        } catch (const std::exception& error) {
            std::string text = error.what();
            ssize_t ignored = ::write(channel[1], text.data(), text.size());
            (void)ignored;
            _exit(raised);
        } catch (...) {
            _exit(crashed);
        }
        _exit(returnedNormally);
    }
    ::close(channel[1]);
    std::string text;
    char chunk[512];
    for (ssize_t n; (n = ::read(channel[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : crashed;
    if (code == couldNotDropPrivileges)
        return {std::nullopt, "cannot switch to user nobody here"};
    EXPECT_NE(code, crashed) << "the child process crashed or raised a foreign error";
    if (code == raised)
        return {text, ""};
    return {std::nullopt, ""};
}

} // namespace testing_support
