#pragma once

// An output that appears whole or not at all. The new content is written to a file of its own
// in the output's folder, and takes the output's name in one step once it is complete: the name
// holds the old complete output or the new complete one, never a part, whatever stops the
// program on the way. One implementation per system (Unix/, Windows/).

#include "FileIO.h"

#include <memory>
#include <string>
#include <system_error>

namespace platform::io {

struct OutputOptions {
    // The permission bits of a new output, before the umask; a replaced output keeps its own.
    // Unix only: on Windows a new output takes its folder's.
    unsigned newFilePermissions = 0666;
    // Whether an existing output is replaced. When not, an output that exists, or that appears
    // while the new one is written, is left alone and the output fails with "File exists".
    bool replaceExisting = true;
};

class OutputFile {
public:
    OutputFile();
    // An output that was never published leaves nothing behind.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Refuses a symbolic link, junction, folder, pipe, socket or device at path without opening
    // it. An existing output is opened (never created, never through a link) and held
    // exclusively until the end, so that a file held elsewhere, under this name or another, is
    // refused and no other program can open it meanwhile.
    std::error_code create(const std::string& path, const OutputOptions& options);

    // Where the new content goes.
    FileHandle handle() const;

    // Makes sure that what was written reached the file system: a network file system reports
    // a failed write only when the file is closed.
    std::error_code finishWriting();

    // Gives the finished content the output's name, replacing the old output in one step.
    std::error_code publish();

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace platform::io
