#include "OutputFile.h"

#include "FileSystems.h"
#include "HiddenName.h"
#include "SlashPaths.h"
#include "SystemCalls.h"
#include "platform/streams/Files.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// Each of Linux's own calls below is used where the system has it (cmake/LinuxFileCalls.cmake),
// and has a fallback that any POSIX system can run.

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
// for root, the group for a member of it.
void keepOwner(int fd, const struct stat& replaced) {
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) != 0) {
        // Neither: the new output is the user's own, as a copy would be, which is no failure.
    }
}

#if QUILLMARK_HAVE_O_TMPFILE
// The unnamed file is linked in through its /proc entry, which needs no privilege; without
// /proc it could not be, so then the output is written under a hidden name from the start.
bool canLinkUnnamedFiles() {
    static const bool procMounted = ::access("/proc/self/fd", F_OK) == 0;
    return procMounted;
}
#endif

// Errors by which a file system says that it has no unnamed files or no rename without
// replacing.
bool isUnsupported(int error) {
    return error == EOPNOTSUPP || error == EINVAL || error == EISDIR || error == ENOSYS;
}

// The errors by which a sync of one file or folder says that its file system cannot sync at
// all (a special file system): nothing to do, so no reason to fail the output. Any other error
// is a failure.
bool fileSystemCannotSync(int error) {
    return error == EINVAL || error == ENOSYS;
}

std::error_code syncDescriptor(int fd, int (*sync)(int)) {
    if (retryAfterSignal([&] { return sync(fd); }) == 0 || fileSystemCannotSync(errno))
        return {};
    return lastError();
}

// Errors by which sync_file_range says it does not apply here: the system writes the file back
// in its own time, and the final sync finds more to do.
[[maybe_unused]] bool cannotSendOn(int error) {
    return error == EINVAL || error == EOPNOTSUPP || error == ENOSYS || error == ESPIPE;
}

} // namespace

// What an output holds while it is written, and the steps that OutputFile's calls are made of.
struct OutputFile::State {
    std::error_code openFolder(const std::string& path);
    std::error_code openExisting(const struct stat& named);
    std::error_code createTemporary(unsigned permissions);
    std::error_code createNamedTemporary(unsigned permissions);
    std::error_code nameUnnamedTemporary(const std::string& name);
    std::error_code replaceExisting();
    std::error_code publishNew();
    void writeBehind();
    void startWriteBack();
    std::error_code syncData() const;
    std::string hiddenName() const { return io::hiddenName(name_, NAME_MAX); }

    // The output's folder is opened before anything else and held to the end: every step
    // names its files relative to it, so they all happen in the folder the output was begun
    // in, and its names are synced through it. A folder that cannot be opened (one that may be
    // written but not read) fails the output before the old one is touched.
    int folder_ = -1;
    // What the folder is, asked of its descriptor once it is open: the file system that holds it
    // (and the new content, made in it), and the folder itself.
    dev_t device_ = 0;
    ino_t folderInode_ = 0;
    std::string name_; // the output's name in its folder
    bool replaceAllowed_ = true;
    int existing_ = -1; // the output being replaced, held locked until the end
    struct stat existingStatus_ {};
    int temporary_ = -1;        // the new content
    std::string temporaryName_; // its hidden name, while it has one
    std::int64_t written_ = 0;  // where the next write goes
    std::int64_t sentOn_ = 0;   // where the part not yet sent on to the disk begins
    bool writeBehindWorks_ = true;
    std::error_code writeBackError_; // a failure that write-behind met, reported by syncData
};

OutputFile::OutputFile() : state_(std::make_unique<State>()) {}

// An unnamed temporary vanishes with its descriptor; a hidden name still held is removed. (Should
// that fail, a hidden file is all that is left: the old output is untouched.)
OutputFile::~OutputFile() {
    closeFile(state_->temporary_);
    if (!state_->temporaryName_.empty())
        ::unlinkat(state_->folder_, state_->temporaryName_.c_str(), 0);
    closeFile(state_->existing_);
    closeFile(state_->folder_);
}

