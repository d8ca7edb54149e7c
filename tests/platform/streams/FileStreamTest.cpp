// File streams: the rules that hold on every system.

#include "FileIO.h"
#include "TestFiles.h"
#include "platform/errors/ErrorMessage.h"
#include "platform/streams/Files.h"
#include "platform/streams/Streams.h"

#include <gmock/gmock.h>
#include <new>
#include <stdexcept>

using namespace platform;
using namespace testing_support;
using ::testing::AllOf;
using ::testing::Property;
using ::testing::Throws;

namespace {

// Checks three layers of error text and the way a created file is written. Streams are opened,
// read and written in the fixture's temporary folder, whose listing afterwards shows whether
// anything was left behind. TextCategory feeds chosen system texts into error codes, so that
// describeError can be tested on its trimming and ErrorMessage on adding a cause, without a real
// failure.
class FileStreamTest : public TempDirTest {};

// An error category whose text the test sets. An std::error_code refers to its category and does
// not copy it, so the object must outlive the codes made from it, and a change of text shows in
// codes made earlier.
class TextCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "text"; }
    std::string message(int) const override { return text; }
    std::string text;
};

} // namespace

// A name that leads nowhere is reported with the full name and the system's own reason.
TEST_F(FileStreamTest, MissingFilesAndFoldersAreReportedWithTheSystemsReason) {
    struct Case {
        TFileMode mode;
        std::string name, message;
    } cases[] = {
        {TFileMode::fmOpenRead, path("missing.pwd"),
         "Cannot open file \"" + path("missing.pwd") + "\". " + failureText(Failure::FileNotFound)},
        {TFileMode::fmCreate, path("nowhere/memo.pwd.rtf"),
         "Cannot create file \"" + path("nowhere/memo.pwd.rtf") + "\". " +
             failureText(Failure::FolderNotFound)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream is built inside the lambda because it is the constructor that must throw.
        EXPECT_THAT([&] { TFileStream stream(c.name, c.mode); },
                    Throws<EFileStreamError>(Property(&EFileStreamError::Message, c.message)));
    }
    // Neither failure may leave anything behind: no empty file, and no "nowhere" folder made on
    // the way.
    EXPECT_EQ(listFolder(dir()), std::vector<std::string>{});
}

// Trimming works from the end and goes on through mixed characters: "Dots... . \t" loses the tab,
// the spaces and the four stops and becomes "Dots". A text made of nothing else becomes empty,
// while spaces and punctuation inside a text stay.
TEST(DescribeError, DropsTrailingSpacesControlCharactersAndFullStops) {
    struct Case {
        std::string raw, trimmed;
    } cases[] = {
        {"Access is denied.\r\n", "Access is denied"},
        {"Ends well", "Ends well"},
        {"Dots... . \t", "Dots"},
        {"Keeps! (this)", "Keeps! (this)"},
        {" .\n", ""},
    };
    TextCategory category;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        // The text is set before the error code is described, since the category's message is read
        // at that moment.
        category.text = c.raw;
        EXPECT_EQ(io::describeError({1, category}), c.trimmed);
    }
}

// The text every caller tells the user: the cause follows only a transfer's fixed text, and
// only where the caller shows causes; a file's error says its reason in its message already.
TEST(ErrorMessage, AddsATransfersCauseOnlyWhereTheCallerShowsOne) {
    TextCategory category;
    category.text = "Disk full";
    // The value 1 is arbitrary but not zero, as a zero code counts as no error.
    const std::error_code full{1, category};
    struct Case {
        const char* what;
        // Exception pointers let unrelated types share one table and keep the real type of each.
        // The file's error is given the same cause as the write, yet "Disk full" must appear once,
        // not again in brackets.
        std::exception_ptr error;
        std::string shown, withCause;
    } cases[] = {
        {"a write with a cause", std::make_exception_ptr(EWriteError(full)), "Stream write error",
         "Stream write error (Disk full)"},
        {"a read cut short", std::make_exception_ptr(EReadError()), "Stream read error",
         "Stream read error"},
        {"a file's error", std::make_exception_ptr(EFCreateError("memo.rtf", "Disk full", full)),
         "Cannot create file \"" + io::fullPathName("memo.rtf") + "\". Disk full",
         "Cannot create file \"" + io::fullPathName("memo.rtf") + "\". Disk full"},
        {"out of memory", std::make_exception_ptr(std::bad_alloc()), "Out of memory",
         "Out of memory"},
        {"any other error", std::make_exception_ptr(std::runtime_error("Out of luck")),
         "Out of luck", "Out of luck"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            std::rethrow_exception(c.error);
        } catch (const std::exception& error) {
            // The error is caught by reference, so ErrorMessage still sees its real type and can
            // tell a transfer's error from a file's.
            EXPECT_EQ(ErrorMessage(error, TCauseShown::No), c.shown);
            EXPECT_EQ(ErrorMessage(error, TCauseShown::Yes), c.withCause);
        }
    }
}

// A read that finds too few bytes is no system failure: the text is the same, and there is no
// cause.
TEST_F(FileStreamTest, AReadCutShortRaisesWithoutACause) {
    writeFile(path("three"), "abc");
    // Opened outside the lambda, so that the exception expected below can come only from the read:
    // three bytes are there and five are asked for.
    TFileStream source(path("three"), TFileMode::fmOpenRead);
    char bytes[5];
    EXPECT_THAT([&] { source.ReadBuffer(bytes, 5); },
                Throws<EReadError>(AllOf(Property(&EReadError::Message, "Stream read error"),
                                         Property(&EReadError::Cause, std::error_code()))));
}

TEST_F(FileStreamTest, CreateWritesAsideWithA64BitPosition) {
    writeFile(path("out"), "old content that is longer");
    {
        TFileStream out(path("out"), TFileMode::fmCreate);
        EXPECT_EQ(out.Size(), 0);
        // This is 4294967303, which a 32-bit position would cut down to 7. The 1 is widened before
        // the shift because shifting a 32-bit int by 32 places is undefined.
        const std::int64_t beyond4GiB = (std::int64_t{1} << 32) + 7;
        EXPECT_EQ(out.Seek(beyond4GiB, TSeekOrigin::soBeginning), beyond4GiB);
        out.WriteBuffer("x", 1);
        // The position was past the end, so the one byte written there makes the size 4294967304,
        // gap included.
        EXPECT_EQ(out.Size(), beyond4GiB + 1);
        EXPECT_EQ(out.Position(), beyond4GiB + 1);
    }
    // The stream has been destroyed at the end of the inner block. Writing and closing alone do
    // not replace the file: the old content is still there, and the listing below shows that the
    // data written aside is gone.
    EXPECT_EQ(readFile(path("out")), "old content that is longer");
    EXPECT_EQ(listFolder(dir()), std::vector<std::string>{"out"});
}
