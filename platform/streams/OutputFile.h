#pragma once

// An output that appears whole or not at all. The new content is written to a file of its own
// in the output's folder, and takes the output's name in one step once it is complete: the name
// holds the old complete output or the new complete one, never a part, whatever stops the
// program on the way, a power cut included. One implementation per system (Unix/, Windows/,
// Browser/, where the page's private storage keeps the file until the page offers it).
//
// Committing an output takes four steps, in this order, so that many outputs can share the
// costly ones: finishWriting, syncData (its bytes on stable storage before it has a name),
// publish (the name), syncNames (the name on stable storage).

#include "FileIO.h"
#include "platform/streams/StreamTypes.h"

#include <memory>
#include <span>
#include <string>
#include <system_error>

namespace platform::io {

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
    // refused and no other program can open it to read or write it meanwhile. On Windows the new
    // file keeps the Mark of the Web of mark's file; Unix has none.
    std::error_code create(const std::string& path, const TCreateOptions& options,
                           const TMarkSource& mark);

    // Where the new content goes.
    FileHandle handle() const;

    // Writes at the end of what was written so far. Besides the write, a large output is sent
    // on to the disk as it grows, so that little is left to wait for at syncData and the
    // system's memory does not fill with it.
    Transfer write(const void* buffer, std::int64_t count);

    // Makes sure that what was written reached the file system: a network file system reports
    // a failed write only when the file is closed.
    std::error_code finishWriting();

    // Puts the content of every file on stable storage, at once where the system can, and
    // says for each whether it failed (a disk that could not write it back). A file system that
    // cannot be synced at all is not an error.
    static void syncData(std::span<OutputFile* const> files, std::span<std::error_code> errors);

    // Gives the finished content the output's name, replacing the old output in one step.
    std::error_code publish();

    // Whether a kill before publish would leave the new content behind under a hidden name, as
    // where the file system has no files without a name. Such an output is best published as
    // soon as its own data is synced rather than wait for others, so that a kill can leave at
    // most one of them.
    bool leftBehindIfKilled() const;

    // Puts the names that publish gave on stable storage, once per folder.
    static void syncNames(std::span<OutputFile* const> files, std::span<std::error_code> errors);

private:
    // What the output holds while it is written (descriptors or handles, names, progress),
    // defined by each system's file with the steps that the calls above are made of.
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform::io
