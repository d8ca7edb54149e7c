#pragma once

// Windows marks a file that came from the internet or another untrusted place with a stream of
// its own, Zone.Identifier, and the programs that open the file heed it (protected views,
// warnings before running it). A file made from a marked file is marked too.

#include "FileIO.h"

#include <functional>
#include <string>
#include <system_error>

namespace platform::io::native {

// The copy of one file's mark to a new file, in the three steps that the new file's life needs:
// a stream of a file marked for deletion cannot be opened, yet the file is to be marked before
// anything can take time or fail, so that a program killed meanwhile leaves nothing. A file
// without a mark is no failure, nor is a file system without streams (FAT, or Wine, which keeps
// none) on either side: there is nothing to copy then.
class MarkOfTheWebCopy {
public:
    MarkOfTheWebCopy() = default;
    ~MarkOfTheWebCopy();
    MarkOfTheWebCopy(const MarkOfTheWebCopy&) = delete;
    MarkOfTheWebCopy& operator=(const MarkOfTheWebCopy&) = delete;

    // Opens the mark of the file from, before the new file exists.
    std::error_code openSource(const std::string& from);
    // Opens the mark's stream of the new file, open at file under path, while the file is not
    // yet marked for deletion. Nothing when the source has no mark.
    std::error_code openTarget(void* file, const std::wstring& path);
    // Copies the mark through the streams opened before, and closes them.
    std::error_code copy();

private:
    io::FileHandle source_ = io::noFile; // the source's mark, when it has one
    io::FileHandle target_ = io::noFile; // the new file's, once opened
};

// What the tests put in place of the system's copy of a mark, to see when and to which file it is
// made, or to make it fail (Wine keeps no marks to copy). It runs where the copy would, once the
// new file is marked for deletion, and its failure fails the create. Empty, as it is unless a
// test sets it: the system's own copy.
using MarkCopyStandIn =
    std::function<std::error_code(const std::string& from, const std::string& to)>;
MarkCopyStandIn& markCopyStandIn();

} // namespace platform::io::native
