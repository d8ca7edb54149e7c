/*
 * Exercises Unit1's Open and Convert, which pass a source along through the global SourceStream:
 * Open puts the file there, and Convert reads it from there and lets it go after a success or an
 * unrecognised signature, but keeps it after a read, create or write error. Each test writes small
 * files into its own folder, makes the calls, then compares the bytes on disk, the messages
 * collected in shown and the name still held. As the streams are global, the fixture empties them
 * between tests. Steps that need a resource limit or another user run in a child process, which
 * leaves the test process unchanged.
 */
#include "SourceOperations.h"

#include "TestFiles.h"

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

using namespace platform;
using namespace testing_support;
using Unit1::SourceStream;

namespace {

constexpr char notPocketWord[] = "This file is not \"Pocket PC Word\" format!";

class SourceOperationsTest : public TempDirTest {
protected:
    // The globals outlive the fixture object. A test may end with a source still held, as the
    // refused-output one does, and without these resets the next test would start with it.
    void TearDown() override {
        Unit1::SourceStream.reset();
        Unit1::OutputStream.reset();
        TempDirTest::TearDown();
    }

    // Converts with a message box that keeps what it was asked to show.
    void convert(const std::string& name) {
        Unit1::Convert(name, [this](const std::string& text) { shown.push_back(text); });
    }

    // The message of the error that converting name raises, or "" when it raises none.
    template <typename Error>
    std::string convertError(const std::string& name) {
        try {
            convert(name);
        } catch (const Error& error) {
            // Catches Error and types derived from it. Any other exception leaves the helper and
            // fails the test, so callers check the kind of error along with its text.
            return error.Message();
        }
        return "";
    }

    // The placeholder turns a lost source into a readable mismatch instead of a null dereference.
    std::string heldName() const { return SourceStream ? SourceStream->FileName() : "(none)"; }

    // Grows over all the convert calls of one test, so a loop that compares it whole has to clear
    // it first.
    std::vector<std::string> shown;
};

} // namespace

TEST_F(SourceOperationsTest, ConvertsByteForByteAndReleasesBothFiles) {
    // Holds every value from 0 to 255 once, so a copy that stopped at a zero byte or translated
    // line ends would not compare equal.
    std::string everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte += static_cast<char>(i);
    // The length 13 is spelled out because that literal has a zero byte after nine characters,
    // where a plain C string would end. The last body has 61441 + 3 = 61444 bytes, 4 more than one
    // pass of 61440, so it needs a second pass.
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"signature alone", ""},
        {"not RTF at all", std::string("}}{\\bogus\0\r\n\x1a", 13) + everyByte},
        {"two passes", std::string(61441, 'x') + "end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path("memo.pwd"), "{\\pwd" + c.body);
        Unit1::Open(path("memo.pwd"));
        convert(path("memo.pwd"));
        EXPECT_EQ(readFile(path("memo.pwd.rtf")), "{\\rtf" + c.body);
        EXPECT_EQ(readFile(path("memo.pwd")), "{\\pwd" + c.body);
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(SourceStream, nullptr);
        EXPECT_EQ(Unit1::OutputStream, nullptr);
        // Null pointers alone would not reveal a stream that was dropped without being closed, so
        // another process tries the files themselves.
        EXPECT_TRUE(lockableByAnotherProcess(path("memo.pwd")));
        EXPECT_TRUE(lockableByAnotherProcess(path("memo.pwd.rtf")));
    }
}

// The ending is added to the full name, so report.txt gives report.txt.rtf and not report.rtf. The
// old output has 44 characters and the new one 10, so a file that was overwritten but not cut
// would keep a visible tail.
TEST_F(SourceOperationsTest, OutputTakesTheWholeNameAndReplacesAnExistingFile) {
    writeFile(path("report.txt"), "{\\pwd new}");
    writeFile(path("report.txt.rtf"), "an older and much longer output that must go");
    Unit1::Open(path("report.txt"));
    convert(path("report.txt"));
    EXPECT_EQ(readFile(path("report.txt.rtf")), "{\\rtf new}");
}

// An unrecognised source is told once, let go, and no output is made or touched.
TEST_F(SourceOperationsTest, UnrecognisedSourceShowsTheMessageAndIsReleased) {
    for (const char* bytes : {"{\\PWD upper case", "{\\rtf1 already RTF", "plain text"}) {
        SCOPED_TRACE(bytes);
        shown.clear();
        writeFile(path("memo.pwd"), bytes);
        // This output would be emptied or replaced if Convert created its file before checking the
        // signature.
        writeFile(path("memo.pwd.rtf"), "earlier output");
        Unit1::Open(path("memo.pwd"));
        convert(path("memo.pwd"));
        EXPECT_EQ(shown, std::vector<std::string>{notPocketWord});
        EXPECT_EQ(SourceStream, nullptr);
        EXPECT_EQ(readFile(path("memo.pwd.rtf")), "earlier output");
    }
}

