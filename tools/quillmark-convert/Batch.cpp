#include "Batch.h"

#include "Progress.h"
#include "Quoting.h"
#include "conversion/SourceOperations.h"
#include "platform/errors/ErrorMessage.h"
#include "platform/process/Console.h"
#include "platform/process/Interruption.h"
#include "platform/process/Limits.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace convert {

namespace {

// A path inside a message stays in its double quotes while it prints as itself; otherwise it
// is shown in escaped quotes instead.
std::string describe(const platform::EFileStreamError& error) {
    const std::string& path = error.FullPath();
    const std::string shown = isPrintable(path) && path.find('"') == std::string::npos
                                  ? "\"" + path + "\""
                                  : quoteFileNameAlways(path);
    return error.MessageShowing(shown);
}

// Converted files are committed in groups: their data goes to stable storage in one sync
// rather than one per file, or, where each file must be synced alone, with the writes of all
// of them under way at once. Measured here on 5,000 documents of 2 KB: groups of 128 files took
// 0.33-0.40 s, 512 files 0.30-0.34 s, 1024 files 0.29-0.32 s, against 0.20-0.24 s with no sync
// at all and 3-4 s with a sync per file. Each file of a group holds three descriptors (the new
// output, the old one and their folder), so the group is smaller where fewer may be open. A
// group is also committed once it holds 32 MiB or is a second old, so that a batch settles its
// files steadily.
constexpr std::size_t maxGroupFiles = 1024;
constexpr std::size_t descriptorsPerFile = 3;
constexpr std::size_t descriptorsBesideTheGroup = 64;
constexpr std::int64_t maxGroupBytes = std::int64_t{32} << 20;
constexpr auto maxGroupAge = std::chrono::seconds(1);

std::size_t groupFilesAllowed() {
    const std::size_t open = platform::process::allowOpenFiles(descriptorsPerFile * maxGroupFiles +
                                                               descriptorsBesideTheGroup);
    return std::max<std::size_t>(1, (open - std::min(open, descriptorsBesideTheGroup)) /
                                        descriptorsPerFile);
}

} // namespace

Batch::Batch(const BatchOptions& options, std::function<void(const std::string&)> report)
    : options_(options), report_(std::move(report)), groupFiles_(groupFilesAllowed()) {}

// Tells the user why a file was not converted.
void Batch::reportFailure(const std::string& label, const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const platform::EFileStreamError& error) { // these name the file themselves
        report_(describe(error));
    } catch (const std::exception& error) {
        report_(label + ": " + platform::ErrorMessage(error, platform::TCauseShown::Yes));
    }
}

void Batch::fail(const std::string& label, const std::exception_ptr& failure) {
    reportFailure(label, failure);
    failed_ = true;
}

// Where path leads, however it was written (relative or absolute, through a link to its
// folder): its folder as the file that folder is now, and its own name in it. A folder written
// as in the path before, within one file's look, is not looked at again.
std::string Batch::placeOf(const std::string& path, Place* before) const {
    const std::string name = platform::io::fileNameOf(path);
    const std::string written = path.substr(0, path.size() - name.size());
    std::optional<platform::io::FileIdentity> folder;
    if (before && before->known && before->written == written) {
        folder = before->folder;
    } else {
        folder = platform::io::identifyFile(written.empty() ? "." : written);
        if (before)
            *before = {true, written, folder};
    }
    if (!folder)
        return platform::io::fullPathName(path);
    return std::to_string(folder->device) + ":" + std::to_string(folder->index) + "/" + name;
}

void Batch::convertFile(const std::string& file) {
    // As the conversion will name it: after the file's long name where a short one was given.
    const std::string output = conversion::OutputPathFor(file, options_.outputFolder);
    const std::string label = quoteFileName(file);
    // A file that reads or writes an output still waiting for its name, or whose output is, by
    // another name (a hard link, a spelling that a case-insensitive folder takes as the same),
    // one that the group is already replacing, sees it as the rest of the batch will: as in a
    // run after this one.
    Place looked;
    const std::string outputPlace = placeOf(output, &looked);
    auto existing = platform::io::identifyFile(output);
    const bool pending =
        !pendingOutputs_.empty() && (pendingOutputs_.contains(outputPlace) ||
                                     pendingOutputs_.contains(placeOf(file, &looked)) ||
                                     (existing && heldOutputs_.contains(*existing)));
    if (pending) {
        commit();
        existing = platform::io::identifyFile(output);
    }
    if (options_.noClobber && existing) {
        if (!options_.quiet)
            report_("not overwriting " + quoteFileNameAlways(output));
    } else {
        try {
            if (!convertNamed(file, label, output, outputPlace, existing))
                failed_ = true;
        } catch (...) {
            // Stopped: the files before it, still uncommitted, are let go with it.
            if (platform::interruption())
                abandon();
            fail(label, std::current_exception());
        }
    }
    // A skipped file counts toward the group's age too, so that no number of them holds back
    // the files converted before.
    commitIfGroupIsFull();
}

void Batch::commitIfGroupIsFull() {
    const bool groupFull =
        pending_.size() >= groupFiles_ || pendingBytes_ >= maxGroupBytes ||
        (!pending_.empty() && std::chrono::steady_clock::now() - groupBegun_ >= maxGroupAge);
    if (groupFull && !platform::interruption())
        commit();
}