std::error_code OutputFile::create(const std::string& path, const TCreateOptions& options,
                                   const TMarkSource&) {
    state_->replaceAllowed_ = options.ReplaceExisting;
    state_->name_ = fileNameOf(path);
    if (auto error = state_->openFolder(folderOf(path)))
        return error;

    // Look before opening: opening a device or a pipe can have effects of its own.
    struct stat named {};
    if (::fstatat(state_->folder_, state_->name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0) {
        if (auto error = checkOutputKind(named))
            return error;
        if (!state_->replaceAllowed_)
            return std::make_error_code(std::errc::file_exists);
        if (auto error = state_->openExisting(named))
            return error;
    } else if (errno != ENOENT) {
        return lastError();
    }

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

std::error_code OutputFile::State::openFolder(const std::string& path) {
    folder_ = retryAfterSignal(
        [&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC); });
    struct stat status {};
    if (folder_ < 0 || ::fstat(folder_, &status) != 0)
        return lastError();
    device_ = status.st_dev;
    folderInode_ = status.st_ino;
    return {};
}

std::error_code OutputFile::State::openExisting(const struct stat& named) {
    // Read and write, so that a read-only output is refused as before; non-blocking, so that
    // nothing put there since the look can hang the open.
    existing_ = retryAfterSignal([&] {
        return ::openat(folder_, name_.c_str(),
                        O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
            [&] { return ::openat(folder_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, permissions); });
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
            return ::openat(folder_, name.c_str(),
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
            // Waiting consumes the file's record of a failed write-back (a later fdatasync
            // returns 0), so it is kept here for syncData to report.
            if (!cannotSendOn(errno))
                writeBackError_ = lastError();
            writeBehindWorks_ = false;
            return;
        }
        sentOn_ += writeBehindChunk;
    }
}

// Starts writing back what is left of the file, without waiting: the files of a group are
// all started before the first is waited for, so that their writes overlap.
void OutputFile::State::startWriteBack() {
    if (!writeBehindWorks_ || writeBackError_)
        return;
    if (::sync_file_range(temporary_, sentOn_, 0, SYNC_FILE_RANGE_WRITE) != 0 &&
        !cannotSendOn(errno) && errno != EINTR)
        writeBackError_ = lastError();
}
#else
// Without a call to send a range on early, the system writes the output back in its own time.
void OutputFile::State::writeBehind() {
    writeBehindWorks_ = false;
}

void OutputFile::State::startWriteBack() {}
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
    if (state_->temporary_ < 0 || !closeCanReportErrors(state_->temporary_))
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
// all back in one go and costs a fraction of a sync per file, but only where syncfs is known to
// reach the disk and to report a failure. Elsewhere, or when syncfs fails in any way, each file
// is synced alone: the write-back of every one is started first, then each is waited for, so
// that the disk (or the server) works on them all at once. Which file system a file is on is
// what its folder's descriptor said when it was opened (the new content is made in it): a
// folder named alike may have been another one by then.
void OutputFile::syncData(std::span<OutputFile* const> files, std::span<std::error_code> errors) {
    auto syncEachFile = [&](const std::vector<size_t>& members) {
        if (members.size() > 1)
            for (size_t i : members)
                files[i]->state_->startWriteBack();
        for (size_t i : members)
            errors[i] = files[i]->state_->syncData();
    };
    if (files.size() == 1) {
        errors[0] = files[0]->state_->syncData();
        return;
    }
    std::map<dev_t, std::vector<size_t>> byFileSystem;
    for (size_t i = 0; i < files.size(); ++i)
        byFileSystem[files[i]->state_->device_].push_back(i);
    for (const auto& [fileSystem, members] : byFileSystem) {
#if QUILLMARK_HAVE_SYNCFS
        // The descriptor opened first: syncfs reports the failures met since it was opened.
        const State& first = *files[members.front()]->state_;
        const bool noFailureYet = std::none_of(members.begin(), members.end(), [&](size_t i) {
            return bool(files[i]->state_->writeBackError_);
        });
        if (noFailureYet && syncfsCoversEveryFile(first.temporary_) &&
            retryAfterSignal([&] { return ::syncfs(first.temporary_); }) == 0)
            continue;
#endif
        syncEachFile(members);
    }
}

// A folder's own sync makes the names in it durable; a file system that cannot sync a folder
// keeps its names as it can. Each folder is synced once, told by the folder each output was
// begun in (the descriptor opened then), not by how it was named.
void OutputFile::syncNames(std::span<OutputFile* const> files, std::span<std::error_code> errors) {
    std::map<std::pair<dev_t, ino_t>, std::error_code> folders;
    for (size_t i = 0; i < files.size(); ++i) {
        const State& state = *files[i]->state_;
        const auto identity = std::make_pair(state.device_, state.folderInode_);
        auto synced = folders.find(identity);
        if (synced == folders.end())
            synced = folders.emplace(identity, syncDescriptor(state.folder_, ::fsync)).first;
        errors[i] = synced->second;
    }
}

bool OutputFile::leftBehindIfKilled() const {
    return !state_->temporaryName_.empty();
}

std::error_code OutputFile::publish() {
    return state_->existing_ >= 0 ? state_->replaceExisting() : state_->publishNew();
}

std::error_code OutputFile::State::nameUnnamedTemporary(const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(temporary_);
    if (::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return lastError();
    return {};
}

// The new output is renamed over the old one, which replaces it in one step. Its data is
// already on the disk, so the rename costs no write of its own. An unnamed file must first be
// given a hidden name to be renamed: only a kill in the instant between the two can leave that
// name behind, holding the whole new output.
std::error_code OutputFile::State::replaceExisting() {
    struct stat named {};
    if (::fstatat(folder_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(named, existingStatus_))
        return FileError::ReplacedMeanwhile;
    for (int attempt = 0; temporaryName_.empty(); ++attempt) {
        std::string name = hiddenName();
        std::error_code error = nameUnnamedTemporary(name);
        if (!error)
            temporaryName_ = std::move(name);
        else if (error != std::errc::file_exists || attempt == 100)
            return error;
    }
    if (::renameat(folder_, temporaryName_.c_str(), folder_, name_.c_str()) != 0)
        return lastError();
    temporaryName_.clear();
    return {};
}

// A new output never replaces a file that appeared at its name meanwhile: that fails with
// "File exists" and the other file stays.
std::error_code OutputFile::State::publishNew() {
    if (temporaryName_.empty())
        return nameUnnamedTemporary(name_);
    const char* temporary = temporaryName_.c_str();
#if QUILLMARK_HAVE_RENAMEAT2
    if (::renameat2(folder_, temporary, folder_, name_.c_str(), RENAME_NOREPLACE) == 0) {
        temporaryName_.clear();
        return {};
    }
    if (!isUnsupported(errno))
        return lastError();
#endif
    if (::linkat(folder_, temporary, folder_, name_.c_str(), 0) == 0) {
        // Published: should the hidden name stay (a failing disk), the destructor tries again.
        if (::unlinkat(folder_, temporary, 0) == 0)
            temporaryName_.clear();
        return {};
    }
    // A file system with neither (FAT): the name was free when the output was begun.
    const bool noHardLinks = errno == EPERM || isUnsupported(errno);
    if (!noHardLinks || !replaceAllowed_)
        return lastError();
    if (::renameat(folder_, temporary, folder_, name_.c_str()) != 0)
        return lastError();
    temporaryName_.clear();
    return {};
}

} // namespace platform::io
