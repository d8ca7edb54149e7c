// cut_power FLAG PATH: stops the file system that holds PATH at once, as a power cut would, the
// way file-system test suites simulate one. FLAG 1 writes the journal out first but no file
// data (the worst moment: every name already given survives, any data not yet synced is lost);
// FLAG 2 writes nothing more at all. The file system then answers every call with an error
// until it is unmounted and mounted again.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#ifndef FS_IOC_SHUTDOWN // ext4's and XFS's shared request, in linux/fs.h only since Linux 6.x
#define FS_IOC_SHUTDOWN _IOR('X', 125, __u32)
#endif

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "1") != 0 && std::strcmp(argv[1], "2") != 0)) {
        std::fprintf(stderr, "usage: cut_power 1|2 PATH\n");
        return 2;
    }
    const int fd = ::open(argv[2], O_RDONLY | O_CLOEXEC);
    __u32 flag = static_cast<__u32>(std::atoi(argv[1]));
    if (fd < 0 || ::ioctl(fd, FS_IOC_SHUTDOWN, &flag) != 0) {
        std::fprintf(stderr, "cut_power: %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    return 0;
}
