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
// Everything else goes through to the C library.

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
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

int openatWith(const char* name, int folder, const char* path, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE && has("no-unnamed-files"))
        return fail(EOPNOTSUPP);
    return next<int (*)(int, const char*, int, ...)>(name)(folder, path, flags, mode);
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

// What the quirks make of a sync of fd; 0 when the real call is to run.
int syncQuirk(int fd) {
    if (isFolder(fd))
        return has("folder-sync-unsupported") ? fail(EINVAL) : 0;
    return has("write-back-fails") && isUnwritable(fd) ? fail(EIO) : 0;
}

} // namespace

extern "C" {

int fsync(int fd) {
    if (syncQuirk(fd) != 0)
        return -1;
    return next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd) {
    if (syncQuirk(fd) != 0)
        return -1;
    return next<int (*)(int)>("fdatasync")(fd);
}

int syncfs(int fd) {
    if (has("write-back-fails"))
        return fail(EIO);
    return next<int (*)(int)>("syncfs")(fd);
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
    if (((flags & RENAME_EXCHANGE) && has("no-exchange")) ||
        ((flags & RENAME_NOREPLACE) && has("no-no-replace-rename")))
        return fail(EINVAL);
    return next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(
        fromFolder, from, toFolder, to, flags);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    if (has("no-hard-links"))
        return fail(EPERM);
    return next<int (*)(int, const char*, int, const char*, int)>("linkat")(fromFolder, from,
                                                                            toFolder, to, flags);
}

int flock(int fd, int operation) {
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

int fstatfs(int fd, struct statfs* fileSystem) {
    const int status = next<int (*)(int, struct statfs*)>("fstatfs")(fd, fileSystem);
    if (status == 0 && has("close-fails"))
        fileSystem->f_type = NFS_SUPER_MAGIC;
    return status;
}
}
