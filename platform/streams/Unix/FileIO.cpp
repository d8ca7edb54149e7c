#include "FileIO.h"

#include "SystemCalls.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::io {
namespace {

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

TFileVersion versionOf(const struct stat& status) {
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

int whence(TSeekOrigin from) {
    switch (from) {
    case TSeekOrigin::soBeginning:
        return SEEK_SET;
    case TSeekOrigin::soCurrent:
        return SEEK_CUR;
    case TSeekOrigin::soEnd:
        return SEEK_END;
    }
    return SEEK_SET;
}

} // namespace

std::error_code openFileForRead(const std::string& path, FileHandle& file,
                                OpenedFileStatus& opened) {
    file = noFile;
    // Look before opening: opening a device can have effects of its own.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return lastError();
    if (auto error = checkRegularFile(status))
        return error;
    int fd = retryAfterSignal(
        [&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (fd < 0)
        return lastError();
    // The name may have been swapped for something else since the look.
    std::error_code error = ::fstat(fd, &status) == 0 ? checkRegularFile(status) : lastError();
    if (!error)
        error = lockSource(fd);
    if (error) {
        ::close(fd);
        return error;
    }
    file = fd;
    opened.permissions = status.st_mode & 07777;
    opened.version = versionOf(status);
    return {};
}

Transfer readFull(FileHandle file, void* buffer, std::int64_t count) {
    auto* bytes = static_cast<char*>(buffer);
    return transferFull(count, [&](std::int64_t done, size_t chunk) {
        return ::read(descriptor(file), bytes + done, chunk);
    });
}

Transfer writeFull(FileHandle file, const void* buffer, std::int64_t count) {
    const auto* bytes = static_cast<const char*>(buffer);
    Transfer transfer = transferFull(count, [&](std::int64_t done, size_t chunk) {
        return ::write(descriptor(file), bytes + done, chunk);
    });
    // A write that accepts nothing without an error has found no room.
    if (transfer.moved < count && !transfer.error)
        transfer.error = std::make_error_code(std::errc::no_space_on_device);
    return transfer;
}

std::int64_t seekFile(FileHandle file, std::int64_t offset, TSeekOrigin from) {
    return ::lseek(descriptor(file), offset, whence(from));
}

std::optional<std::int64_t> regularFileSize(FileHandle file) {
    struct stat status {};
    if (::fstat(descriptor(file), &status) == 0 && S_ISREG(status.st_mode))
        return status.st_size;
    return std::nullopt;
}

std::error_code readFileVersion(FileHandle file, TFileVersion& version) {
    struct stat status {};
    if (::fstat(descriptor(file), &status) != 0)
        return lastError();
    version = versionOf(status);
    return {};
}

std::optional<FileIdentity> identifyFile(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

OutputFolder::~OutputFolder() = default;

std::error_code OutputFolder::hold(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return lastError();
    if (!S_ISDIR(status.st_mode))
        return std::make_error_code(std::errc::not_a_directory);
    return {};
}

std::string fullPathName(const std::string& path) {
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return (absolute.empty() ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

void closeFile(FileHandle file) noexcept {
    if (file >= 0)
        ::close(descriptor(file));
}

} // namespace platform::io
