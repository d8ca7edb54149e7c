#pragma once

// What the file system under an open file can be trusted to do, told from its type. The type is
// asked of the descriptor itself each time (one fstatfs, cheap beside the sync it decides on), so
// that a folder remounted or replaced by a link under the same path is judged as what it now is.

namespace platform::io {

// Whether closing a file can report a write that failed, as network and user-space file
// systems can. Local disk file systems report write errors at the write or at a sync.
bool closeCanReportErrors(int fd);

// Whether one syncfs on fd's file system writes back every file of it and reports any that
// failed. Only local disk file systems do both, and only since Linux 5.8; the kernel does not
// pass syncfs on to a user-space (FUSE) or SMB server at all, while each file's own sync reaches
// them.
bool syncfsCoversEveryFile(int fd);

} // namespace platform::io
