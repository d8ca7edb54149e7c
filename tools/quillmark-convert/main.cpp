// quillmark-convert: the batch form of the window's Open and Convert, for many files at once.

#include "Batch.h"
#include "Quoting.h"
#include "platform/process/Console.h"
#include "platform/process/Interruption.h"
#include "platform/process/Limits.h"
#include "platform/process/ProgramMain.h"
#include "platform/streams/Files.h"

#include <getopt.h>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

using convert::Batch;
using convert::BatchOptions;
using convert::quoteFileNameAlways;
using platform::console::Channel;

// Turns a command line into one batch of conversions and a single exit status. Control runs from
// programMain into run, which parses the options, holds the output folder, hands the files one by
// one to a Batch and then commits or abandons it. Its status passes last through
// closeStandardOutput, which can still turn success into failure. Help and version text go to
// standard output, while complaints go to the error channel through report, which the Batch is
// given as well.
constexpr char programName[] = "quillmark-convert";

// The value 1 also covers an output folder that cannot be held and a failed write to standard
// output; 0 also covers help and version.
enum ExitStatus { allConverted = 0, someNotConverted = 1, usageError = 2 };

struct Options {
    BatchOptions batch;
    std::vector<std::string> files;
};

// The exit statuses promised at the end have to stay in step with ExitStatus and with the 128 +
// signal that run returns.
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
            "interrupted before the new output takes its name. Should the folder's sync\n"
            "fail after that, the new output is in place and the old one gone, but a power\n"
            "cut could bring the old one back: the file is reported so, and the run fails.\n"
            "Files are synced to the disk in groups of up to 1024 files, so each counts as\n"
            "converted only once the run exits 0.\n"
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
            "not or its folder could not be synced, 2 on a usage error, 128+N when stopped\n"
            "by " +
            platform::interruptionsHelp() + ".\n");
}

// The text is written as it is, so a caller has to quote any file name in it first.
void report(const std::string& text) {
    platform::console::write(Channel::Error, std::string(programName) + ": " + text + "\n");
}

// A null problem means the reason is already on the terminal, so only the hint is added.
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
    // The pointers lead into name and the argument strings themselves, so neither may be resized
    // or destroyed while parsing goes on.
    std::vector<char*> argv{name.data()};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    // The closing null is in the vector but not in argc: with "-q a.pwd" the vector holds four
    // entries and argc is 3.
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size() - 1);
    // Numbering from 256 keeps the options without a short form clear of every character code,
    // such as 'd' or 'n'.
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
            // An empty folder is what holdOutputFolder takes to mean that none was chosen, so
            // "--output-dir=" is refused here instead of passing for the default.
            if (*optarg == '\0')
                return usageFailure("the output folder must not be empty");
            options.batch.outputFolder = optarg;
            break;
        case 'n':
            options.batch.noClobber = true;
            break;
        case 'q':
            options.batch.quiet = true;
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
    // optind now indexes the first operand: for "-q a.pwd b.pwd" it is 2 and argc is 4, which
    // leaves the two names.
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

// Standard output is checked at the end, so that a full disk or a closed pipe there is a
// failure rather than lost text.
int closeStandardOutput(int status) {
    if (const std::error_code error = platform::console::closeOutput()) {
        report("write error: " + platform::io::describeError(error));
        // Only success is downgraded; a status such as 2 or 130 tells more and is kept.
        return status == allConverted ? someNotConverted : status;
    }
    return status;
}

int run(std::vector<std::string> arguments) {
    Options options;
    // The test is whether a status is present, not its value: help returns 0, which still ends the
    // run here.
    if (auto status = parseOptions(std::move(arguments), options))
        return *status;
    platform::io::OutputFolder outputFolder;
    if (!holdOutputFolder(options.batch.outputFolder, outputFolder))
        return someNotConverted;
    Batch batch(options.batch, report);
    for (const std::string& file : options.files) {
        // Asked before each file, so that once a signal is noted no further file is begun.
        if (platform::interruption())
            break;
        batch.convertFile(file);
    }
    // Asked again because a signal may arrive during the last file, after the loop's final check.
    if (platform::interruption())
        batch.abandon();
    else
        batch.commit();
    // A signal that arrives during the commit still decides the status, although the commit has
    // run: SIGINT, number 2, gives 130.
    if (int signal = platform::interruption())
        return 128 + signal;
    // Read only after the commit, since a file counts as converted only once its group is synced.
    return batch.allConverted() ? allConverted : someNotConverted;
}

} // namespace

int programMain(std::vector<std::string> arguments) {
    // Where a write past the file size limit raises a signal, its default action would end the
    // process; ignored, the write fails with an error that can be reported.
    platform::process::ignoreFileSizeLimitSignal();
    platform::catchInterruptions();
    return closeStandardOutput(run(std::move(arguments)));
}
