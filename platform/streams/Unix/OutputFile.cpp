#include "OutputFile.h"

#include "SystemCalls.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Each of Linux's own calls below is used where the system has it (cmake/LinuxFileCalls.cmake),
// and has a fallback that any POSIX system can run.
#if QUILLMARK_HAVE_FILE_SYSTEM_MAGIC
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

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

// Gives fd the owner and group of the file it replaces, where the system allows: the owner only
// for root, the group for a member of it. Returns whether it could; when not, the new output is
// the user's own, as a copy would be, which is no failure.
bool keepOwner(int fd, const struct stat& replaced) {
    return ::fchown(fd, replaced.st_uid, replaced.st_gid) == 0 ||
           ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) == 0;
}

#if QUILLMARK_HAVE_O_TMPFILE
// The unnamed file is linked in through its /proc entry, which needs no privilege; without
// /proc it could not be, so then the output is written under a hidden name from the start.
bool canLinkUnnamedFiles() {
    static const bool procMounted = ::access("/proc/self/fd", F_OK) == 0;
    return procMounted;
}
#endif

// Errors by which a file system says that it has no unnamed files or no atomic exchange.
bool isUnsupported(int error) {
    return error == EOPNOTSUPP || error == EINVAL || error == EISDIR || error == ENOSYS;
}

#if QUILLMARK_HAVE_FILE_SYSTEM_MAGIC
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
#else
// Where the type of a file system cannot be told, any of them may report a failed write only
// when the file is closed.
bool closeCanReportErrors(int, const std::string&) {
    return true;
}
#endif

// An error that only says the call does not apply here: the data cannot be synced, nor sent on
// early, on this file system, which is no reason to fail the output.
bool cannotSync(int error) {
    return error == EINVAL || error == EOPNOTSUPP || error == ENOSYS || error == ESPIPE;
}

std::error_code syncDescriptor(int fd, int (*sync)(int)) {
    if (retryAfterSignal([&] { return sync(fd); }) == 0 || cannotSync(errno))
        return {};
    return lastError();
}

std::string parentFolder(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

// What an output holds while it is written, and the steps that OutputFile's calls are made of.
struct OutputFile::State {
    std::error_code openExisting(const std::string& path, const struct stat& named);
    std::error_code createTemporary(unsigned permissions);
    std::error_code createNamedTemporary(unsigned permissions);
    std::error_code nameUnnamedTemporary(const std::string& name);
    std::error_code replaceExisting();
    std::error_code publishNew();
    void writeBehind();
    std::error_code syncData() const;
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
    std::int64_t written_ = 0; // where the next write goes
    std::int64_t sentOn_ = 0;  // where the chunk not yet sent on to the disk begins
    bool writeBehindWorks_ = true;
    std::error_code writeBackError_; // a failure that write-behind met, reported by syncData
};

OutputFile::OutputFile() : state_(std::make_unique<State>()) {}

OutputFile::~OutputFile() {
    closeFile(state_->temporary_);
    if (!state_->published_ && !state_->temporaryName_.empty())
        ::unlink(state_->inFolder(state_->temporaryName_).c_str());
    closeFile(state_->existing_);
}

std::error_code OutputFile::create(const std::string& path, const TCreateOptions& options,
                                   const TMarkSource&) {
    state_->replaceAllowed_ = options.ReplaceExisting;
    const auto slash = path.find_last_of('/');
    state_->name_ = slash == std::string::npos ? path : path.substr(slash + 1);

    // Look before opening: opening a device or a pipe can have effects of its own.
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0) {
        if (auto error = checkOutputKind(named))
            return error;
        if (!state_->replaceAllowed_)
            return std::make_error_code(std::errc::file_exists);
        if (auto error = state_->openExisting(path, named))
            return error;
    } else if (errno != ENOENT) {
        return lastError();
    }

    state_->path_ = path;
    state_->folder_ = parentFolder(path);
    // A replaced output keeps its mode, less set-user and set-group-ID, and its owner and group
    // where the system allows it; a new one takes the permissions it is given.
    const unsigned permissions = state_->existing_ >= 0 ? 0600 : options.Permissions & 0666;
    if (auto error = state_->createTemporary(permissions))
        return error;
    if (state_->existing_ >= 0) {
        keepOwner(state_->temporary_, state_->existingStatus_);
        if (::fchmod(state_->temporary_, state_->existingStatus_.st_mode & 01777) != 0)
            return lastError();
    }
    return {};
}