// The signature takes five bytes, and sizes 0 to 4 are its own beginnings, such as "{\pw" for 4,
// so only the length is at fault. The second attempt must raise the same read error, not EAbort,
// which shows that the first one did not release the source.
TEST_F(SourceOperationsTest, SourceUnderFiveBytesFailsEveryConvertUntilANewOpen) {
    for (size_t size = 0; size <= 4; ++size) {
        SCOPED_TRACE(size);
        const std::string name = path("short" + std::to_string(size) + ".pwd");
        writeFile(name, std::string("{\\pwd", size));
        Unit1::Open(name);
        for (int attempt = 0; attempt < 2; ++attempt)
            EXPECT_EQ(convertError<EReadError>(name), "Stream read error");
        EXPECT_EQ(heldName(), name);
        EXPECT_FALSE(exists(name + ".rtf"));
    }
    // No reset is needed here: a successful Open replaces the short file still held.
    writeFile(path("memo.pwd"), "{\\pwd}");
    Unit1::Open(path("memo.pwd"));
    convert(path("memo.pwd"));
    EXPECT_EQ(readFile(path("memo.pwd.rtf")), "{\\rtf}");
}

TEST_F(SourceOperationsTest, ASecondOpenReleasesTheFirstFile) {
    writeFile(path("a.pwd"), "{\\pwd a}");
    writeFile(path("b.pwd"), "{\\pwd b}");
    Unit1::Open(path("a.pwd"));
    // Shows that Open itself takes the lock, without which the check after the second Open would
    // prove nothing.
    EXPECT_FALSE(lockableByAnotherProcess(path("a.pwd")));
    Unit1::Open(path("b.pwd"));
    EXPECT_TRUE(lockableByAnotherProcess(path("a.pwd")));
    convert(path("b.pwd"));
    EXPECT_EQ(readFile(path("b.pwd.rtf")), "{\\rtf b}");
    EXPECT_FALSE(exists(path("a.pwd.rtf")));
}

// A failed Open keeps the earlier file held, and the output is still named after that file
// even when the caller hands over the failed name.
TEST_F(SourceOperationsTest, FailedOpenKeepsTheHeldFileAndItsOutputName) {
    writeFile(path("a.pwd"), "{\\pwd a}");
    Unit1::Open(path("a.pwd"));
    // The first name is the held file itself, which cannot be opened twice, and the second does
    // not exist. Both must fail before Open gives up the stream it already has.
    for (const std::string& failing : {path("a.pwd"), path("missing.pwd")}) {
        SCOPED_TRACE(failing);
        EXPECT_THROW(Unit1::Open(failing), EFOpenError);
        EXPECT_EQ(heldName(), path("a.pwd"));
    }
    convert(path("missing.pwd"));
    EXPECT_EQ(readFile(path("a.pwd.rtf")), "{\\rtf a}");
    EXPECT_FALSE(exists(path("missing.pwd.rtf")));
}

// Covers both ways to have no source: nothing opened yet, and a source released by an earlier
// success. The second Convert must not reopen the file by its name, although it is there and
// valid, or the edited output would be lost.
TEST_F(SourceOperationsTest, ConvertWithNoSourceHeldTouchesNothing) {
    EXPECT_THROW(convert(path("memo.pwd")), EAbort);
    writeFile(path("memo.pwd"), "{\\pwd once}");
    Unit1::Open(path("memo.pwd"));
    convert(path("memo.pwd"));
    writeFile(path("memo.pwd.rtf"), "edited since");
    EXPECT_THROW(convert(path("memo.pwd")), EAbort);
    EXPECT_EQ(readFile(path("memo.pwd.rtf")), "edited since");
    EXPECT_EQ(listFolder(dir()), (std::vector<std::string>{"memo.pwd", "memo.pwd.rtf"}));
    EXPECT_TRUE(shown.empty());
}

