// quillmark-convert: the batch form of the window's Open and Convert, for many files at once.

#include "Progress.h"
#include "Quoting.h"
#include "SourceOperations.h"
#include "platform/process/Console.h"
#include "platform/process/Interruption.h"
#include "platform/process/Limits.h"
#include "platform/process/ProgramMain.h"
#include "platform/streams/Files.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <getopt.h>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace {

using platform::console::Channel;
using platform::io::FileIdentity;

constexpr char programName[] = "quillmark-convert";

enum ExitStatus { allConverted = 0, someNotConverted = 1, usageError = 2 };

struct Options {
    bool noClobber = false;
    bool quiet = false;
    std::string outputFolder;
    std::vector<std::string> files;
};

void printHelp() {
    platform::console::write(
        Channel::Output,
        std::string("Usage: ") + programName +
            " [OPTION]... FILE...\n"
            "Convert Pocket PC Word documents to Rich Text Format.\n"
            "\n"
            "Each FILE that begins with \"{\\pwd\" is written to FILE.rtf beside it, with those\n"
            "five bytes replaced by \"{\\rtf\" and every other byte unchanged. The output is\n"
            "written aside and takes its name only once it is whole: an existing FILE.rtf is\n"
            "replaced in one step, and stays as it was if the conversion fails or is\n"
            "interrupted. Files are synced to the disk in groups of up to 1024 files, so\n"
            "each counts as converted only once the run exits 0.\n"
            "A symbolic link, folder, pipe or device at the output's name is\n"
            "refused; a new output takes FILE's permissions, a replaced one keeps its own.\n"
            "\n"
            "  -d, --output-dir=DIR  write each output to DIR instead, as DIR/NAME.rtf\n"
            "  -n, --no-clobber      skip a FILE whose output already exists; never replace\n"
            "                          an output that appears meanwhile\n"
            "  -q, --quiet           show no progress and no note of skipped files\n"
            "      --help            display this help and exit\n"
            "      --version         output version information and exit\n"
            "\n"
            "Exit status: 0 if every FILE was converted (or skipped with -n), 1 if any was\n"
            "not, 2 on a usage error, 128+N when stopped by " +
            platform::interruptionsHelp() + ".\n");
}

void report(const std::string& text) {
    platform::console::write(Channel::Error, std::string(programName) + ": " + text + "\n");
}

int usageFailure(const char* problem) {
    if (problem)
        report(problem);
    platform::console::write(Channel::Error, std::string("Try '") + programName +
                                                 " --help' for more information.\n");
    return usageError;
}

// Returns the exit status to end with at once, or nothing to go on and convert.
std::optional<int> parseOptions(std::vector<std::string> arguments, Options& options) {
    // getopt_long takes the arguments as main receives them: the program's name first.
    std::string name = programName;
    std::vector<char*> argv{name.data()};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size() - 1);
    enum { helpOption = 256, versionOption };
    static const option longOptions[] = {{"output-dir", required_argument, nullptr, 'd'},
                                         {"no-clobber", no_argument, nullptr, 'n'},
                                         {"quiet", no_argument, nullptr, 'q'},
                                         {"help", no_argument, nullptr, helpOption},
                                         {"version", no_argument, nullptr, versionOption},
                                         {nullptr, 0, nullptr, 0}};
    int choice;
    while ((choice = getopt_long(argc, argv.data(), "d:nq", longOptions, nullptr)) != -1) {
        switch (choice) {
        case 'd':
            if (*optarg == '\0')
                return usageFailure("the output folder must not be empty");
            options.outputFolder = optarg;
            break;
        case 'n':
            options.noClobber = true;
            break;
        case 'q':
            options.quiet = true;
            break;
        case helpOption:
            printHelp();
            return allConverted;
        case versionOption:
            platform::console::write(Channel::Output,
                                     std::string(programName) + " " + QUILLMARK_VERSION + "\n");
            return allConverted;
        default: // getopt_long has already said what was wrong
            return usageFailure(nullptr);
        }
    }
    options.files.assign(argv.begin() + optind, argv.begin() + argc);
    if (options.files.empty())
        return usageFailure("missing file operand");
    return std::nullopt;
}

// A folder that is not one fails every file alike: said once, before any file is touched. The
// folder is held for the run, where the system allows, so that every output goes where the run
// began.
bool holdOutputFolder(const std::string& folder, platform::io::OutputFolder& held) {
    if (folder.empty())
        return true;
    const std::error_code error = held.hold(folder);
    if (error)
        report("output folder " + quoteFileNameAlways(folder) + ": " +
               platform::io::describeError(error));
    return !error;
}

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

std::optional<FileIdentity> identityOf(const std::string& path) {
    return platform::io::identifyFile(path);
}