FileHandle OutputFile::handle() const {
    return state_->temporary_;
}

std::error_code OutputFile::State::openExisting(const std::string& path, const struct stat& named) {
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

std::error_code OutputFile::State::createTemporary(unsigned permissions) {
#if QUILLMARK_HAVE_O_TMPFILE
    if (canLinkUnnamedFiles()) {
        temporary_ = retryAfterSignal(
            [&] { return ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, permissions); });
        if (temporary_ >= 0)
            return {};
        if (!isUnsupported(errno))
            return lastError();
    }
#endif
    return createNamedTemporary(permissions);
}

std::error_code OutputFile::State::createNamedTemporary(unsigned permissions) {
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
std::string OutputFile::State::hiddenName() const {
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::string suffix(".");
    for (int i = 0; i < 6; ++i)
        suffix += letters[random() % (sizeof letters - 1)];
    return "." + name_.substr(0, NAME_MAX - 1 - suffix.size()) + suffix;
}

Transfer OutputFile::write(const void* buffer, std::int64_t count) {
    Transfer transfer = writeFull(state_->temporary_, buffer, count);
    state_->written_ += transfer.moved;
    if (!transfer.error && state_->writeBehindWorks_)
        state_->writeBehind();
    return transfer;
}

#if QUILLMARK_HAVE_SYNC_FILE_RANGE
// A large output is sent on to the disk in chunks of this size as it is written, each one
// started as soon as it is full and waited for once the next is full: at most two chunks are
// in memory and not yet on disk, and syncData finds at most that much left to write.
constexpr std::int64_t writeBehindChunk = std::int64_t{8} << 20;

void OutputFile::State::writeBehind() {
    while (written_ - sentOn_ >= writeBehindChunk) {
        const std::int64_t previous = sentOn_ - writeBehindChunk;
        const bool sent =
            ::sync_file_range(temporary_, sentOn_, writeBehindChunk, SYNC_FILE_RANGE_WRITE) == 0 &&
            (previous < 0 || ::sync_file_range(temporary_, previous, writeBehindChunk,
                                               SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                                   SYNC_FILE_RANGE_WAIT_AFTER) == 0);
        if (!sent) {
            if (errno == EINTR) // tried again after the next write
                return;
            // Waiting consumes the file's record of a failed write-back, so it is kept here
            // for syncData to report.
            if (!cannotSync(errno))
                writeBackError_ = lastError();
            writeBehindWorks_ = false;
            return;
        }
        sentOn_ += writeBehindChunk;
    }
}
#else
// Without a call to send a range on early, the system writes the output back in its own time.
void OutputFile::State::writeBehind() {
    writeBehindWorks_ = false;
}
#endif

// Closes file and reports what the close reported: on network file systems a write that failed
// in the background is only known here.
static std::error_code closeFileChecked(int fd) {
    // Never retried: on Linux the descriptor is gone even when close() reports EINTR, and then
    // nothing was lost.
    if (::close(fd) != 0 && errno != EINTR)
        return lastError();
    return {};
}

// Every close runs the file system's flush, where a network file system writes back and
// reports. The file itself stays open until the end (the unnamed one must, to be linked in),
// so a duplicate is closed instead.
std::error_code OutputFile::finishWriting() {
    if (state_->temporary_ < 0 || !closeCanReportErrors(state_->temporary_, state_->folder_))
        return {};
    const int duplicate = ::fcntl(state_->temporary_, F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0)
        return lastError();
    return closeFileChecked(duplicate);
}

std::error_code OutputFile::State::syncData() const {
    if (writeBackError_)
        return writeBackError_;
    return syncDescriptor(temporary_, ::fdatasync);
}

// One file is synced alone. Many are synced with one syncfs per file system, which writes them
// all back in one go and costs a fraction of a sync per file; only when it reports a failure is
// each file of that file system synced alone, to find which one failed. (syncfs reports
// write-back failures since Linux 5.8; before, only the per-file sync would.)
void OutputFile::syncData(std::span<OutputFile* const> files, std::span<std::error_code> errors) {
#if QUILLMARK_HAVE_SYNCFS
    if (files.size() == 1) {
        errors[0] = files[0]->state_->syncData();
        return;
    }
    // Files in one folder share its file system, so each folder is looked at once.
    std::map<std::string, dev_t> folderDevices;
    std::map<dev_t, std::vector<size_t>> byFileSystem;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& folder = files[i]->state_->folder_;
        auto known = folderDevices.find(folder);
        if (known == folderDevices.end()) {
            struct stat status {};
            if (::fstat(files[i]->state_->temporary_, &status) != 0) {
                errors[i] = lastError();
                continue;
            }
            known = folderDevices.emplace(folder, status.st_dev).first;
        }
        byFileSystem[known->second].push_back(i);
    }
    for (const auto& [fileSystem, members] : byFileSystem) {
        // The descriptor opened first: syncfs reports the failures met since it was opened.
        const int first = files[members.front()]->state_->temporary_;
        const bool noFailure = std::none_of(members.begin(), members.end(), [&](size_t i) {
            return bool(files[i]->state_->writeBackError_);
        });
        if (noFailure && !syncDescriptor(first, ::syncfs))
            continue;
        for (size_t i : members)
            errors[i] = files[i]->state_->syncData();
    }
#else
    // Without syncfs every file is synced alone.
    for (size_t i = 0; i < files.size(); ++i)
        errors[i] = files[i]->state_->syncData();
#endif
}

