// The converter as a user runs it, from the test's folder: its statuses and messages, the same
// on every system but for the system's own texts and line ends.

#include "TestFiles.h"

#include <gmock/gmock.h>

using namespace testing_support;

namespace {

class ConvertCliTest : public TempDirTest {
protected:
    ConverterRun run(const std::vector<std::string>& arguments) {
        return runConverter(dir(), arguments);
    }
    static std::string line(const std::string& text) {
        return "quillmark-convert: " + text + lineEnd;
    }
};

} // namespace

TEST_F(ConvertCliTest, ConvertsEveryFileAndReportsEachFailureOnItsOwnLine) {
    writeFile(path("a.pwd"), "{\\pwd a}");
    writeFile(path("upper.pwd"), "{\\PWD}");
    writeFile(path("short.pwd"), "{\\p");
    writeFile(path("-dash.pwd"), "{\\pwd dash}");
    writeFile(path("z.pwd"), "{\\pwd z}");

    EXPECT_EQ(run({"a.pwd", "--", "-dash.pwd"}).exitCode, 0);
    EXPECT_EQ(readFile(path("-dash.pwd.rtf")), "{\\rtf dash}");

    // A file that failed is let go at once: listed again, it fails the same way.
    const ConverterRun failed =
        run({"upper.pwd", "missing.pwd", "short.pwd", "z.pwd", "short.pwd"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err, line("upper.pwd: This file is not \"Pocket PC Word\" format!") +
                              line("Cannot open file \"" + path("missing.pwd") + "\". " +
                                   failureText(Failure::FileNotFound)) +
                              line("short.pwd: Stream read error") +
                              line("short.pwd: Stream read error"));
    EXPECT_EQ(readFile(path("a.pwd.rtf")), "{\\rtf a}");
    EXPECT_EQ(readFile(path("z.pwd.rtf")), "{\\rtf z}");
    EXPECT_FALSE(exists(path("upper.pwd.rtf")));
}

TEST_F(ConvertCliTest, NoClobberSkipsExistingOutputs) {
    writeFile(path("a.pwd"), "{\\pwd new}");
    writeFile(path("a.pwd.rtf"), "kept");
    const ConverterRun skipped = run({"-n", "a.pwd"});
    EXPECT_EQ(skipped.exitCode, 0);
    EXPECT_EQ(skipped.err, line("not overwriting 'a.pwd.rtf'"));
    const ConverterRun quiet = run({"--no-clobber", "--quiet", "a.pwd"});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(readFile(path("a.pwd.rtf")), "kept");
}

TEST_F(ConvertCliTest, UsageErrorsExitWithTwoAndHelpAndVersionWithZero) {
    const std::string tryHelp =
        std::string("Try 'quillmark-convert --help' for more information.") + lineEnd;
    const std::string emptyFolder = line("the output folder must not be empty") + tryHelp;
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        // The whole of standard error after a usage error, or how standard output begins
        // otherwise; the other stream stays empty. An unknown option is named as the system's
        // option parser names it, so only the end is fixed.
        std::string shown;
        bool whole = true;
    } cases[] = {
        {{}, 2, line("missing file operand") + tryHelp},
        {{"--bogus", "a.pwd"}, 2, tryHelp, false},
        {{"-d", "", "a.pwd"}, 2, emptyFolder},
        {{"--output-dir="}, 2, emptyFolder},
        {{"--help"}, 0, std::string("Usage: quillmark-convert [OPTION]... FILE...") + lineEnd},
        {{"--version"}, 0, std::string("quillmark-convert " QUILLMARK_VERSION) + lineEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const ConverterRun result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        if (c.exitCode == 0) {
            EXPECT_TRUE(result.out.starts_with(c.shown)) << result.out;
            EXPECT_EQ(result.err, "");
        } else {
            EXPECT_EQ(result.out, "");
            if (c.whole) {
                EXPECT_EQ(result.err, c.shown);
            } else {
                EXPECT_TRUE(result.err.ends_with(c.shown)) << result.err;
            }
        }
    }
    EXPECT_EQ(run({"--version"}).out,
              std::string("quillmark-convert " QUILLMARK_VERSION) + lineEnd);
    EXPECT_EQ(listFolder(dir()), std::vector<std::string>{});
}

// Documents on read-only media are converted into another folder; two documents of the same
// name never overwrite each other's output there.
TEST_F(ConvertCliTest, OutputDirTakesEveryOutputAndNeverOverwritesAJustCreatedOne) {
    for (const char* folder : {"archive", "archive2", "out"})
        makeFolder(path(folder));
    writeFile(path("archive/a.pwd"), "{\\pwd first a}");
    writeFile(path("archive/b.pwd"), "{\\pwd b}");
    writeFile(path("archive2/a.pwd"), "{\\pwd second a}");
    writeFile(path("out/b.pwd.rtf"), "an older output");

    const ConverterRun result = run({"-d", "out", nativeName("archive/a.pwd"),
                                     nativeName("archive/b.pwd"), nativeName("archive2/a.pwd")});
    EXPECT_EQ(result.exitCode, 1);
#ifdef _WIN32
    // A backslash is quoted, as a shell would need it.
    const std::string clash = "'archive2\\a.pwd': will not overwrite just-created 'out\\a.pwd.rtf'";
#else
    const std::string clash = "archive2/a.pwd: will not overwrite just-created 'out/a.pwd.rtf'";
#endif
    EXPECT_EQ(result.err, line(clash));
    EXPECT_EQ(readFile(path("out/a.pwd.rtf")), "{\\rtf first a}");
    EXPECT_EQ(readFile(path("out/b.pwd.rtf")), "{\\rtf b}");
    EXPECT_EQ(listFolder(path("archive")), (std::vector<std::string>{"a.pwd", "b.pwd"}));
    EXPECT_EQ(listFolder(path("out")), (std::vector<std::string>{"a.pwd.rtf", "b.pwd.rtf"}));

    // The same document twice is no clash.
    EXPECT_EQ(run({"--output-dir=out/", nativeName("archive/b.pwd"), nativeName("archive/b.pwd")})
                  .exitCode,
              0);

    const ConverterRun missing = run({"--output-dir=nowhere", nativeName("archive/a.pwd")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, line("output folder 'nowhere': " + failureText(Failure::FileNotFound)));
}
