#include "FileIO.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::io {
namespace {

class FileErrorCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "file"; }
    std::string message(int value) const override {
        switch (static_cast<FileError>(value)) {
        case FileError::InUse:
            return "The file is in use";
        case FileError::NotRegularFile:
            return "Not a regular file";
        case FileError::SymbolicLink:
            return "Is a symbolic link";
        case FileError::ReplacedMeanwhile:
            return "Another program put a file of that name there meanwhile";
        }
        return "Unknown file error";
    }
};

// Folders get the system's own "is a directory"; pipes, sockets and devices one clear text.
std::error_code checkRegularFile(const struct stat& status) {
    if (S_ISREG(status.st_mode))
        return {};
    if (S_ISDIR(status.st_mode))
        return std::make_error_code(std::errc::is_a_directory);
    return FileError::NotRegularFile;
}

// flock locks belong to the open file description, so a second open of the same file by this
// very process conflicts with the first, as a second program would.
//
// NFSv4 turns flock into a byte-range lock, and an exclusive one needs a descriptor open for
// writing: a read-only source there gets a shared lock instead. That still keeps out a writer's
// exclusive lock, such as the one every output takes.
std::error_code lockSource(int fd) {
    if (retryAfterSignal([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0)
        return {};
    if (errno == EBADF || errno == ENOLCK || errno == EOPNOTSUPP) {
        if (retryAfterSignal([&] { return ::flock(fd, LOCK_SH | LOCK_NB); }) == 0)
            return {};
    }
    if (errno == EWOULDBLOCK)
        return FileError::InUse;
    return lastError();
}

FileVersion versionOf(const struct stat& status) {
    return {status.st_size,
            std::int64_t{status.st_ctim.tv_sec} * 1'000'000'000 + status.st_ctim.tv_nsec};
}

// Linux moves at most this much in one read() or write().
constexpr std::int64_t maxTransfer = 0x7ffff000;

// Repeats move(done, chunk) until count bytes have moved, end of file (0) or an error (-1).
template <typename Move>
Transfer transferFull(std::int64_t count, Move move) {
    Transfer transfer;
    while (transfer.moved < count) {
        auto chunk = static_cast<size_t>(std::min(count - transfer.moved, maxTransfer));
        ssize_t moved = retryAfterSignal([&] { return move(transfer.moved, chunk); });
        if (moved < 0) {
            transfer.error = lastError();
            break;
        }
        if (moved == 0)
            break;
        transfer.moved += moved;
    }
    return transfer;
}

} // namespace

const std::error_category& fileErrorCategory() noexcept {
    static const FileErrorCategory category;
    return category;
}

std::error_code make_error_code(FileError e) noexcept {
    return {static_cast<int>(e), fileErrorCategory()};
}

std::error_code lastError() {
    return {errno, std::generic_category()};
}

std::error_code openFileForRead(const std::string& path, int& fd, OpenedFileStatus& opened) {
    fd = -1;
    // Look before opening: opening a device can have effects of its own.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return lastError();
    if (auto error = checkRegularFile(status))
        return error;
    int descriptor = retryAfterSignal(
        [&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (descriptor < 0)
        return lastError();
    // The name may have been swapped for something else since the look.
    std::error_code error =
        ::fstat(descriptor, &status) == 0 ? checkRegularFile(status) : lastError();
    if (!error)
        error = lockSource(descriptor);
    if (error) {
        closeFile(descriptor);
        return error;
    }
    fd = descriptor;
    opened.permissions = status.st_mode & 07777;
    opened.version = versionOf(status);
    return {};
}

Transfer readFull(int fd, void* buffer, std::int64_t count) {
    auto* bytes = static_cast<char*>(buffer);
    return transferFull(
        count, [&](std::int64_t done, size_t chunk) { return ::read(fd, bytes + done, chunk); });
}

Transfer writeFull(int fd, const void* buffer, std::int64_t count) {
    const auto* bytes = static_cast<const char*>(buffer);
    Transfer transfer = transferFull(
        count, [&](std::int64_t done, size_t chunk) { return ::write(fd, bytes + done, chunk); });
    // A write that accepts nothing without an error has found no room.
    if (transfer.moved < count && !transfer.error)
        transfer.error = std::make_error_code(std::errc::no_space_on_device);
    return transfer;
}

std::error_code readFileVersion(int fd, FileVersion& version) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return lastError();
    version = versionOf(status);
    return {};
}

std::string describeError(std::error_code error) {
    std::string text = error.message();
    auto isTrailingJunk = [](unsigned char c) {
        return c == ' ' || c == '.' || c < 0x20 || c == 0x7f;
    };
    while (!text.empty() && isTrailingJunk(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

std::error_code closeFileChecked(int fd) {
    // Never retried: on Linux the descriptor is gone even when close() reports EINTR, and then
    // nothing was lost.
    if (::close(fd) != 0 && errno != EINTR)
        return lastError();
    return {};
}

void closeFile(int fd) noexcept {
    if (fd >= 0)
        ::close(fd);
}

void ignoreFileSizeLimitSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace platform::io
