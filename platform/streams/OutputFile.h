#pragma once

// An output that appears whole or not at all. The new content is written to a file of its own
// in the output's folder, with no name while it is written where the file system allows it, and
// takes the output's name in one step once it is complete: the name holds the old complete
// output or the new complete one, never a part, whatever stops the program on the way.

#include <string>
#include <sys/stat.h>
#include <system_error>

namespace platform::io {

struct OutputOptions {
    // The permission bits of a new output, before the umask; a replaced output keeps its own.
    unsigned newFilePermissions = 0666;
    // Whether an existing output is replaced. When not, an output that exists, or that appears
    // while the new one is written, is left alone and the output fails with "File exists".
    bool replaceExisting = true;
};

class OutputFile {
public:
    OutputFile() = default;
    // An output that was never published leaves nothing behind.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Refuses a symbolic link, folder, pipe, socket or device at path without opening it. An
    // existing output is opened (never created, never through a link) and locked exclusively
    // until the end, so that a file held elsewhere, under this name or another, is refused.
    std::error_code create(const std::string& path, const OutputOptions& options);

    // Where the new content goes.
    int fd() const { return temporary_; }

    // Makes sure that what was written reached the file system: a network file system reports
    // a failed write only when the file is closed.
    std::error_code finishWriting();

    // Gives the finished content the output's name, replacing the old output in one step.
    std::error_code publish();

private:
    std::error_code openExisting(const std::string& path, const struct stat& named);
    std::error_code createTemporary(unsigned permissions);
    std::error_code createNamedTemporary(unsigned permissions);
    std::error_code nameUnnamedTemporary(const std::string& name);
    std::error_code replaceExisting();
    std::error_code publishNew();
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
};

} // namespace platform::io
