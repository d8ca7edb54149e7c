/*
 * Implements file streams that read an existing file or write an output that takes its name only
 * once complete, and groups of such outputs. A stream made with fmCreate writes through an
 * OutputFile, the others use a bare handle, and output_ decides which way a call goes. Single
 * commits, group commits and early publishing all run through CommitSteps, which records a failure
 * per stream instead of throwing. The cached position_ follows each transfer and turns -1 when an
 * error leaves it unknown.
 */
#include "platform/streams/Streams.h"

#include "FileIO.h"
#include "OutputFile.h"

#include <algorithm>
#include <stdexcept>

namespace platform {
namespace {

std::string quoted(const std::string& path) {
    std::string shown = "\"";
    shown.append(path).append("\"");
    return shown;
}

} // namespace

// The base is initialised before the members, so Format reads reason before it is moved into
// reason_.
EFileStreamError::EFileStreamError(const char* verb, const std::string& fileName,
                                   std::string reason, std::error_code cause)
    : EStreamError(Format(verb, quoted(io::fullPathName(fileName)), reason)), verb_(verb),
      fullPath_(io::fullPathName(fileName)), reason_(std::move(reason)), cause_(cause) {}

// Appended piece by piece: GCC 12 warns wrongly of overlapping copies in chains of + here.
std::string EFileStreamError::Format(const std::string& verb, const std::string& shownPath,
                                     const std::string& reason) {
    std::string message = "Cannot ";
    message.append(verb).append(" file ").append(shownPath).append(". ").append(reason);
    return message;
}

// Made only after publish succeeded, so it does not mean that the old content was kept.
EFolderSyncError::EFolderSyncError(const std::string& fileName, const std::string& reason)
    : EFileStreamError("sync the folder of", fileName,
                       "The new output is in place and any old one is gone, but a power cut "
                       "could still bring back what the name held before (" +
                           reason + ")") {}

std::int64_t TStream::Size() {
    std::int64_t position = Position();
    // The size is learned by moving to the end, so the position is read first and restored
    // afterwards.
    std::int64_t size = Seek(0, TSeekOrigin::soEnd);
    SetPosition(position);
    return size;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    // Any short count throws, one cut by the end of the file included; a count of zero never
    // reaches Read.
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError(LastError());
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError(LastError());
}

TFileStream::TFileStream(std::string fileName, TFileMode mode, const TCreateOptions& options,
                         const TMarkSource& mark)
    : fileName_(std::move(fileName)) {
    if (mode == TFileMode::fmCreate) {
        output_ = std::make_unique<io::OutputFile>();
        // A throwing constructor skips ~TFileStream, but the output_ member is still destroyed and
        // ends its OutputFile.
        if (auto error = output_->create(fileName_, options, mark))
            throw EFCreateError(fileName_, io::describeError(error));
        // Kept for seeks, size and version; writes go through output_ itself.
        handle_ = output_->handle();
    } else {
        io::OpenedFileStatus opened;
        if (auto error = io::openFileForRead(fileName_, handle_, opened))
            throw EFOpenError(fileName_, io::describeError(error));
        permissions_ = opened.permissions;
        openedVersion_ = opened.version;
    }
}

TFileStream::~TFileStream() {
    // An OutputFile ends its own handle. After a commit output_ is empty and handle_ is noFile, so
    // closeFile has to accept -1.
    if (!output_)
        io::closeFile(handle_);
}

// Committing a file opened for reading, or one already committed, is a mistake of the caller's:
// said at once rather than passed over.
void TFileStream::Commit() {
    if (!output_)
        throw std::logic_error("Commit of a stream with no created file to commit");
    TFileStream* self = this;
    if (auto failure = CommitTogether({&self, 1}).front())
        std::rethrow_exception(failure);
}

std::vector<std::exception_ptr> TFileStream::CommitTogether(std::span<TFileStream* const> streams) {
    auto failures = CommitSteps(streams, true);
    // Done with, committed or not: the new files and the old ones are free for others to open,
    // and what was not committed is gone.
    for (TFileStream* stream : streams) {
        // Streams opened for reading have no output_ and keep their handle.
        if (stream->output_) {
            stream->output_.reset();
            stream->handle_ = io::noFile;
        }
    }
    return failures;
}

// Publishes at once an output that a kill would otherwise leave behind under a hidden name; only
// the sync of its name is left for CommitTogether.
void TFileStream::PublishAhead() {
    if (!output_ || published_ || !output_->leftBehindIfKilled())
        return;
    TFileStream* self = this;
    if (auto failure = CommitSteps({&self, 1}, false).front()) {
        // Kept rather than thrown: the output is given up here, and a later CommitSteps reports
        // the failure for this stream.
        aheadFailure_ = failure;
        output_.reset();
        handle_ = io::noFile;
        return;
    }
    published_ = true;
}

// Each step runs for every stream still in the running before the next step begins, so that
// no name is given before all the data is on stable storage, and each costly sync is shared.
// Streams that PublishAhead named already join for the names' sync; those it failed report
// that failure.
std::vector<std::exception_ptr> TFileStream::CommitSteps(std::span<TFileStream* const> streams,
                                                         bool syncNames) {
    // Entry i belongs to streams[i], and null means no failure, which is also what a stream opened
    // for reading gets. running and named hold indexes into streams.
    std::vector<std::exception_ptr> failures(streams.size());
    std::vector<size_t> running;
    std::vector<size_t> named;
    std::vector<io::OutputFile*> files;
    std::vector<std::error_code> errors;
    // Runs one step for the streams still running; those it fails drop out with the failure
    // that makeFailure makes of their error.
    auto step = [&](auto&& run, auto&& makeFailure) {
        // Rebuilt for each step because running shrinks: files[k] and errors[k] belong to
        // running[k]. Errors start as success, so a step need only set those that fail.
        files.clear();
        for (size_t i : running)
            files.push_back(streams[i]->output_.get());
        errors.assign(files.size(), {});
        run();
        // With running {0, 1, 2} and an error at k = 1, failures[1] is set and running becomes {0,
        // 2}.
        std::vector<size_t> still;
        for (size_t k = 0; k < running.size(); ++k) {
            if (errors[k])
                failures[running[k]] = makeFailure(*streams[running[k]], errors[k]);
            else
                still.push_back(running[k]);
        }
        running.swap(still);
    };
    auto writeFailure = [](TFileStream&, std::error_code error) {
        return std::make_exception_ptr(EWriteError(error));
    };
    auto createFailure = [](TFileStream& stream, std::error_code error) {
        return std::make_exception_ptr(
            EFCreateError(stream.fileName_, io::describeError(error), error));
    };
    for (size_t i = 0; i < streams.size(); ++i) {
        // Tested first because such a stream has no output_ any more and would otherwise pass as
        // having nothing to commit.
        if (streams[i]->aheadFailure_)
            failures[i] = streams[i]->aheadFailure_;
        else if (streams[i]->output_)
            (streams[i]->published_ ? named : running).push_back(i);
    }
    // A step that each file takes on its own.
    auto eachFile = [&](std::error_code (io::OutputFile::*call)()) {
        // call is copied because the returned lambda outlives the parameter; files and errors
        // outlive both.
        return [&, call] {
            for (size_t k = 0; k < files.size(); ++k)
                errors[k] = (files[k]->*call)();
        };
    };
    step(eachFile(&io::OutputFile::finishWriting), writeFailure);
    step([&] { io::OutputFile::syncData(files, errors); }, writeFailure);
    auto folderSyncFailure = [](TFileStream& stream, std::error_code error) {
        return std::make_exception_ptr(
            EFolderSyncError(stream.fileName_, io::describeError(error)));
    };
    // Streams whose write or sync failed have dropped out by now, so their outputs never take the
    // name.
    step(eachFile(&io::OutputFile::publish), createFailure);
    // PublishAhead passes false, which puts the names' sync off until it can be shared.
    if (syncNames) {
        running.insert(running.end(), named.begin(), named.end());
        // Back to the caller's order: {0, 3} with {1} appended becomes {0, 1, 3}.
        std::sort(running.begin(), running.end());
        step([&] { io::OutputFile::syncNames(files, errors); }, folderSyncFailure);
    }
    return failures;
}

void TCommitGroup::Add(std::unique_ptr<TFileStream> output) {
    // A failure does not surface here but in the result of Commit.
    output->PublishAhead();
    outputs_.push_back(std::move(output));
}

// Outputs already published cannot be taken back, so their names are synced and their outcome
// reported; the others are dropped. An empty optional marks a dropped output, one that failed
// ahead included, and a null pointer a published one without failure.
std::vector<std::optional<std::exception_ptr>> TCommitGroup::Abandon() {
    std::vector<TFileStream*> named;
    for (const auto& output : outputs_)
        if (output->published_)
            named.push_back(output.get());
    const auto failures = TFileStream::CommitTogether(named);
    std::vector<std::optional<std::exception_ptr>> outcomes(outputs_.size());
    // failures has entries for published outputs only: with outputs 0 and 2 of three published,
    // failures[1] goes to outcomes[2].
    for (size_t i = 0, k = 0; i < outputs_.size(); ++i)
        if (outputs_[i]->published_)
            outcomes[i] = failures[k++];
    outputs_.clear();
    return outcomes;
}

// Entry i of the result belongs to the i-th output added; the streams are destroyed whether they
// failed or not.
std::vector<std::exception_ptr> TCommitGroup::Commit() {
    std::vector<TFileStream*> streams;
    for (const auto& output : outputs_)
        streams.push_back(output.get());
    auto failures = TFileStream::CommitTogether(streams);
    outputs_.clear();
    return failures;
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
    io::Transfer transfer = io::readFull(handle_, buffer, count);
    lastError_ = transfer.error;
    advance(transfer);
    return transfer.moved;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
    io::Transfer transfer =
        output_ ? output_->write(buffer, count) : io::writeFull(handle_, buffer, count);
    lastError_ = transfer.error;
    advance(transfer);
    return transfer.moved;
}

// A transfer that failed part way may have moved more than it could report.
void TFileStream::advance(const io::Transfer& transfer) {
    // Once -1, it stays so through later good transfers until a Seek finds the position again.
    position_ = position_ >= 0 && !transfer.error ? position_ + transfer.moved : -1;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    // Such a seek moves nothing and needs no system call. An unknown position must still be asked
    // for, and an offset of -1 would equal it, hence the test of position_ below.
    const bool stays = (origin == TSeekOrigin::soCurrent && offset == 0) ||
                       (origin == TSeekOrigin::soBeginning && offset == position_);
    if (position_ >= 0 && stays)
        return position_;
    position_ = io::seekFile(handle_, offset, origin);
    return position_;
}

std::int64_t TFileStream::Size() {
    // Leaves the position alone; only a file without a regular size falls back to seeking to the
    // end and back.
    if (const auto size = io::regularFileSize(handle_))
        return *size;
    return TStream::Size();
}

TFileVersion TFileStream::Version() {
    TFileVersion version;
    if (auto error = io::readFileVersion(handle_, version))
        throw EReadError(error);
    return version;
}

} // namespace platform
