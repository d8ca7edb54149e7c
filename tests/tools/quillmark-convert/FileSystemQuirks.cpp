// Loaded into the converter with LD_PRELOAD, this gives the file system the quirks that
// QUILLMARK_QUIRKS lists, separated by commas, as file systems without some calls have them:
//   no-unnamed-files       open(O_TMPFILE) fails with EOPNOTSUPP
//   no-exchange            renameat2(RENAME_EXCHANGE) fails with EINVAL
//   no-no-replace-rename   renameat2(RENAME_NOREPLACE) fails with EINVAL
//   no-hard-links          linkat fails with EPERM, as on FAT
//   no-exclusive-read-lock flock(LOCK_EX) on a read-only descriptor fails with EBADF, as on NFSv4
//   close-fails            close() of a descriptor open for reading and writing reports EIO, as
//                          a network file system reports a write that failed in the background;
//                          fstatfs() then says NFS
//   write-back-fails       the disk cannot write back a file that holds the word "unwritable"
//                          in its first bytes: fsync() and fdatasync() of it report EIO, and so
//                          does every syncfs(), as for any file system with such a file on it
//   folder-sync-unsupported fsync() of a folder reports EINVAL, as on file systems that cannot
//                          sync one
//   folder-sync-fails      fsync() of a folder reports EIO, as a disk that cannot write it back
//   slow-output-looks      each lstat() of a name ending in ".rtf" takes a millisecond more, so
//                          that a run of files skipped with -n takes time
//   case-insensitive-outputs names ending in ".rtf" are told apart without regard to case, as
//                          in a case-folding folder (ext4 casefold, vfat): looking up, opening
//                          or renaming onto one finds a file whose name differs only in case,
//                          and giving a new file such a name fails with EEXIST
//   write-behind-fails     sync_file_range() of a file that holds "unwritable" reports EIO, and
//                          its fsync() and fdatasync() then report nothing, as the kernel does
//                          once it has told of a failed write-back
//   syncfs-refused         syncfs() fails with ENOSYS, as under a sandbox that refuses the call
//   syncfs-silent          syncfs() succeeds without syncing anything, as where it does not reach
//                          the disk or (before Linux 5.8) reports no failure
//   kernel-5.4             uname() names Linux 5.4
//   fuse                   fstatfs() says FUSE, a user-space file system
// With QUILLMARK_CALL_LOG naming a file, each sync and each call that gives a file a name is
// added to it as a line: "fdatasync", "fsync" or "sync_file_range" and the file's first bytes up
// to a line break (which tell the files apart, named or not), "syncfs" and the file system's
// device number, "name" and the name given; a folder's sync is "fsync folder" and the folder's
// device and inode numbers ("fsync folder 2049:1234").
// With QUILLMARK_PAUSE_AT_LOCK=N and QUILLMARK_PAUSE naming a file, the Nth exclusive flock()
// creates that file's name with ".held" added and waits (up to a minute) until one with ".go"
// added exists: the converter stops between two files, for a test to change the files around.
// Everything else goes through to the C library.

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <string>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

bool has(const char* quirk) {
    const char* calls = std::getenv("QUILLMARK_QUIRKS");
    if (!calls)
        return false;
    const size_t length = std::strlen(quirk);
    for (const char* at = std::strstr(calls, quirk); at; at = std::strstr(at + 1, quirk)) {
        const bool starts = at == calls || at[-1] == ',';
        const bool ends = at[length] == '\0' || at[length] == ',';
        if (starts && ends)
            return true;
    }
    return false;
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

int fail(int error) {
    errno = error;
    return -1;
}

std::string folded(int folder, const char* name);

int openatWith(const char* name, int folder, const char* path, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE && has("no-unnamed-files"))
        return fail(EOPNOTSUPP);
    const std::string opened =
        (flags & (O_CREAT | O_DIRECTORY)) ? std::string(path) : folded(folder, path);
    return next<int (*)(int, const char*, int, ...)>(name)(folder, opened.c_str(), flags, mode);
}

