// The held source and its conversion: what only Unix has (links, file modes, owners, limits).

#include "SourceOperationsFixture.h"
#include "SystemTestFiles.h"
#include "platform/process/Limits.h"

#include <filesystem>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using namespace testing_support;

// An output name that leads back to the held source is refused before anything is written.
TEST_F(SourceOperationsTest, OutputThatIsTheHeldSourceIsRefused) {
    using LinkMaker = int (*)(const char*, const char*);
    struct Case {
        const char* what;
        LinkMaker makeLink;
        const char* target;
        const char* reason;
    } cases[] = {{"symlink", ::symlink, "memo.pwd", "Is a symbolic link"},
                 {"hard link", ::link, nullptr, "The file is in use"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        operations = conversion::TSourceOperations(); // lets go of the file held before
        std::filesystem::remove(path("memo.pwd.rtf"));
        writeFile(path("memo.pwd"), "{\\pwd precious}");
        const std::string target = c.target ? c.target : path("memo.pwd");
        ASSERT_EQ(c.makeLink(target.c_str(), path("memo.pwd.rtf").c_str()), 0);
        operations.Open(path("memo.pwd"));
        EXPECT_EQ(convertError<EFCreateError>(),
                  "Cannot create file \"" + path("memo.pwd.rtf") + "\". " + c.reason);
        EXPECT_EQ(readFile(path("memo.pwd")), "{\\pwd precious}");
        EXPECT_EQ(heldName(), path("memo.pwd"));
    }
}

// A write that cannot finish keeps the source held and the old output as it was, and leaves no
// partial output behind.
TEST_F(SourceOperationsTest, FailedWriteKeepsTheSourceAndTheOldOutput) {
    writeFile(path("memo.pwd"), "{\\pwd" + std::string(200000, 'b'));
    for (const char* oldOutput : {"", "the old complete output"}) {
        SCOPED_TRACE(oldOutput);
        if (*oldOutput)
            writeFile(path("memo.pwd.rtf"), oldOutput);
        // A file size limit makes a real file fill up part way, as a full disk would.
        auto outcome = runInChild([&] {
            rlimit limit{100000, 100000};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            process::ignoreFileSizeLimitSignal();
            operations.Open(path("memo.pwd"));
            try {
                convert();
            } catch (const EWriteError&) {
                if (heldName() != path("memo.pwd"))
                    throw std::runtime_error("source released");
                throw;
            }
        });
        EXPECT_EQ(outcome.message, "Stream write error");
        EXPECT_EQ(exists(path("memo.pwd.rtf")), *oldOutput != '\0');
        if (*oldOutput) {
            EXPECT_EQ(readFile(path("memo.pwd.rtf")), oldOutput);
        }
        EXPECT_EQ(readFile(path("memo.pwd")).size(), 200005u);
    }
    EXPECT_EQ(listFolder(dir()), (std::vector<std::string>{"memo.pwd", "memo.pwd.rtf"}));
}

// As cp does: a private document gives a private output; a replaced output keeps its mode.
TEST_F(SourceOperationsTest, OutputModesFollowTheSourceOrTheOldOutput) {
    const mode_t savedMask = ::umask(022);
    writeFile(path("private.pwd"), "{\\pwd private}");
    ASSERT_EQ(::chmod(path("private.pwd").c_str(), 0600), 0);
    writeFile(path("shared.pwd"), "{\\pwd shared}");
    ASSERT_EQ(::chmod(path("shared.pwd").c_str(), 0644), 0);
    writeFile(path("shared.pwd.rtf"), "old");
    ASSERT_EQ(::chmod(path("shared.pwd.rtf").c_str(), 0640), 0);
    for (const char* name : {"private.pwd", "shared.pwd"}) {
        operations.Open(path(name));
        convert();
    }
    ::umask(savedMask);
    EXPECT_EQ(std::filesystem::status(path("private.pwd.rtf")).permissions(),
              std::filesystem::perms(0600));
    EXPECT_EQ(std::filesystem::status(path("shared.pwd.rtf")).permissions(),
              std::filesystem::perms(0640));
    EXPECT_EQ(readFile(path("shared.pwd.rtf")), "{\\rtf shared}");
}

// Permissions bind only an unprivileged user, so these run as "nobody" when the tests run as root.
TEST_F(SourceOperationsTest, PermissionDeniedIsReportedAndChangesNothing) {
    std::filesystem::permissions(dir(), std::filesystem::perms(0755));
    std::filesystem::create_directory(path("locked"));
    writeFile(path("secret.pwd"), "{\\pwd secret}");
    writeFile(path("locked/memo.pwd"), "{\\pwd in a read-only folder}");
    writeFile(path("kept.pwd"), "{\\pwd kept}");
    writeFile(path("kept.pwd.rtf"), "read-only output");
    writeFile(path("locked/old.pwd"), "{\\pwd in a read-only folder}");
    writeFile(path("locked/old.pwd.rtf"), "writable output in a read-only folder");
    const bool root = ::geteuid() == 0;
    for (const char* name : {"secret.pwd", "locked", "locked/memo.pwd", "kept.pwd", "kept.pwd.rtf",
                             "locked/old.pwd", "locked/old.pwd.rtf"}) {
        if (root) {
            ASSERT_EQ(::chown(path(name).c_str(), 65534, 65534), 0);
        }
    }
    std::filesystem::permissions(path("secret.pwd"), std::filesystem::perms::none);
    std::filesystem::permissions(path("locked"), std::filesystem::perms(0555));
    std::filesystem::permissions(path("kept.pwd.rtf"), std::filesystem::perms(0444));
    std::filesystem::permissions(dir(), std::filesystem::perms(0777));

    struct Case {
        const char* source;
        std::string message;
    } cases[] = {
        {"secret.pwd", "Cannot open file \"" + path("secret.pwd") + "\". Permission denied"},
        {"locked/memo.pwd",
         "Cannot create file \"" + path("locked/memo.pwd.rtf") + "\". Permission denied"},
        {"kept.pwd", "Cannot create file \"" + path("kept.pwd.rtf") + "\". Permission denied"},
        // Replacing needs a new file beside the old one, so the folder must be writable too.
        {"locked/old.pwd",
         "Cannot create file \"" + path("locked/old.pwd.rtf") + "\". Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        auto outcome = runInChild(
            [&] {
                operations.Open(path(c.source));
                convert();
            },
            /*asUnprivileged=*/true);
        if (!outcome.skipReason.empty())
            GTEST_SKIP() << outcome.skipReason;
        EXPECT_EQ(outcome.message, c.message);
    }
    EXPECT_FALSE(exists(path("locked/memo.pwd.rtf")));
    EXPECT_EQ(readFile(path("kept.pwd.rtf")), "read-only output");
    EXPECT_EQ(readFile(path("locked/old.pwd.rtf")), "writable output in a read-only folder");
}

// A held source must not change: one that grows while it is copied, or that was changed after
// it was opened, would give a torn or an old copy. The conversion fails, nothing is published,
// and the source is let go so that it can be opened again as it now is.
TEST_F(SourceOperationsTest, ASourceThatChangesWhileHeldFailsTheConversion) {
    const std::string body(3 * 61440, 'b');
    const std::string changed =
        "Cannot convert file \"" + path("memo.pwd") + "\". It changed after it was opened";
    writeFile(path("memo.pwd"), "{\\pwd" + body);
    writeFile(path("memo.pwd.rtf"), "the old complete output");

    operations.Open(path("memo.pwd"));
    conversion::TConvertOptions growing;
    growing.AfterPass = [&](std::int64_t copied) {
        if (copied == 61440)
            appendFile(path("memo.pwd"), "more");
    };
    EXPECT_EQ(convertError<conversion::EFChangedError>(growing), changed);
    EXPECT_EQ(heldName(), "(none)");
    EXPECT_TRUE(openableByAnotherProgram(path("memo.pwd")));

    operations.Open(path("memo.pwd"));
    writeFile(path("memo.pwd"), "{\\pwd rewritten since it was opened");
    EXPECT_EQ(convertError<conversion::EFChangedError>(), changed);
    EXPECT_EQ(readFile(path("memo.pwd.rtf")), "the old complete output");
    EXPECT_EQ(listFolder(dir()), (std::vector<std::string>{"memo.pwd", "memo.pwd.rtf"}));

    // Opened again, it converts as it now is.
    operations.Open(path("memo.pwd"));
    convert();
    EXPECT_EQ(readFile(path("memo.pwd.rtf")), "{\\rtf rewritten since it was opened");
}
