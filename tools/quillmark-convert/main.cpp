// quillmark-convert: the batch form of the window's Open and Convert, for many files at once.

#include "Progress.h"
#include "SourceOperations.h"

#include <cstdio>
#include <getopt.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char programName[] = "quillmark-convert";

enum ExitStatus { allConverted = 0, someNotConverted = 1, usageError = 2 };

struct Options {
    bool noClobber = false;
    bool quiet = false;
    std::vector<std::string> files;
};

void printHelp() {
    std::printf(
        "Usage: %s [OPTION]... FILE...\n"
        "Convert Pocket PC Word documents to Rich Text Format.\n"
        "\n"
        "Each FILE that begins with \"{\\pwd\" is written to FILE.rtf beside it, with those\n"
        "five bytes replaced by \"{\\rtf\" and every other byte unchanged. An existing\n"
        "FILE.rtf is replaced.\n"
        "\n"
        "  -n, --no-clobber  skip a FILE whose FILE.rtf already exists\n"
        "  -q, --quiet       show no progress and no note of skipped files\n"
        "      --help        display this help and exit\n"
        "      --version     output version information and exit\n"
        "\n"
        "Exit status: 0 if every FILE was converted (or skipped with -n), 1 if any was\n"
        "not, 2 on a usage error.\n",
        programName);
}

void report(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", programName, text.c_str());
}

int usageFailure(const char* problem) {
    if (problem)
        report(problem);
    std::fprintf(stderr, "Try '%s --help' for more information.\n", programName);
    return usageError;
}

// Returns the exit status to end with at once, or nothing to go on and convert.
std::optional<int> parseOptions(int argc, char** argv, Options& options) {
    enum { helpOption = 256, versionOption };
    static const option longOptions[] = {{"no-clobber", no_argument, nullptr, 'n'},
                                         {"quiet", no_argument, nullptr, 'q'},
                                         {"help", no_argument, nullptr, helpOption},
                                         {"version", no_argument, nullptr, versionOption},
                                         {nullptr, 0, nullptr, 0}};
    int choice;
    while ((choice = getopt_long(argc, argv, "nq", longOptions, nullptr)) != -1) {
        switch (choice) {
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
            std::printf("%s %s\n", programName, QUILLMARK_VERSION);
            return allConverted;
        default: // getopt_long has already said what was wrong
            return usageFailure(nullptr);
        }
    }
    options.files.assign(argv + optind, argv + argc);
    if (options.files.empty())
        return usageFailure("missing file operand");
    return std::nullopt;
}

bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// Returns whether file was converted or deliberately skipped.
bool convertFile(const std::string& file, const Options& options) {
    const std::string output = file + ".rtf";
    if (options.noClobber && exists(output)) {
        if (!options.quiet)
            report("not overwriting '" + output + "'");
        return true;
    }
    std::optional<std::string> refusal;
    try {
        Unit1::Open(file);
        std::optional<Progress> progress;
        if (!options.quiet && ::isatty(STDERR_FILENO))
            progress.emplace(file, output, Unit1::SourceStream->Size());
        Unit1::Convert(file, [&](const std::string& text) { refusal = text; });
    } catch (const platform::EFOpenError& error) { // these name the file themselves
        report(error.Message());
        return false;
    } catch (const platform::EFCreateError& error) {
        report(error.Message());
        return false;
    } catch (const platform::Exception& error) {
        report(file + ": " + error.Message());
        return false;
    }
    if (refusal)
        report(file + ": " + *refusal);
    return !refusal;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (auto status = parseOptions(argc, argv, options))
        return *status;
    int status = allConverted;
    for (const std::string& file : options.files)
        if (!convertFile(file, options))
            status = someNotConverted;
    return status;
}
