// What only the browser has: documents read ahead in large slices, files that a browser can no
// longer read, storage that fills up, and the messages the page shows for each.

#include "ConvertEntry.h"
#include "SourceOperationsFixture.h"
#include "SystemTestFiles.h"
#include "platform/errors/Exceptions.h"

#include <gmock/gmock.h>

using namespace platform;
using namespace testing_support;

namespace {

constexpr std::int64_t slice = 6 * 1024 * 1024;    // what the back end reads ahead at once
constexpr std::int64_t gathered = 2 * 1024 * 1024; // what it gathers into one write

class BrowserConversionTest : public SourceOperationsTest {
protected:
    // What the page's worker gets for name: the outcome and the message shown in its row.
    std::pair<std::string, std::string> convertAsThePage(const std::string& name) {
        const std::string outcome = quillmark_convert(name.c_str());
        return {outcome, quillmark_message()};
    }
};

using namespace quillmark_outcome;

} // namespace

// The copy's passes are served from slices read ahead and gathered into large writes, across
// the slices' and the writes' ends too, and a document with no body past its header is written
// whole.
TEST_F(BrowserConversionTest,
       DocumentsAroundTheReadAheadSliceAndTheGatheredWritesConvertByteForByte) {
    for (std::int64_t size : {std::int64_t{5}, gathered - 1, gathered, gathered + 1, slice - 1,
                              slice, slice + 1, 2 * slice + 61441}) {
        SCOPED_TRACE(size);
        const std::string body = bodyOf(size - 5);
        writeFile(path("memo.pwd"), "{\\pwd" + body);
        EXPECT_EQ(convertAsThePage(path("memo.pwd")),
                  std::make_pair(std::string(converted), std::string()));
        // Under the name the page prepares the output with.
        EXPECT_TRUE(readFile(quillmark_output_name(path("memo.pwd").c_str())) == "{\\rtf" + body);
        EXPECT_TRUE(openableByAnotherProgram(path("memo.pwd")));
    }
}

// The page shows the window's own messages, with the cause of a failed write added as the
// converter adds it.
TEST_F(BrowserConversionTest, ThePageShowsTheProgramsMessages) {
    struct Case {
        const char* what;
        std::string bytes;
        std::function<void(const std::string& name)> fault;
        std::string outcome;
        std::string message; // with %s for the document's name
    } cases[] = {
        {"a document", "{\\pwd body}", {}, converted, ""},
        {"not a document",
         "{\\rtf1 body}",
         {},
         notADocument,
         "This file is not \"Pocket PC Word\" format!"},
        {"three bytes", "{\\p", {}, failed, "Stream read error"},
        {"empty", "", {}, failed, "Stream read error"},
        {"changed after it was chosen", "{\\pwd body}", makeUnreadable, failed,
         "Cannot open file \"%s\". It was changed or removed after it was chosen"},
        {"storage full", "{\\pwd" + bodyOf(3 * 61440),
         [](const std::string&) { leaveRoomFor(70000); }, failed,
         "Stream write error (No space left on device)"},
        // Failing at a gathered write part way, and at the last one, written when finished.
        {"storage full part way", "{\\pwd" + bodyOf(3 * gathered),
         [](const std::string&) { leaveRoomFor(gathered + 70000); }, failed,
         "Stream write error (No space left on device)"},
        {"storage full at the end", "{\\pwd" + bodyOf(gathered + 61440),
         [](const std::string&) { leaveRoomFor(gathered + 100); }, failed,
         "Stream write error (No space left on device)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = path("memo.pwd");
        writeFile(name, c.bytes);
        if (c.fault)
            c.fault(name);
        std::string message = c.message;
        if (auto at = message.find("%s"); at != std::string::npos)
            message.replace(at, 2, name);
        EXPECT_EQ(convertAsThePage(name), std::make_pair(c.outcome, message));
        // Only a converted document leaves an output, and nothing is left half written.
        EXPECT_EQ(listFolder(dir()), c.outcome == converted
                                         ? (std::vector<std::string>{"memo.pwd", "memo.pwd.rtf"})
                                         : std::vector<std::string>{"memo.pwd"});
        EXPECT_TRUE(openableByAnotherProgram(name));
        clearFaults();
        removeFile(path("memo.pwd.rtf"));
    }
    EXPECT_EQ(convertAsThePage(path("missing.pwd")),
              std::make_pair(std::string(failed), "Cannot open file \"" + path("missing.pwd") +
                                                      "\". " + failureText(Failure::FileNotFound)));
}

// A File that can no longer be read part way through is a read error, and the storage keeps
// nothing of the output; the document stays held, as a document that failed to read does.
TEST_F(BrowserConversionTest, ADocumentUnreadablePartWayIsAReadErrorAndLeavesNothing) {
    writeFile(path("memo.pwd"), "{\\pwd" + bodyOf(slice + 10));
    operations.Open(path("memo.pwd"));
    makeUnreadable(path("memo.pwd"));
    EXPECT_EQ(convertError<EReadError>(), "Stream read error");
    EXPECT_EQ(listFolder(dir()), std::vector<std::string>{"memo.pwd"});
    EXPECT_EQ(heldName(), path("memo.pwd"));
}