bool Batch::convertNamed(const std::string& file, const std::string& label,
                         const std::string& output, const std::string& outputPlace,
                         const std::optional<platform::io::FileIdentity>& replaced) {
    // A fresh pair of streams per file: whatever happens to one file, its source is let go
    // before the next is begun.
    conversion::TSourceOperations operations;
    operations.Open(file);
    // Without -d every document has an output of its own name, so only -d needs the check.
    const bool sharedFolder = !options_.outputFolder.empty();
    const auto source = sharedFolder ? platform::io::identifyFile(file) : std::nullopt;
    if (sharedFolder) {
        const auto existing = platform::io::identifyFile(output);
        const auto made = existing ? madeOutputs_.find(*existing) : madeOutputs_.end();
        if (made != madeOutputs_.end() && made->second != source) {
            report_(label + ": will not overwrite just-created " + quoteFileNameAlways(output));
            return false;
        }
    }
    const std::int64_t size = operations.HeldSourceSize();
    // A large document is copied with no other file waiting on it.
    if (!pending_.empty() && pendingBytes_ + size > maxGroupBytes)
        commit();
    std::optional<Progress> progress;
    if (!options_.quiet && platform::console::isTerminal(platform::console::Channel::Error)) {
        try {
            progress.emplace(label, size);
        } catch (const std::system_error&) {
            // No thread to draw it with: the conversion goes on without a progress line.
        }
    }
    std::optional<std::string> refusal;
    conversion::TConvertOptions convertOptions;
    convertOptions.OutputFolder = options_.outputFolder;
    convertOptions.ReplaceExisting = !options_.noClobber;
    convertOptions.AfterPass = [&](std::int64_t copied) {
        if (progress)
            progress->Update(copied);
        platform::stopIfInterrupted();
    };
    convertOptions.CommitLater = [this](std::unique_ptr<platform::TFileStream> finished) {
        group_.Add(std::move(finished));
    };
    const std::size_t before = group_.Count();
    operations.Convert([&](const std::string& text) { refusal = text; }, convertOptions);
    progress.reset();
    if (refusal) {
        report_(label + ": " + *refusal);
        return false;
    }
    if (group_.Count() > before) {
        if (pending_.empty())
            groupBegun_ = std::chrono::steady_clock::now();
        pending_.push_back({file, label, output, outputPlace, source});
        pendingOutputs_.insert(pending_.back().place);
        if (replaced)
            heldOutputs_.insert(*replaced);
        pendingBytes_ += size;
    }
    return true;
}

namespace {

// Whether the output took its name before its commit failed: only its folder's sync failed.
bool tookItsName(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const platform::EFolderSyncError&) {
        return true;
    } catch (...) {
        return false;
    }
}

bool isNameTaken(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const platform::EFCreateError& error) {
        return error.Cause() == std::errc::file_exists;
    } catch (...) {
        return false;
    }
}

} // namespace

// Whether the new output at index found its name taken by an output that the same group gave a
// name in the same folder before it: the same name to a folder that takes two spellings as one
// (ext4's case-folding folders, vfat). Not a file that another program put there meanwhile.
bool Batch::collidedInGroup(size_t index, const std::exception_ptr& failure) const {
    if (!isNameTaken(failure))
        return false;
    const std::string& place = pending_[index].place;
    const std::string folder = place.substr(0, place.rfind('/') + 1);
    return std::any_of(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(index),
                       [&](const Pending& earlier) { return earlier.place.starts_with(folder); });
}

void Batch::commit() {
    const auto failures = group_.Commit();
    // Files whose name an earlier file of the group took are done again after it, as in a run
    // of their own after this one; not once a stop has arrived, when no file is begun.
    std::vector<std::string> again;
    const bool mayRetry = !retrying_ && !platform::interruption();
    for (size_t i = 0; i < pending_.size(); ++i) {
        const Pending& pending = pending_[i];
        if (failures[i] && mayRetry && collidedInGroup(i, failures[i])) {
            again.push_back(pending.file);
            continue;
        }
        if (failures[i])
            fail(pending.label, failures[i]);
        if (failures[i] && !tookItsName(failures[i]))
            continue;
        if (const auto made =
                pending.source ? platform::io::identifyFile(pending.output) : std::nullopt)
            madeOutputs_[*made] = *pending.source;
    }
    forgetPending();
    const bool wasRetrying = std::exchange(retrying_, true);
    for (const std::string& file : again) {
        convertFile(file);
        commit();
    }
    retrying_ = wasRetrying;
}

void Batch::abandon() {
    // Those that took their names already are done, or failed, as in a commit.
    const auto outcomes = group_.Abandon();
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (!outcomes[i])
            fail(pending_[i].label, std::make_exception_ptr(platform::EInterrupted()));
        else if (*outcomes[i])
            fail(pending_[i].label, *outcomes[i]);
    }
    forgetPending();
}

void Batch::forgetPending() {
    pending_.clear();
    pendingOutputs_.clear();
    heldOutputs_.clear();
    pendingBytes_ = 0;
}

} // namespace convert