bool isFolder(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

bool isUnwritable(int fd) {
    char head[64];
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    return n > 0 && ::memmem(head, static_cast<size_t>(n), "unwritable", 10) != nullptr;
}

void logCall(const std::string& line) {
    const char* log = std::getenv("QUILLMARK_CALL_LOG");
    if (!log)
        return;
    const int fd = next<int (*)(const char*, int, ...)>("open")(
        log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    if (::write(fd, text.data(), text.size())) {
    }
    next<int (*)(int)>("close")(fd);
}

// call and fd's first line: what a sync is told apart by in the log.
void logSync(const char* call, int fd) {
    char head[64];
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    std::string first(head, n > 0 ? static_cast<size_t>(n) : 0);
    logCall(std::string(call) + " " + first.substr(0, first.find('\n')));
}

// What the quirks make of a sync of fd; 0 when the real call is to run.
int syncQuirk(const char* call, int fd) {
    if (isFolder(fd)) {
        struct stat status {};
        ::fstat(fd, &status);
        logCall(std::string(call) + " folder " + std::to_string(status.st_dev) + ":" +
                std::to_string(status.st_ino));
        if (has("folder-sync-fails"))
            return fail(EIO);
        return has("folder-sync-unsupported") ? fail(EINVAL) : 0;
    }
    logSync(call, fd);
    return has("write-back-fails") && isUnwritable(fd) ? fail(EIO) : 0;
}

bool isOutputName(const char* name) {
    const size_t length = std::strlen(name);
    return length >= 4 && std::strcmp(name + length - 4, ".rtf") == 0;
}

// The name in folder that name stands for where outputs' names ignore case: a name of an
// existing file that differs only in case, else name itself.
std::string folded(int folder, const char* name) {
    if (!has("case-insensitive-outputs") || !isOutputName(name) || std::strchr(name, '/'))
        return name;
    const int listing = next<int (*)(int, const char*, int, ...)>("openat")(
        folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    DIR* entries = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!entries)
        return name;
    std::string found = name;
    while (const dirent* entry = ::readdir(entries)) {
        if (::strcasecmp(entry->d_name, name) == 0) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(entries);
    return found;
}

// The same for a path: its last part, folded in its folder.
std::string foldedPath(const char* path) {
    const char* slash = std::strrchr(path, '/');
    if (!slash)
        return folded(AT_FDCWD, path);
    const std::string folder(path, slash == path ? 1 : static_cast<size_t>(slash - path));
    const int fd = next<int (*)(const char*, int, ...)>("open")(
        folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return path;
    const std::string name = folded(fd, slash + 1);
    next<int (*)(int)>("close")(fd);
    return folder + (slash == path ? "" : "/") + name;
}

// Whether giving a new file the name to in folder must fail, another spelling of it being taken.
bool takenInAnotherCase(int folder, const char* to) {
    return has("case-insensitive-outputs") && isOutputName(to) && folded(folder, to) != to;
}

bool fileExists(const std::string& path) {
    struct stat status {};
    return next<int (*)(const char*, struct stat*)>("stat")(path.c_str(), &status) == 0;
}

// Where QUILLMARK_PAUSE_AT_LOCK says so: tells the test it is held, then waits for its word.
void pauseAtLock() {
    static int locks = 0;
    const char* at = std::getenv("QUILLMARK_PAUSE_AT_LOCK");
    const char* pause = std::getenv("QUILLMARK_PAUSE");
    if (!at || !pause || ++locks != std::atoi(at))
        return;
    const std::string held = std::string(pause) + ".held";
    const int fd =
        next<int (*)(const char*, int, ...)>("open")(held.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd >= 0)
        next<int (*)(int)>("close")(fd);
    for (int wait = 0; wait < 60000 && !fileExists(std::string(pause) + ".go"); ++wait)
        ::usleep(1000);
}

} // namespace

extern "C" {

int fsync(int fd) {
    if (syncQuirk("fsync", fd) != 0)
        return -1;
    return next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd) {
    if (syncQuirk("fdatasync", fd) != 0)
        return -1;
    return next<int (*)(int)>("fdatasync")(fd);
}

int sync_file_range(int fd, off64_t offset, off64_t count, unsigned int flags) {
    logSync("sync_file_range", fd);
    if (has("write-behind-fails") && isUnwritable(fd))
        return fail(EIO);
    return next<int (*)(int, off64_t, off64_t, unsigned int)>("sync_file_range")(fd, offset, count,
                                                                                 flags);
}

int syncfs(int fd) {
    struct stat status {};
    ::fstat(fd, &status);
    logCall("syncfs " + std::to_string(status.st_dev));
    if (has("syncfs-refused"))
        return fail(ENOSYS);
    if (has("syncfs-silent"))
        return 0;
    if (has("write-back-fails"))
        return fail(EIO);
    return next<int (*)(int)>("syncfs")(fd);
}

int uname(struct utsname* system) {
    const int status = next<int (*)(struct utsname*)>("uname")(system);
    if (status == 0 && has("kernel-5.4"))
        std::strcpy(system->release, "5.4.0");
    return status;
}

// The mode argument is there only when the flags create a file.
#define FORWARD_OPENAT(name)                                                                       \
    int name(int folder, const char* path, int flags, ...) {                                       \
        va_list rest;                                                                              \
        va_start(rest, flags);                                                                     \
        const bool creates = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;                \
        const mode_t mode = creates ? va_arg(rest, mode_t) : 0;                                    \
        va_end(rest);                                                                              \
        return openatWith(#name, folder, path, flags, mode);                                       \
    }
FORWARD_OPENAT(openat)
FORWARD_OPENAT(openat64)

#define FORWARD_OPEN(name)                                                                         \
    int name(const char* path, int flags, ...) {                                                   \
        va_list rest;                                                                              \
        va_start(rest, flags);                                                                     \
        const bool creates = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;                \
        const mode_t mode = creates ? va_arg(rest, mode_t) : 0;                                    \
        va_end(rest);                                                                              \
        if ((flags & O_TMPFILE) == O_TMPFILE && has("no-unnamed-files"))                           \
            return fail(EOPNOTSUPP);                                                               \
        return next<int (*)(const char*, int, ...)>(#name)(path, flags, mode);                     \
    }
FORWARD_OPEN(open)
FORWARD_OPEN(open64)

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    logCall(std::string("name ") + to);
    if ((flags & RENAME_NOREPLACE) && takenInAnotherCase(toFolder, to))
        return fail(EEXIST);
    if (((flags & RENAME_EXCHANGE) && has("no-exchange")) ||
        ((flags & RENAME_NOREPLACE) && has("no-no-replace-rename")))
        return fail(EINVAL);
    return next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(
        fromFolder, from, toFolder, to, flags);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    logCall(std::string("name ") + to);
    if (has("no-hard-links"))
        return fail(EPERM);
    if (takenInAnotherCase(toFolder, to))
        return fail(EEXIST);
    return next<int (*)(int, const char*, int, const char*, int)>("linkat")(fromFolder, from,
                                                                            toFolder, to, flags);
}

int flock(int fd, int operation) {
    if (operation & LOCK_EX)
        pauseAtLock();
    if ((operation & LOCK_EX) && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY &&
        has("no-exclusive-read-lock"))
        return fail(EBADF);
    return next<int (*)(int, int)>("flock")(fd, operation);
}

int close(int fd) {
    const bool readWrite = (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
    const int closed = next<int (*)(int)>("close")(fd);
    if (closed == 0 && readWrite && has("close-fails"))
        return fail(EIO);
    return closed;
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    logCall(std::string("name ") + to);
    const std::string target = folded(toFolder, to);
    return next<int (*)(int, const char*, int, const char*)>("renameat")(fromFolder, from, toFolder,
                                                                         target.c_str());
}

int rename(const char* from, const char* to) {
    logCall(std::string("name ") + to);
    return next<int (*)(const char*, const char*)>("rename")(from, to);
}

int link(const char* from, const char* to) {
    logCall(std::string("name ") + to);
    return next<int (*)(const char*, const char*)>("link")(from, to);
}

int lstat(const char* path, struct stat* status) {
    if (has("slow-output-looks") && isOutputName(path))
        ::usleep(1000);
    return next<int (*)(const char*, struct stat*)>("lstat")(foldedPath(path).c_str(), status);
}

int fstatat(int folder, const char* path, struct stat* status, int flags) {
    return next<int (*)(int, const char*, struct stat*, int)>("fstatat")(
        folder, folded(folder, path).c_str(), status, flags);
}

int fstatfs(int fd, struct statfs* fileSystem) {
    constexpr decltype(fileSystem->f_type) fuseMagic = 0x65735546;
    const int status = next<int (*)(int, struct statfs*)>("fstatfs")(fd, fileSystem);
    if (status == 0 && has("close-fails"))
        fileSystem->f_type = NFS_SUPER_MAGIC;
    if (status == 0 && has("fuse"))
        fileSystem->f_type = fuseMagic;
    return status;
}
}
