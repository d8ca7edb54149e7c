#include "OutputFile.h"

#include "SystemCalls.h"

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <iterator>
#include <linux/magic.h>
#include <map>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace platform::io {
namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::error_code checkOutputKind(const struct stat& status) {
    if (S_ISLNK(status.st_mode))
        return FileError::SymbolicLink;
    if (S_ISDIR(status.st_mode))
        return std::make_error_code(std::errc::is_a_directory);
    if (!S_ISREG(status.st_mode))
        return FileError::NotRegularFile;
    return {};
}

// The unnamed file is linked in through its /proc entry, which needs no privilege; without
// /proc it could not be, so then the output is written under a hidden name from the start.
bool canLinkUnnamedFiles() {
    static const bool procMounted = ::access("/proc/self/fd", F_OK) == 0;
    return procMounted;
}

// Errors by which a file system says that it has no unnamed files or no atomic exchange.
bool isUnsupported(int error) {
    return error == EOPNOTSUPP || error == EINVAL || error == EISDIR || error == ENOSYS;
}

// Whether closing a file on fd's file system can report a write that failed, as network and
// user-space file systems can. Local disk file systems report write errors at the write or
// never before a sync, so there the check would only cost two system calls a file; the answer is
// kept per folder, as a run converts many files into the same one.
bool closeCanReportErrors(int fd, const std::string& folder) {
    static std::map<std::string, bool> answers;
    if (const auto known = answers.find(folder); known != answers.end())
        return known->second;
    struct statfs fileSystem {};
    if (::fstatfs(fd, &fileSystem) != 0)
        return true;
    static constexpr decltype(fileSystem.f_type) silentAtClose[] = {
        EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC, TMPFS_MAGIC, F2FS_SUPER_MAGIC};
    const bool canReport = std::find(std::begin(silentAtClose), std::end(silentAtClose),
                                     fileSystem.f_type) == std::end(silentAtClose);
    answers.emplace(folder, canReport);
    return canReport;
}

std::string parentFolder(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

class OutputFile::Impl {
public:
    ~Impl();
    std::error_code create(const std::string& path, const OutputOptions& options);
    FileHandle handle() const { return temporary_; }
    std::error_code finishWriting();
    std::error_code publish();

private:
    std::error_code openExisting(const std::string& path, const struct stat& named);
    std::error_code createTemporary(unsigned permissions);
    std::error_code createNamedTemporary(unsigned permissions);
    std::error_code nameUnnamedTemporary(const std::string& name);
    std::error_code replaceExisting();
    std::error_code publishNew();
    std::string hiddenName() const;
    std::string inFolder(const std::string& name) const;

    // Every step names its file by path rather than relative to an open folder: a folder
    // descriptor would cost two more system calls a file, a tenth of the time of a small one.
    std::string path_;   // the output
    std::string folder_; // its folder
    std::string name_;   // its name in that folder
    bool replaceAllowed_ = true;
    int existing_ = -1; // the output being replaced, held locked until the end
    struct stat existingStatus_ {};
    int temporary_ = -1;        // the new content
    std::string temporaryName_; // its hidden name, when it has one
    bool published_ = false;
};

OutputFile::OutputFile() : impl_(std::make_unique<Impl>()) {}
OutputFile::~OutputFile() = default;
std::error_code OutputFile::create(const std::string& path, const OutputOptions& options) {
    return impl_->create(path, options);
}
FileHandle OutputFile::handle() const {
    return impl_->handle();
}
std::error_code OutputFile::finishWriting() {
    return impl_->finishWriting();
}
std::error_code OutputFile::publish() {
    return impl_->publish();
}

OutputFile::Impl::~Impl() {
    closeFile(temporary_);
    if (!published_ && !temporaryName_.empty())
        ::unlink(inFolder(temporaryName_).c_str());
    closeFile(existing_);
}

std::error_code OutputFile::Impl::create(const std::string& path, const OutputOptions& options) {
    replaceAllowed_ = options.replaceExisting;
    const auto slash = path.find_last_of('/');
    name_ = slash == std::string::npos ? path : path.substr(slash + 1);

    // Look before opening: opening a device or a pipe can have effects of its own.
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0) {
        if (auto error = checkOutputKind(named))
            return error;
        if (!replaceAllowed_)
            return std::make_error_code(std::errc::file_exists);
        if (auto error = openExisting(path, named))
            return error;
    } else if (errno != ENOENT) {
        return lastError();
    }

    path_ = path;
    folder_ = parentFolder(path);
    // A replaced output keeps its mode, less set-user and set-group-ID, and its owner and group
    // where the system allows it; a new one takes the permissions it is given.
    const unsigned permissions = existing_ >= 0 ? 0600 : options.newFilePermissions & 0666;
    if (auto error = createTemporary(permissions))
        return error;
    if (existing_ >= 0) {
        if (::fchown(temporary_, existingStatus_.st_uid, existingStatus_.st_gid) != 0 &&
            ::fchown(temporary_, -1, existingStatus_.st_gid) != 0) {
            // Not permitted: the new output is the user's own, as a copy would be.
        }
        if (::fchmod(temporary_, existingStatus_.st_mode & 01777) != 0)
            return lastError();
    }
    return {};
}

