#!/usr/bin/python3
"""A user-space file system that passes every request through to a folder and logs the ones
that change or sync something, one line a request, tab-separated, in the order it got them.

The kernel forwards fsync and fsyncdir to a user-space file system, but not syncfs: a program
that relies on syncfs makes nothing of its data durable on such a file system. The log shows
which requests a conversion really sends, and the benchmarks use the same mount.

A request that failed is logged with its error after the name: "link:EEXIST".

Usage: /usr/bin/python3 fuse_passthrough.py FOLDER MOUNT_POINT LOG
Runs until MOUNT_POINT is unmounted. LOG may be /dev/null. Needs Debian's python3-fusepy.
"""

import errno
import os
import sys

from fusepy import FUSE, FuseOSError, Operations

# What each logged request shows besides its name: paths, and for a write its place and size.
LOGGED = {
    "create": lambda path, mode: [path],
    "open": lambda path, flags: [path],
    "write": lambda path, data, offset, fh: [path, str(offset), str(len(data))],
    "truncate": lambda path, length, fh=None: [path, str(length)],
    "flush": lambda path, fh: [path],
    "fsync": lambda path, datasync, fh: [path, "data" if datasync else "all"],
    "fsyncdir": lambda path, datasync, fh: [path],
    "rename": lambda old, new: [old, new],
    "link": lambda new, existing: [existing, new],  # in the order of link(2)
    "unlink": lambda path: [path],
    "mkdir": lambda path, mode: [path],
    "rmdir": lambda path: [path],
}


class Passthrough(Operations):
    use_ns = True

    def __init__(self, folder, log):
        self.folder = os.path.realpath(folder)
        self.log = log

    def __call__(self, op, *args):
        try:
            result = super().__call__(op, *args)
        except OSError as error:
            if op in LOGGED:
                self.record(op + ":" + errno.errorcode.get(error.errno, str(error.errno)), op, args)
            raise
        if op in LOGGED:
            self.record(op, op, args)
        return result

    def record(self, entry, op, args):
        # A file already removed is handled without a path: "-".
        fields = [entry] + ["-" if field is None else field for field in LOGGED[op](*args)]
        self.log.write("\t".join(fields) + "\n")

    def real(self, path):
        return self.folder + path

    def getattr(self, path, fh=None):
        status = os.fstat(fh) if fh is not None else os.lstat(self.real(path))
        names = ("st_mode", "st_ino", "st_nlink", "st_uid", "st_gid", "st_size", "st_blocks",
                 "st_atime_ns", "st_mtime_ns", "st_ctime_ns")
        attributes = {name: getattr(status, name) for name in names}
        for time in ("st_atime", "st_mtime", "st_ctime"):
            attributes[time] = attributes.pop(time + "_ns")
        return attributes

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self.real(path))

    def readlink(self, path):
        return os.readlink(self.real(path))

    def statfs(self, path):
        status = os.statvfs(self.real(path))
        return {name: getattr(status, name) for name in
                ("f_bsize", "f_frsize", "f_blocks", "f_bfree", "f_bavail", "f_files", "f_ffree",
                 "f_favail", "f_flag", "f_namemax")}

    def create(self, path, mode, fi=None):
        return os.open(self.real(path), os.O_RDWR | os.O_CREAT | os.O_EXCL, mode)

    def open(self, path, flags):
        return os.open(self.real(path), flags & ~(os.O_CREAT | os.O_EXCL))

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        return os.pwrite(fh, data, offset)

    def truncate(self, path, length, fh=None):
        if fh is not None:
            os.ftruncate(fh, length)
        else:
            os.truncate(self.real(path), length)

    def flush(self, path, fh):
        # What close does to the real file, without giving up the handle that later requests use.
        os.close(os.dup(fh))

    def release(self, path, fh):
        os.close(fh)

    def fsync(self, path, datasync, fh):
        (os.fdatasync if datasync else os.fsync)(fh)

    def fsyncdir(self, path, datasync, fh):
        folder = os.open(self.real(path), os.O_RDONLY | os.O_DIRECTORY)
        try:
            os.fsync(folder)
        finally:
            os.close(folder)

    def rename(self, old, new):
        os.rename(self.real(old), self.real(new))

    def link(self, new, existing):
        os.link(self.real(existing), self.real(new))

    def unlink(self, path):
        os.unlink(self.real(path))

    def symlink(self, new, target):
        os.symlink(target, self.real(new))

    def mkdir(self, path, mode):
        os.mkdir(self.real(path), mode)

    def rmdir(self, path):
        os.rmdir(self.real(path))

    def chmod(self, path, mode):
        os.chmod(self.real(path), mode)

    def chown(self, path, uid, gid):
        os.lchown(self.real(path), uid, gid)

    def utimens(self, path, times=None):
        if times is None:
            os.utime(self.real(path), follow_symlinks=False)
        else:
            os.utime(self.real(path), ns=times, follow_symlinks=False)

    def access(self, path, mode):
        if not os.access(self.real(path), mode, follow_symlinks=False):
            raise FuseOSError(errno.EACCES)


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: fuse_passthrough.py FOLDER MOUNT_POINT LOG")
    folder, mount_point, log_name = sys.argv[1:]
    with open(log_name, "a", buffering=1) as log:  # line-buffered: each request as it comes
        # One thread, so that the log's order is the order the requests were handled in;
        # hard_remove, so that a file removed while open is removed, not hidden under a new name.
        FUSE(Passthrough(folder, log), mount_point, foreground=True, nothreads=True,
             hard_remove=True, fsname="quillmark-passthrough")


if __name__ == "__main__":
    main()
