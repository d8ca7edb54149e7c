#include "Batch.h"

#include "Progress.h"
#include "Quoting.h"
#include "conversion/SourceOperations.h"
#include "platform/process/Console.h"
#include "platform/process/Interruption.h"
#include "platform/process/Limits.h"

#include <algorithm>
#include <new>
#include <system_error>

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

std::string withCause(const std::string& message, std::error_code cause) {
    return cause ? message + " (" + cause.message() + ")" : message;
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
    } catch (const platform::ETransferError& error) {
        report_(label + ": " + withCause(error.Message(), error.Cause()));
    } catch (const platform::Exception& error) {
        report_(label + ": " + error.Message());
    } catch (const std::bad_alloc&) {
        report_(label + ": Out of memory");
    } catch (const std::exception& error) {
        report_(label + ": " + error.what());
    }
}

void Batch::fail(const std::string& label, const std::exception_ptr& failure) {
    reportFailure(label, failure);
    failed_ = true;
}

// Where path leads, however it was written (relative or absolute, through a link to its
// folder): its folder as the file that folder is, and its own name in it. Each folder is looked
// at once, as a batch names many files in few folders.
std::string Batch::placeOf(const std::string& path) {
    const std::string name = platform::io::fileNameOf(path);
    const std::string written = path.substr(0, path.size() - name.size());
    const std::string folder = written.empty() ? "." : written;
    auto known = folderIdentities_.find(folder);
    if (known == folderIdentities_.end())
        known = folderIdentities_.emplace(folder, platform::io::identifyFile(folder)).first;
    if (!known->second)
        return platform::io::fullPathName(path);
    return std::to_string(known->second->device) + ":" + std::to_string(known->second->index) +
           "/" + name;
}

bool Batch::isPending(const std::string& path) {
    return !pendingOutputs_.empty() && pendingOutputs_.contains(placeOf(path));
}

void Batch::convertFile(const std::string& file) {
    // As the conversion will name it: after the file's long name where a short one was given.
    const std::string output = Unit1::OutputPathFor(file, options_.outputFolder);
    const std::string label = quoteFileName(file);
    // A file that reads or writes an output still waiting for its name sees it as the rest of
    // the batch will.
    if (isPending(file) || isPending(output))
        commit();
    if (options_.noClobber && platform::io::identifyFile(output)) {
        if (!options_.quiet)
            report_("not overwriting " + quoteFileNameAlways(output));
        return;
    }
    try {
        if (!convertNamed(file, label, output))
            failed_ = true;
    } catch (...) {
        // Stopped: the files before it, still uncommitted, are let go with it.
        if (platform::interruption())
            abandon();
        fail(label, std::current_exception());
    }
    const bool groupFull =
        pending_.size() >= groupFiles_ || pendingBytes_ >= maxGroupBytes ||
        (!pending_.empty() && std::chrono::steady_clock::now() - groupBegun_ >= maxGroupAge);
    if (groupFull && !platform::interruption())
        commit();
}

bool Batch::convertNamed(const std::string& file, const std::string& label,
                         const std::string& output) {
    // A fresh pair of streams per file: whatever happens to one file, its source is let go
    // before the next is begun.
    Unit1::TSourceOperations operations;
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
    Unit1::TConvertOptions convertOptions;
    convertOptions.OutputFolder = options_.outputFolder;
    convertOptions.ReplaceExisting = !options_.noClobber;
    convertOptions.AfterPass = [&](std::int64_t copied) {
        if (progress)
            progress->Update(copied);
        platform::stopIfInterrupted();
    };
    convertOptions.CommitGroup = &group_;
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
        pending_.push_back({label, output, source});
        pendingOutputs_.insert(placeOf(output));
        pendingBytes_ += size;
    }
    return true;
}

void Batch::commit() {
    const auto failures = group_.Commit();
    for (size_t i = 0; i < pending_.size(); ++i) {
        const Pending& pending = pending_[i];
        if (failures[i])
            fail(pending.label, failures[i]);
        else if (const auto made =
                     pending.source ? platform::io::identifyFile(pending.output) : std::nullopt)
            madeOutputs_[*made] = *pending.source;
    }
    forgetPending();
}

void Batch::abandon() {
    group_.Abandon();
    for (const Pending& pending : pending_)
        fail(pending.label, std::make_exception_ptr(platform::EInterrupted()));
    forgetPending();
}

void Batch::forgetPending() {
    pending_.clear();
    pendingOutputs_.clear();
    pendingBytes_ = 0;
}