std::error_code OutputFile::Impl::openExisting(const std::string& path, const struct stat& named) {
    // Read and write, so that a read-only output is refused as before; non-blocking, so that
    // nothing put there since the look can hang the open.
    existing_ = retryAfterSignal([&] {
        return ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    });
    if (existing_ < 0)
        return errno == ELOOP ? FileError::SymbolicLink : lastError();
    if (::fstat(existing_, &existingStatus_) != 0)
        return lastError();
    if (!sameFile(existingStatus_, named))
        return FileError::ReplacedMeanwhile;
    if (retryAfterSignal([&] { return ::flock(existing_, LOCK_EX | LOCK_NB); }) != 0)
        return errno == EWOULDBLOCK ? make_error_code(FileError::InUse) : lastError();
    return {};
}

std::error_code OutputFile::Impl::createTemporary(unsigned permissions) {
    if (canLinkUnnamedFiles()) {
        temporary_ = retryAfterSignal(
            [&] { return ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, permissions); });
        if (temporary_ >= 0)
            return {};
        if (!isUnsupported(errno))
            return lastError();
    }
    return createNamedTemporary(permissions);
}

std::error_code OutputFile::Impl::createNamedTemporary(unsigned permissions) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = hiddenName();
        temporary_ = retryAfterSignal([&] {
            return ::open(inFolder(name).c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                          permissions);
        });
        if (temporary_ >= 0) {
            temporaryName_ = std::move(name);
            return {};
        }
        if (errno != EEXIST)
            return lastError();
    }
    return std::make_error_code(std::errc::file_exists);
}

// ".<output name>.<random>": hidden in listings, and plainly what it is if ever seen.
std::string OutputFile::Impl::hiddenName() const {
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::string suffix(".");
    for (int i = 0; i < 6; ++i)
        suffix += letters[random() % (sizeof letters - 1)];
    return "." + name_.substr(0, NAME_MAX - 1 - suffix.size()) + suffix;
}

std::error_code OutputFile::Impl::finishWriting() {
    if (!temporaryName_.empty() || temporary_ < 0) {
        std::error_code error = closeFileChecked(temporary_);
        temporary_ = -1;
        return error;
    }
    if (!closeCanReportErrors(temporary_, folder_))
        return {};
    // The unnamed file keeps its descriptor until it is linked in, so a duplicate is closed
    // instead: every close runs the file system's flush, where a network file system writes
    // back and reports.
    const int duplicate = ::fcntl(temporary_, F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0)
        return lastError();
    return closeFileChecked(duplicate);
}

std::error_code OutputFile::Impl::publish() {
    std::error_code error = existing_ >= 0 ? replaceExisting() : publishNew();
    if (!error) {
        published_ = true;
        closeFile(temporary_);
        temporary_ = -1;
    }
    return error;
}

std::error_code OutputFile::Impl::nameUnnamedTemporary(const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(temporary_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, inFolder(name).c_str(), AT_SYMLINK_FOLLOW) != 0)
        return lastError();
    return {};
}

// The old output and the new one trade names in one step, and the old one is then removed.
// Unlike a rename over the old file, this does not make ext4 write the new file's data out at
// once (its guard against empty files after a crash), which would cost more than the copy.
std::error_code OutputFile::Impl::replaceExisting() {
    struct stat named {};
    if (::lstat(path_.c_str(), &named) != 0 || !sameFile(named, existingStatus_))
        return FileError::ReplacedMeanwhile;
    if (temporaryName_.empty()) {
        for (int attempt = 0; temporaryName_.empty(); ++attempt) {
            std::string name = hiddenName();
            std::error_code error = nameUnnamedTemporary(name);
            if (!error)
                temporaryName_ = std::move(name);
            else if (error != std::errc::file_exists || attempt == 100)
                return error;
        }
    }
    const std::string temporary = inFolder(temporaryName_);
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path_.c_str(), RENAME_EXCHANGE) == 0) {
        ::unlink(temporary.c_str());
        temporaryName_.clear();
        return {};
    }
    if (!isUnsupported(errno))
        return lastError();
    if (::rename(temporary.c_str(), path_.c_str()) != 0)
        return lastError();
    temporaryName_.clear();
    return {};
}

// A new output never replaces a file that appeared at its name meanwhile: that fails with
// "File exists" and the other file stays.
std::error_code OutputFile::Impl::publishNew() {
    if (temporaryName_.empty())
        return nameUnnamedTemporary(name_);
    const std::string temporary = inFolder(temporaryName_);
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0) {
        temporaryName_.clear();
        return {};
    }
    if (!isUnsupported(errno))
        return lastError();
    if (::link(temporary.c_str(), path_.c_str()) == 0) {
        ::unlink(temporary.c_str());
        temporaryName_.clear();
        return {};
    }
    // A file system with neither (FAT): the name was free when the output was begun.
    const bool noHardLinks = errno == EPERM || isUnsupported(errno);
    if (!noHardLinks || !replaceAllowed_)
        return lastError();
    if (::rename(temporary.c_str(), path_.c_str()) != 0)
        return lastError();
    temporaryName_.clear();
    return {};
}

std::string OutputFile::Impl::inFolder(const std::string& name) const {
    return folder_ + "/" + name;
}

} // namespace platform::io