// An output name that leads back to the held source is refused before anything is written.
TEST_F(SourceOperationsTest, OutputThatIsTheHeldSourceIsRefused) {
    using LinkMaker = int (*)(const char*, const char*);
    // A relative symlink target is resolved from the link's own folder, so the bare name works. A
    // hard link's target is resolved from the working directory, so null selects the full path
    // instead.
    struct Case {
        const char* what;
        LinkMaker makeLink;
        const char* target;
    } cases[] = {{"symlink", ::symlink, "memo.pwd"}, {"hard link", ::link, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The refused Convert of the previous case leaves the source held, so it is let go before
        // the file is written anew.
        SourceStream.reset();
        // Removes the link and not what it leads to, and does no harm in the first round, when
        // there is none.
        std::filesystem::remove(path("memo.pwd.rtf"));
        writeFile(path("memo.pwd"), "{\\pwd precious}");
        const std::string target = c.target ? c.target : path("memo.pwd");
        ASSERT_EQ(c.makeLink(target.c_str(), path("memo.pwd.rtf").c_str()), 0);
        Unit1::Open(path("memo.pwd"));
        EXPECT_EQ(convertError<EFCreateError>(path("memo.pwd")),
                  "Cannot create file \"" + path("memo.pwd.rtf") + "\". The file is in use");
        // Opening the output with truncation would have emptied the source through the link, so
        // its content is compared and not just its presence.
        EXPECT_EQ(readFile(path("memo.pwd")), "{\\pwd precious}");
        EXPECT_EQ(heldName(), path("memo.pwd"));
    }
}

// A write that cannot finish keeps the source held and leaves no partial output behind.
TEST_F(SourceOperationsTest, FailedWriteKeepsTheSourceAndLeavesNoPartialOutput) {
    writeFile(path("memo.pwd"), "{\\pwd" + std::string(200000, 'b'));

    // Every write to /dev/full fails for lack of space, which gives a write error without filling
    // a disk.
    ASSERT_EQ(::symlink("/dev/full", path("memo.pwd.rtf").c_str()), 0);
    Unit1::Open(path("memo.pwd"));
    EXPECT_EQ(convertError<EWriteError>(path("memo.pwd")), "Stream write error");
    EXPECT_EQ(heldName(), path("memo.pwd"));
    // The link must survive: clearing away a partial output does not extend to a name that leads
    // to a device.
    EXPECT_EQ(std::filesystem::read_symlink(path("memo.pwd.rtf")), "/dev/full");
    std::filesystem::remove(path("memo.pwd.rtf"));
    // Let go here, or the child's Open of the same file would be refused.
    SourceStream.reset();

    // A file size limit makes a real file fill up part way, as a full disk would.
    auto outcome = runInChild([&] {
        // The first pass ends at 5 + 61440 = 61445 bytes, within the limit. The second would end
        // at 122885, so the write fails with part of the output already on disk. The limit binds
        // the whole process, hence the child.
        rlimit limit{100000, 100000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // By default this signal ends the process; ignored, it leaves the write to fail with an
        // error code.
        std::signal(SIGXFSZ, SIG_IGN);
        Unit1::Open(path("memo.pwd"));
        try {
            convert(path("memo.pwd"));
        } catch (const EWriteError&) {
            // The child has its own copy of SourceStream, which the parent cannot see. The check
            // is made here, and a lost source is reported as a different message.
            if (heldName() != path("memo.pwd"))
                throw std::runtime_error("source released");
            throw;
        }
    });
    EXPECT_EQ(outcome.message, "Stream write error");
    EXPECT_FALSE(exists(path("memo.pwd.rtf")));
    EXPECT_EQ(readFile(path("memo.pwd")).size(), 200005u);
}

// Permissions bind only an unprivileged user, so these run as "nobody" when the tests run as root.
TEST_F(SourceOperationsTest, PermissionDeniedIsReportedAndChangesNothing) {
    std::filesystem::permissions(dir(), std::filesystem::perms(0755));
    std::filesystem::create_directory(path("locked"));
    writeFile(path("secret.pwd"), "{\\pwd secret}");
    writeFile(path("locked/memo.pwd"), "{\\pwd in a read-only folder}");
    writeFile(path("kept.pwd"), "{\\pwd kept}");
    writeFile(path("kept.pwd.rtf"), "read-only output");
    const bool root = ::geteuid() == 0;
    // The files go to the user the child runs as, so the owner bits set below are the ones that
    // apply. Modes come last, as a locked folder would no longer accept its file from an ordinary
    // user.
    for (const char* name :
         {"secret.pwd", "locked", "locked/memo.pwd", "kept.pwd", "kept.pwd.rtf"}) {
        if (root) {
            ASSERT_EQ(::chown(path(name).c_str(), 65534, 65534), 0);
        }
    }
    std::filesystem::permissions(path("secret.pwd"), std::filesystem::perms::none);
    std::filesystem::permissions(path("locked"), std::filesystem::perms(0555));
    std::filesystem::permissions(path("kept.pwd.rtf"), std::filesystem::perms(0444));
    // Anyone may create files in the test's folder, so the refusal for kept.pwd can only come from
    // the mode of its output.
    std::filesystem::permissions(dir(), std::filesystem::perms(0777));

    struct Case {
        const char* source;
        std::string message;
    } cases[] = {
        {"secret.pwd", "Cannot open file \"" + path("secret.pwd") + "\". Permission denied"},
        {"locked/memo.pwd",
         "Cannot create file \"" + path("locked/memo.pwd.rtf") + "\". Permission denied"},
        {"kept.pwd", "Cannot create file \"" + path("kept.pwd.rtf") + "\". Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        auto outcome = runInChild(
            [&] {
                Unit1::Open(path(c.source));
                convert(path(c.source));
            },
            /*asUnprivileged=*/true);
        if (!outcome.skipReason.empty())
            GTEST_SKIP() << outcome.skipReason;
        EXPECT_EQ(outcome.message, c.message);
    }
    EXPECT_FALSE(exists(path("locked/memo.pwd.rtf")));
    EXPECT_EQ(readFile(path("kept.pwd.rtf")), "read-only output");
}
