#pragma once

// The values that describe a stream's file, shared by the streams and the file layer under them.

#include <cstdint>
#include <string>
#include <system_error>

namespace platform {

// Where a seek counts from.
enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// How a created file is made.
struct TCreateOptions {
    // The permission bits of a file that is new, before the umask (Unix; on Windows a new file
    // takes its folder's). A file that is replaced keeps its own mode, owner and group.
    unsigned Permissions = 0666;
    // When false, a file that exists at the name, or appears there before the commit, is left
    // alone and the stream fails with EFCreateError "File exists".
    bool ReplaceExisting = true;
};

// Windows: the file whose Mark of the Web a created file keeps, as a file made from a download is
// itself one (the Zone.Identifier stream by which Windows knows a downloaded file, and opens it
// with care). It is copied to the new file under its hidden name, before it takes its name, and
// once that file is marked for deletion, so that a program killed in the copy leaves nothing.
struct TMarkSource {
    std::string FileName; // none when empty
};

// What tells whether a file was changed: its size and the time of its last change (on Unix the
// status change time, which any change moves; on Windows the last write to its data).
struct TFileVersion {
    std::int64_t Size = 0;
    std::int64_t ChangeTime = 0;
    bool operator==(const TFileVersion&) const = default;
};

} // namespace platform