// Tells the user why a file was not converted.
void reportFailure(const std::string& label, const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const platform::EFileStreamError& error) { // these name the file themselves
        report(describe(error));
    } catch (const platform::ETransferError& error) {
        report(label + ": " + withCause(error.Message(), error.Cause()));
    } catch (const platform::Exception& error) {
        report(label + ": " + error.Message());
    } catch (const std::bad_alloc&) {
        report(label + ": Out of memory");
    } catch (const std::exception& error) {
        report(label + ": " + error.what());
    }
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

class Batch {
public:
    explicit Batch(const Options& options) : options_(options), groupFiles_(groupFilesAllowed()) {}

    // Converts file, or skips it. A converted file is done only once its group is committed.
    void convertFile(const std::string& file);
    // Commits the files converted since the last commit: each is done once this returns, or
    // reported as failed.
    void commit();
    // After an interruption: the files converted but not yet committed are let go, as if
    // their conversion had been stopped, and each is reported.
    void abandon();
    bool allConverted() const { return !failed_; }

private:
    bool convertNamed(const std::string& file, const std::string& label, const std::string& output);
    std::string placeOf(const std::string& path);
    bool isPending(const std::string& path);
    void forgetPending();
    void fail(const std::string& label, const std::exception_ptr& failure);

    const Options& options_;
    const std::size_t groupFiles_;
    bool failed_ = false;
    // With -d, two documents of the same name would write the same output: the second must
    // not silently replace what the first has just made.
    std::map<FileIdentity, FileIdentity> madeOutputs_; // output -> its source

    // The files converted but not yet committed, in the group's order.
    struct Pending {
        std::string label;
        std::string output;
        std::optional<FileIdentity> source; // with -d only
    };
    platform::TCommitGroup group_;
    std::vector<Pending> pending_;
    std::set<std::string> pendingOutputs_;                                // as placeOf gives them
    std::map<std::string, std::optional<FileIdentity>> folderIdentities_; // by folder as named
    std::int64_t pendingBytes_ = 0;
    std::chrono::steady_clock::time_point groupBegun_;
};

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
        known = folderIdentities_.emplace(folder, identityOf(folder)).first;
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
    const std::string output =
        Unit1::OutputPathFor(platform::io::longFileName(file), options_.outputFolder);
    const std::string label = quoteFileName(file);
    // A file that reads or writes an output still waiting for its name sees it as the rest of
    // the batch will.
    if (isPending(file) || isPending(output))
        commit();
    if (options_.noClobber && identityOf(output)) {
        if (!options_.quiet)
            report("not overwriting " + quoteFileNameAlways(output));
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
    const auto source = sharedFolder ? identityOf(file) : std::nullopt;
    if (sharedFolder) {
        const auto existing = identityOf(output);
        const auto made = existing ? madeOutputs_.find(*existing) : madeOutputs_.end();
        if (made != madeOutputs_.end() && made->second != source) {
            report(label + ": will not overwrite just-created " + quoteFileNameAlways(output));
            return false;
        }
    }
    const std::int64_t size = operations.HeldSourceSize();
    // A large document is copied with no other file waiting on it.
    if (!pending_.empty() && pendingBytes_ + size > maxGroupBytes)
        commit();
    std::optional<Progress> progress;
    if (!options_.quiet && platform::console::isTerminal(Channel::Error)) {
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
        report(label + ": " + *refusal);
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
        else if (const auto made = pending.source ? identityOf(pending.output) : std::nullopt)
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

// Standard output is checked at the end, so that a full disk or a closed pipe there is a
// failure rather than lost text.
int closeStandardOutput(int status) {
    if (const std::error_code error = platform::console::closeOutput()) {
        report("write error: " + platform::io::describeError(error));
        return status == allConverted ? someNotConverted : status;
    }
    return status;
}

int run(std::vector<std::string> arguments) {
    Options options;
    if (auto status = parseOptions(std::move(arguments), options))
        return *status;
    platform::io::OutputFolder outputFolder;
    if (!holdOutputFolder(options.outputFolder, outputFolder))
        return someNotConverted;
    Batch batch(options);
    for (const std::string& file : options.files) {
        if (platform::interruption())
            break;
        batch.convertFile(file);
    }
    if (platform::interruption())
        batch.abandon();
    else
        batch.commit();
    if (int signal = platform::interruption())
        return 128 + signal;
    return batch.allConverted() ? allConverted : someNotConverted;
}

} // namespace

int programMain(std::vector<std::string> arguments) {
    platform::process::ignoreFileSizeLimitSignal();
    platform::catchInterruptions();
    return closeStandardOutput(run(std::move(arguments)));
}
