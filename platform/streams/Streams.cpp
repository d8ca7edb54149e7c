#include "Streams.h"

#include "FileIO.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Absolute against the current folder, "." and ".." resolved by the text alone: symlinks are
// left as the user named them.
std::string expandFileName(const std::string& fileName) {
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(fileName, ignored);
    return (absolute.empty() ? std::filesystem::path(fileName) : absolute)
        .lexically_normal()
        .string();
}

std::string fileErrorMessage(const char* verb, const std::string& fileName, std::error_code error) {
    return std::string("Cannot ") + verb + " file \"" + expandFileName(fileName) + "\". " +
           io::describeError(error);
}

int whence(TSeekOrigin origin) {
    switch (origin) {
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

std::int64_t TStream::Size() {
    std::int64_t position = Position();
    std::int64_t size = Seek(0, TSeekOrigin::soEnd);
    SetPosition(position);
    return size;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError();
}

TFileStream::TFileStream(std::string fileName, TFileMode mode) : fileName_(std::move(fileName)) {
    if (mode == TFileMode::fmCreate) {
        if (auto error = io::openFileForReadWrite(fileName_, handle_))
            throw EFCreateError(fileErrorMessage("create", fileName_, error));
    } else {
        if (auto error = io::openFileForRead(fileName_, handle_))
            throw EFOpenError(fileErrorMessage("open", fileName_, error));
    }
}

TFileStream::~TFileStream() {
    io::closeFile(handle_);
}

void TFileStream::DiscardContents() noexcept {
    io::discardPartialFile(handle_, fileName_);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
    return io::readFull(handle_, buffer, count);
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
    return io::writeFull(handle_, buffer, count);
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    return ::lseek(handle_, offset, whence(origin));
}

std::int64_t TFileStream::Size() {
    struct stat status {};
    if (::fstat(handle_, &status) == 0 && S_ISREG(status.st_mode))
        return status.st_size;
    return TStream::Size();
}

} // namespace platform
