#include "FileSystems.h"

#include <optional>

// The type of a file system is known only where the system names it (cmake/LinuxFileCalls.cmake);
// elsewhere every file system is taken to be one that promises least.
#if QUILLMARK_HAVE_FILE_SYSTEM_MAGIC
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <linux/magic.h>
#include <sys/utsname.h>
#include <sys/vfs.h>
#endif

namespace platform::io {

#if QUILLMARK_HAVE_FILE_SYSTEM_MAGIC
namespace {

using FileSystemType = decltype(static_cast<struct statfs*>(nullptr)->f_type);

// Local file systems that write back on a sync of the whole file system and report through it.
// (tmpfs has nothing to write back: its sync costs nothing.)
constexpr FileSystemType localDiskFileSystems[] = {
    EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC, F2FS_SUPER_MAGIC, TMPFS_MAGIC};

bool isLocalDisk(FileSystemType type) {
    return std::find(std::begin(localDiskFileSystems), std::end(localDiskFileSystems), type) !=
           std::end(localDiskFileSystems);
}

// The type of fd's file system; nothing when it cannot be told.
std::optional<FileSystemType> fileSystemType(int fd) {
    struct statfs fileSystem {};
    if (::fstatfs(fd, &fileSystem) != 0)
        return std::nullopt;
    return fileSystem.f_type;
}

// syncfs reports the write-back failures it meets since Linux 5.8; before, it reported none.
bool syncfsReportsFailures() {
    static const bool reports = [] {
        utsname system{};
        int major = 0;
        int minor = 0;
        if (::uname(&system) != 0 || std::sscanf(system.release, "%d.%d", &major, &minor) != 2)
            return false;
        return major > 5 || (major == 5 && minor >= 8);
    }();
    return reports;
}

} // namespace

bool closeCanReportErrors(int fd) {
    const auto type = fileSystemType(fd);
    return !type || !isLocalDisk(*type);
}

bool syncfsCoversEveryFile(int fd) {
    const auto type = fileSystemType(fd);
    return type && isLocalDisk(*type) && syncfsReportsFailures();
}
#else
bool closeCanReportErrors(int) {
    return true;
}

bool syncfsCoversEveryFile(int) {
    return false;
}
#endif

} // namespace platform::io
