#include "FileIO.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::io {
namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

class FileErrorCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "file"; }
    std::string message(int value) const override {
        switch (static_cast<FileError>(value)) {
        case FileError::InUse:
            return "The file is in use";
        case FileError::NotRegularFile:
            return "Not a regular file";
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
std::error_code lockExclusive(int fd) {
    if (retryAfterSignal([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0)
        return {};
    if (errno == EWOULDBLOCK)
        return FileError::InUse;
    return lastError();
}

// Linux moves at most this much in one read() or write().
constexpr std::int64_t maxTransfer = 0x7ffff000;

// Repeats move(done, chunk) until count bytes have moved, end of file (0) or an error (-1).
template <typename Move>
std::int64_t transferFull(std::int64_t count, Move move) {
    std::int64_t done = 0;
    while (done < count) {
        auto chunk = static_cast<size_t>(std::min(count - done, maxTransfer));
        ssize_t moved = retryAfterSignal([&] { return move(done, chunk); });
        if (moved <= 0)
            break;
        done += moved;
    }
    return done;
}

} // namespace

const std::error_category& fileErrorCategory() noexcept {
    static const FileErrorCategory category;
    return category;
}

std::error_code make_error_code(FileError e) noexcept {
    return {static_cast<int>(e), fileErrorCategory()};
}

std::error_code openFileForRead(const std::string& path, int& fd) {
    fd = -1;
    // Look before opening: opening a device can have effects of its own.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return lastError();
    if (auto error = checkRegularFile(status))
        return error;
    int opened = retryAfterSignal(
        [&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (opened < 0)
        return lastError();
    // The name may have been swapped for something else since the look.
    std::error_code error = ::fstat(opened, &status) == 0 ? checkRegularFile(status) : lastError();
    if (!error)
        error = lockExclusive(opened);
    if (error) {
        closeFile(opened);
        return error;
    }
    fd = opened;
    return {};
}

std::error_code openFileForReadWrite(const std::string& path, int& fd) {
    fd = -1;
    // No O_TRUNC: emptying waits until the lock is ours. Non-blocking, so that an output that is
    // a pipe fails its writes instead of hanging.
    int opened = retryAfterSignal([&] {
        return ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    });
    if (opened < 0)
        return lastError();
    std::error_code error = lockExclusive(opened);
    struct stat status {};
    if (!error && ::fstat(opened, &status) != 0)
        error = lastError();
    // Only a file with content is truncated: on ext4 truncating even an empty file makes close()
    // write all the new data back at once, which costs far more than the copy itself.
    if (!error && S_ISREG(status.st_mode) && status.st_size > 0 &&
        retryAfterSignal([&] { return ::ftruncate(opened, 0); }) != 0)
        error = lastError();
    if (error) {
        closeFile(opened);
        return error;
    }
    fd = opened;
    return {};
}

std::int64_t readFull(int fd, void* buffer, std::int64_t count) {
    auto* bytes = static_cast<char*>(buffer);
    return transferFull(
        count, [&](std::int64_t done, size_t chunk) { return ::read(fd, bytes + done, chunk); });
}

std::int64_t writeFull(int fd, const void* buffer, std::int64_t count) {
    const auto* bytes = static_cast<const char*>(buffer);
    return transferFull(
        count, [&](std::int64_t done, size_t chunk) { return ::write(fd, bytes + done, chunk); });
}

void discardPartialFile(int fd, const std::string& path) noexcept {
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))
        return;
    retryAfterSignal([&] { return ::ftruncate(fd, 0); });
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
        ::unlink(path.c_str());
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

void closeFile(int fd) noexcept {
    // Never retried: on Linux the descriptor is gone even when close() reports EINTR.
    if (fd >= 0)
        ::close(fd);
}

} // namespace platform::io
