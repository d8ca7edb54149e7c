/*
 * Runs the built converter as a child process and checks what a shell would see: its exit code,
 * its two output streams and the files it leaves. Each run starts in the test's own folder, so
 * arguments can be bare names. The streams are captured in files there, which are read once the
 * child has ended and then removed, so that a later listing shows only what the converter made.
 */
#include "TestFiles.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_support;

namespace {

class ConvertCliTest : public TempDirTest {
protected:
    struct Run {
        int exitCode;
        std::string out, err;
    };

    // Runs the converter inside the test's folder with the given arguments.
    Run run(std::vector<std::string> arguments) {
        // This path becomes argv[0] and is what execv starts. The child changes folder first, so a
        // relative path would be looked up from the test's folder.
        arguments.insert(arguments.begin(), QUILLMARK_CONVERT);
        pid_t child = ::fork();
        if (child == 0) {
            if (::chdir(dir().c_str()) != 0)
                _exit(127);
            ::dup2(::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
            ::dup2(::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
            // The pointers lead into the child's own copy of arguments, which stays in place until
            // execv replaces the process.
            std::vector<char*> argv;
            for (auto& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            // Reached only when execv fails. Leaving by _exit keeps the child from running on as a
            // second copy of the test program, and 127 matches no expected exit code.
            _exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A converter ended by a signal has no exit code and counts as -1.
        Run result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(path("stdout.txt")),
                   readFile(path("stderr.txt"))};
        std::remove(path("stdout.txt").c_str());
        std::remove(path("stderr.txt").c_str());
        return result;
    }
};

} // namespace

TEST_F(ConvertCliTest, ConvertsEveryFileAndReportsEachFailureOnItsOwnLine) {
    writeFile(path("a.pwd"), "{\\pwd a}");
    writeFile(path("upper.pwd"), "{\\PWD}");
    writeFile(path("short.pwd"), "{\\p");
    writeFile(path("-dash.pwd"), "{\\pwd dash}");
    writeFile(path("z.pwd"), "{\\pwd z}");

    // After "--" a name that begins with a dash is a file, not an option.
    EXPECT_EQ(run({"a.pwd", "--", "-dash.pwd"}).exitCode, 0);
    EXPECT_EQ(readFile(path("-dash.pwd.rtf")), "{\\rtf dash}");

    // The three failures come first, so the output for z.pwd shows that the run carries on after
    // each, and the code 1 that a later success does not hide them.
    Run failed = run({"upper.pwd", "missing.pwd", "short.pwd", "z.pwd"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.err, "quillmark-convert: upper.pwd: This file is not \"Pocket PC Word\" "
                          "format!\n"
                          "quillmark-convert: Cannot open file \"" +
                              path("missing.pwd") +
                              "\". No such file or directory\n"
                              "quillmark-convert: short.pwd: Stream read error\n");
    EXPECT_EQ(readFile(path("a.pwd.rtf")), "{\\rtf a}");
    EXPECT_EQ(readFile(path("z.pwd.rtf")), "{\\rtf z}");
    EXPECT_FALSE(exists(path("upper.pwd.rtf")));
}

TEST_F(ConvertCliTest, NoClobberSkipsExistingOutputs) {
    writeFile(path("a.pwd"), "{\\pwd new}");
    writeFile(path("a.pwd.rtf"), "kept");
    Run skipped = run({"-n", "a.pwd"});
    EXPECT_EQ(skipped.exitCode, 0);
    EXPECT_EQ(skipped.err, "quillmark-convert: not overwriting 'a.pwd.rtf'\n");
    // Silences the notice only: the output is still skipped and the exit code still 0.
    Run quiet = run({"--no-clobber", "--quiet", "a.pwd"});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(readFile(path("a.pwd.rtf")), "kept");
}

TEST_F(ConvertCliTest, UsageErrorsExitWithTwoAndHelpAndVersionWithZero) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string outStart, errEnd;
    } cases[] = {
        {{}, 2, "", "Try 'quillmark-convert --help' for more information.\n"},
        {{"--bogus", "a.pwd"}, 2, "", "Try 'quillmark-convert --help' for more information.\n"},
        {{"--help"}, 0, "Usage: quillmark-convert [OPTION]... FILE...\n", ""},
        {{"--version"}, 0, "quillmark-convert " QUILLMARK_VERSION "\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(no arguments)" : c.arguments[0]);
        Run result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        // Only the start of the output and the end of the errors are compared, so the rest of the
        // help text and the line naming the wrong option may change freely.
        EXPECT_TRUE(result.out.starts_with(c.outStart)) << result.out;
        EXPECT_TRUE(result.err.ends_with(c.errEnd)) << result.err;
    }
    EXPECT_EQ(listFolder(dir()), std::vector<std::string>{});
}