// A folder's own sync makes the names in it durable; a file system that cannot sync a folder
// (EINVAL) keeps its names as it can.
void OutputFile::syncNames(std::span<OutputFile* const> files, std::span<std::error_code> errors) {
    std::map<std::string, std::error_code> folders;
    for (OutputFile* file : files)
        folders.emplace(file->state_->folder_, std::error_code{});
    for (auto& [folder, error] : folders) {
        const int fd = retryAfterSignal(
            [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
        if (fd < 0) {
            error = lastError();
            continue;
        }
        error = syncDescriptor(fd, ::fsync);
        closeFile(fd);
    }
    for (size_t i = 0; i < files.size(); ++i)
        errors[i] = folders.at(files[i]->state_->folder_);
}

std::error_code OutputFile::publish() {
    std::error_code error =
        state_->existing_ >= 0 ? state_->replaceExisting() : state_->publishNew();
    state_->published_ = !error;
    return error;
}

std::error_code OutputFile::State::nameUnnamedTemporary(const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(temporary_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, inFolder(name).c_str(), AT_SYMLINK_FOLLOW) != 0)
        return lastError();
    return {};
}

// The old output and the new one trade names in one step, and the old one is then removed.
// Unlike a rename over the old file, this does not make ext4 write the new file's data out at
// once (its guard against empty files after a crash), which would cost more than the copy.
std::error_code OutputFile::State::replaceExisting() {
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
#if QUILLMARK_HAVE_RENAMEAT2
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path_.c_str(), RENAME_EXCHANGE) == 0) {
        ::unlink(temporary.c_str());
        temporaryName_.clear();
        return {};
    }
    if (!isUnsupported(errno))
        return lastError();
#endif
    if (::rename(temporary.c_str(), path_.c_str()) != 0)
        return lastError();
    temporaryName_.clear();
    return {};
}

// A new output never replaces a file that appeared at its name meanwhile: that fails with
// "File exists" and the other file stays.
std::error_code OutputFile::State::publishNew() {
    if (temporaryName_.empty())
        return nameUnnamedTemporary(name_);
    const std::string temporary = inFolder(temporaryName_);
#if QUILLMARK_HAVE_RENAMEAT2
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0) {
        temporaryName_.clear();
        return {};
    }
    if (!isUnsupported(errno))
        return lastError();
#endif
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

std::string OutputFile::State::inFolder(const std::string& name) const {
    return folder_ + "/" + name;
}

} // namespace platform::io
