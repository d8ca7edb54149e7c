#pragma once

#include "platform/errors/Exceptions.h"
#include "platform/streams/StreamTypes.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

namespace io {
class OutputFile;
struct Transfer;
} // namespace io

// An operation on a named file failed: "Cannot <verb> file "<full path>". <reason>". The full
// path and the reason are kept apart too, for a caller that shows the name its own way.
class EFileStreamError : public EStreamError {
public:
    EFileStreamError(const char* verb, const std::string& fileName, std::string reason,
                     std::error_code cause = {});
    const std::string& FullPath() const { return fullPath_; }
    // The system's error that reason tells of, where one is known.
    std::error_code Cause() const { return cause_; }

    // The message with the path shown as given, for a caller that shows names its own way.
    std::string MessageShowing(const std::string& shownPath) const {
        return Format(verb_, shownPath, reason_);
    }

private:
    static std::string Format(const std::string& verb, const std::string& shownPath,
                              const std::string& reason);

    std::string verb_, fullPath_, reason_;
    std::error_code cause_;
};

// Opening an existing file failed: "Cannot open file "<full path>". <system's reason>"
class EFOpenError : public EFileStreamError {
public:
    EFOpenError(const std::string& fileName, std::string reason)
        : EFileStreamError("open", fileName, std::move(reason)) {}
};

// Creating a file, or giving it its name, failed: "Cannot create file "<full path>". <reason>"
class EFCreateError : public EFileStreamError {
public:
    EFCreateError(const std::string& fileName, std::string reason, std::error_code cause = {})
        : EFileStreamError("create", fileName, std::move(reason), cause) {}
};

// The output took its name, replacing any old one, but the name could not be put on stable
// storage: the name cannot be taken back, so the caller is told what now holds. "Cannot sync the
// folder of file "<full path>". The new output is in place and any old one is gone, but a power
// cut could still bring back what the name held before (<system's reason>)"
class EFolderSyncError : public EFileStreamError {
public:
    EFolderSyncError(const std::string& fileName, const std::string& reason);
};

// The buffer calls fell short. The text stays the same whatever the cause; the cause is kept
// beside it (none for a read that met the end of the file).
class ETransferError : public EStreamError {
public:
    ETransferError(const char* message, std::error_code cause)
        : EStreamError(message), cause_(cause) {}
    std::error_code Cause() const { return cause_; }
    std::string CauseText() const override { return cause_ ? cause_.message() : std::string(); }

private:
    std::error_code cause_;
};

class EReadError : public ETransferError {
public:
    explicit EReadError(std::error_code cause = {}) : ETransferError("Stream read error", cause) {}
};

class EWriteError : public ETransferError {
public:
    explicit EWriteError(std::error_code cause = {})
        : ETransferError("Stream write error", cause) {}
};

// A byte stream with a 64-bit position. Read and Write report how much they moved; ReadBuffer and
// WriteBuffer move exactly the count asked or raise.
class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    // Returns the new position.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    // The default finds the end by seeking there and back.
    virtual std::int64_t Size();
    // Why the last Read or Write moved less than asked; none when a read met the end.
    virtual std::error_code LastError() const { return {}; }

    std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);
};

enum class TFileMode {
    fmOpenRead, // an existing regular file, read only
    fmCreate    // a new file that replaces any file of its name once it is committed
};

// A stream over one open file. A file opened for reading is locked for as long as the stream
// lives, so that it can be neither opened nor created again, by this program or by another copy
// of it. A created file is written aside and takes its name only at Commit: until then the name
// keeps what it held (the old file stays locked), and a stream destroyed before its Commit
// leaves nothing behind. Once Commit returns, the file and its name are on stable storage: a
// power cut after it cannot cost the file. Symbolic links, folders, pipes and devices are never
// written to.
class TFileStream final : public TStream {
public:
    // Raises EFOpenError (fmOpenRead) or EFCreateError (fmCreate).
    TFileStream(std::string fileName, TFileMode mode, const TCreateOptions& options = {},
                const TMarkSource& mark = {});
    ~TFileStream() override;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override;
    std::error_code LastError() const override { return lastError_; }

    // fmCreate: checks that every byte written reached the file and puts it on stable storage
    // (EWriteError), then gives the file its name, replacing the old one in one step
    // (EFCreateError), and puts the name on stable storage (EFolderSyncError: the new file has
    // its name by then, and the old one is gone). Once only: a stream opened for reading, or
    // one committed already, raises std::logic_error.
    void Commit();

    // Commits many fmCreate streams at once, in the order given, sharing the costly syncs.
    // Returns, for each stream in that order, why it was not committed, or null when it was.
    static std::vector<std::exception_ptr> CommitTogether(std::span<TFileStream* const> streams);

    TFileVersion Version();
    // fmOpenRead: the file as it was when it was opened.
    TFileVersion OpenedVersion() const { return openedVersion_; }
    unsigned Permissions() const { return permissions_; }

    // The name as it was given, not expanded.
    const std::string& FileName() const { return fileName_; }

private:
    friend class TCommitGroup;

    void advance(const io::Transfer& transfer);
    // A group's fmCreate stream whose new content a kill would leave behind is given its name
    // as soon as it is finished, not with its group: finished, synced and named now, its name
    // synced with the group. A failure is kept for the group's commit to report, and the new
    // content let go at once.
    void PublishAhead();
    static std::vector<std::exception_ptr> CommitSteps(std::span<TFileStream* const> streams,
                                                       bool syncNames);

    std::string fileName_;
    std::intptr_t handle_ = -1;              // the system's handle of the open file
    std::unique_ptr<io::OutputFile> output_; // fmCreate only; owns handle_
    std::error_code lastError_;
    unsigned permissions_ = 0666;
    TFileVersion openedVersion_;
    // Where the descriptor stands, so that a seek to where it already is costs no system call;
    // -1 when not known.
    std::int64_t position_ = 0;
    bool published_ = false;          // by PublishAhead, its name not yet synced
    std::exception_ptr aheadFailure_; // why PublishAhead let the new content go
};

// Created files that are committed together, as a batch of conversions does: putting many
// files on stable storage at once costs little more than one file alone.
class TCommitGroup {
public:
    // A finished fmCreate stream, to be committed with the others. Where the system gives its
    // new content a hidden name while it is written (no unnamed files), it takes its own name
    // here, once its data is synced, so that a kill at any instant leaves at most the one file
    // being written behind; its name is synced with the group.
    void Add(std::unique_ptr<TFileStream> output);
    std::size_t Count() const { return outputs_.size(); }

    // Commits every stream added, in the order added, and empties the group. Returns what
    // TFileStream::CommitTogether returns.
    std::vector<std::exception_ptr> Commit();

    // Lets every stream added go uncommitted: each leaves nothing behind and the old files stay
    // as they were, as when the group is destroyed. Those that took their names already (see
    // Add) cannot be let go: their names are synced, as Commit does. Returns, for each stream in
    // the order added, nothing when it was let go, else what Commit returns for it.
    std::vector<std::optional<std::exception_ptr>> Abandon();

private:
    std::vector<std::unique_ptr<TFileStream>> outputs_;
};

} // namespace platform
