#pragma once

// The converter on Unix run in its own process in a test's folder: as another user, with
// limits, and on a file system given quirks (FileSystemQuirks.cpp).

#include "SystemTestFiles.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace convert_cli {

using namespace testing_support;

#ifdef __SANITIZE_ADDRESS__
// Adds to the options of a converter built with AddressSanitizer, keeping the caller's.
inline void addAddressSanitizerOption(const std::string& option) {
    const char* given = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", (given ? std::string(given) + ":" : "").append(option).c_str(), 1);
}
#endif

// The converter where an unprivileged user can run it: the build may sit in a folder that only
// its owner can enter (a checkout in /root), so the user nobody gets a copy of its own, made
// once and removed when the tests end.
inline const char* converterForAnyUser() {
    static const std::string copy = [] {
        std::string folder = std::filesystem::temp_directory_path() / "quillmark-convert-XXXXXX";
        if (!::mkdtemp(folder.data()) || ::chmod(folder.c_str(), 0755) != 0)
            return std::string(QUILLMARK_CONVERT);
        const std::string program = folder + "/quillmark-convert";
        std::filesystem::copy_file(QUILLMARK_CONVERT, program);
        static const std::string removed = folder;
        std::atexit([] { std::filesystem::remove_all(removed); });
        return program;
    }();
    return copy.c_str();
}

// How the converter is started, for the tests that need more than arguments.
struct How {
    std::string quirks;  // of the file system, as FileSystemQuirks.cpp lists them
    std::string callLog; // where FileSystemQuirks.cpp logs the syncs and names, when set
    int pauseAtLock = 0; // the exclusive lock at which FileSystemQuirks.cpp holds the run
    std::string pause;   // the file it makes, with ".held" added, and waits for, with ".go"
    std::string standardOutput = "stdout.txt";
    bool asNobody = false;
    rlim_t fileSizeLimit = RLIM_INFINITY;
    rlim_t openFilesLimit = 0; // 0: as inherited

    How& withQuirks(std::string list) {
        quirks = std::move(list);
        return *this;
    }
    How& loggingCallsTo(std::string path) {
        callLog = std::move(path);
        return *this;
    }
    How& pausingAtLock(int which, std::string file) {
        pauseAtLock = which;
        pause = std::move(file);
        return *this;
    }
    How& writingTo(std::string path) {
        standardOutput = std::move(path);
        return *this;
    }
    How& asUserNobody(bool really = true) {
        asNobody = really;
        return *this;
    }
    How& limitingFileSize(rlim_t bytes) {
        fileSizeLimit = bytes;
        return *this;
    }
    How& limitingOpenFiles(rlim_t count) {
        openFilesLimit = count;
        return *this;
    }
};

class ConvertCliUnixTest : public TempDirTest {
protected:
    struct Run {
        int exitCode = -1; // -1 when ended by a signal
        int signal = 0;
        std::string out, err;
    };

    // Starts the converter inside the test's folder with the given arguments.
    pid_t start(std::vector<std::string> arguments, const How& how = How()) {
        arguments.insert(arguments.begin(), how.asNobody && ::geteuid() == 0 ? converterForAnyUser()
                                                                             : QUILLMARK_CONVERT);
        pid_t child = ::fork();
        if (child == 0) {
            if (::chdir(dir().c_str()) != 0)
                _exit(127);
            ::dup2(::open(how.standardOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                   STDOUT_FILENO);
            ::dup2(::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
            ::close(STDIN_FILENO);
            if (how.asNobody && ::geteuid() == 0 && !becomeNobody())
                _exit(126);
            rlimit limit{how.fileSizeLimit, how.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, SIG_DFL);
            if (how.openFilesLimit != 0) {
                rlimit files{how.openFilesLimit, how.openFilesLimit};
                ::setrlimit(RLIMIT_NOFILE, &files);
            }
            if (!how.quirks.empty() || !how.callLog.empty() || how.pauseAtLock != 0) {
                ::setenv("LD_PRELOAD", FILE_SYSTEM_QUIRKS_LIBRARY, 1);
#ifdef __SANITIZE_ADDRESS__
                // The preloaded library comes before the sanitizer's runtime, which works but
                // which the runtime refuses unless told.
                addAddressSanitizerOption("verify_asan_link_order=0");
#endif
                ::setenv("QUILLMARK_QUIRKS", how.quirks.c_str(), 1);
                if (!how.callLog.empty())
                    ::setenv("QUILLMARK_CALL_LOG", how.callLog.c_str(), 1);
                if (how.pauseAtLock != 0) {
                    ::setenv("QUILLMARK_PAUSE_AT_LOCK", std::to_string(how.pauseAtLock).c_str(), 1);
                    ::setenv("QUILLMARK_PAUSE", how.pause.c_str(), 1);
                }
            }
            std::vector<char*> argv;
            for (auto& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            _exit(127);
        }
        return child;
    }

    Run finish(pid_t child) {
        int status = 0;
        ::waitpid(child, &status, 0);
        Run result{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                   WIFSIGNALED(status) ? WTERMSIG(status) : 0, readFile(path("stdout.txt")),
                   readFile(path("stderr.txt"))};
        std::remove(path("stdout.txt").c_str());
        std::remove(path("stderr.txt").c_str());
        return result;
    }

    Run run(std::vector<std::string> arguments, const How& how = How()) {
        return finish(start(std::move(arguments), how));
    }

    std::string cannotCreate(const std::string& name, const std::string& reason) {
        return "quillmark-convert: Cannot create file \"" + path(name) + "\". " + reason + "\n";
    }
};

} // namespace convert_cli
