// The held source and its conversion on Windows: the output keeps the document's Mark of the Web.
// The mark's copy is watched through the streams' seam for it (MarkOfTheWeb.h, private to them).

#include "MarkOfTheWeb.h"
#include "SourceOperationsFixture.h"
#include "SystemTestFiles.h"

#include <gmock/gmock.h>

using namespace testing_support;
using testing::ElementsAre;
using testing::StartsWith;

namespace {

const std::string markOfTheWeb = "[ZoneTransfer]\r\nZoneId=3\r\n";

// Whether the file system of path keeps streams apart from a file's data.
bool keepsStreams(const std::string& path) {
    wchar_t volume[MAX_PATH + 1];
    DWORD flags = 0;
    return ::GetVolumePathNameW(wide(path).c_str(), volume, MAX_PATH + 1) &&
           ::GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
           (flags & FILE_NAMED_STREAMS);
}

// Whether the folder lists path: a file marked for deletion is listed, though it can no longer be
// opened, even for its attributes alone.
bool listed(const std::string& path) {
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(wide(path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    ::FindClose(search);
    return true;
}

// What the mark's copying was asked, and what was there at that moment.
struct MarkCopy {
    std::string from, to;
    bool newFileThere = false;
    bool outputThere = false;
};

class MarkOfTheWebTest : public SourceOperationsTest {
protected:
    // The mark's copy, until the test ends, records each call and answers with result.
    void recording(const std::string& output, std::error_code result = {}) {
        platform::io::native::markCopyStandIn() = [this, output, result](const std::string& from,
                                                                         const std::string& to) {
            copies.push_back({from, to, listed(to), exists(output)});
            return result;
        };
    }
    void TearDown() override {
        platform::io::native::markCopyStandIn() = nullptr;
        SourceOperationsTest::TearDown();
    }
    std::vector<MarkCopy> copies;
};

// The mark is copied from the document as it was opened to the new output's own file, in the
// output's folder under a hidden name, before the output takes its name.
TEST_F(MarkOfTheWebTest, IsCopiedToTheNewOutputBeforeItTakesItsName) {
    makeFolder(path("out"));
    struct Case {
        const char* what;
        const char* outputFolder;
        const char* output;
        const char* oldOutput;
    };
    const Case cases[] = {{"a new output", "", "memo.pwd.rtf", nullptr},
                          {"a replaced output", "", "memo.pwd.rtf", "old"},
                          {"an output in another folder", "out", "out/memo.pwd.rtf", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        copies.clear();
        const std::string output = path(c.output);
        removeFile(output);
        if (c.oldOutput)
            writeFile(output, c.oldOutput);
        writeFile(path("memo.pwd"), "{\\pwd new");
        recording(output);
        conversion::TConvertOptions options;
        options.OutputFolder = *c.outputFolder ? path(c.outputFolder) : "";
        operations.Open(path("memo.pwd"));
        convert(options);
        ASSERT_EQ(copies.size(), 1u);
        const auto separator = output.find_last_of('\\');
        const std::string hidden = utf8(longPath(output.substr(0, separator))) + "\\." +
                                   output.substr(separator + 1) + ".";
        EXPECT_EQ(copies[0].from, path("memo.pwd"));
        EXPECT_THAT(copies[0].to, StartsWith(hidden));
        EXPECT_EQ(copies[0].to.size(), hidden.size() + 6);
        EXPECT_TRUE(copies[0].newFileThere);
        EXPECT_EQ(copies[0].outputThere, c.oldOutput != nullptr) << "the output had its name";
        EXPECT_EQ(readFile(output), "{\\rtf new");
    }
}

// A mark that cannot be copied fails the output: the old output stays, and nothing else is left.
TEST_F(MarkOfTheWebTest, AMarkThatCannotBeCopiedFailsTheOutput) {
    writeFile(path("memo.pwd"), "{\\pwd new");
    writeFile(path("memo.pwd.rtf"), "old");
    operations.Open(path("memo.pwd"));
    recording(path("memo.pwd.rtf"), std::make_error_code(std::errc::permission_denied));
    EXPECT_EQ(convertError<platform::EFCreateError>(),
              "Cannot create file \"" + path("memo.pwd.rtf") + "\". Permission denied");
    EXPECT_EQ(copies.size(), 1u);
    EXPECT_EQ(readFile(path("memo.pwd.rtf")), "old");
    EXPECT_THAT(listFolder(dir()), ElementsAre("memo.pwd", "memo.pwd.rtf"));
}

TEST_F(MarkOfTheWebTest, TheSystemsOwnCopyKeepsTheMark) {
    if (!keepsStreams(dir()))
        GTEST_SKIP() << "this file system keeps no streams apart from a file's data (Wine "
                        "keeps none); the test beside shows that a mark is then no failure";
    writeFile(path("memo.pwd"), "{\\pwd body");
    writeFile(path("memo.pwd:Zone.Identifier"), markOfTheWeb);
    operations.Open(path("memo.pwd"));
    convert();
    EXPECT_EQ(readFile(path("memo.pwd.rtf")), "{\\rtf body");
    EXPECT_EQ(readFile(path("memo.pwd.rtf:Zone.Identifier")), markOfTheWeb);
    EXPECT_THAT(listFolder(dir()), ElementsAre("memo.pwd", "memo.pwd.rtf"));
}

// Where "memo.pwd:Zone.Identifier" is no stream but a file of that whole name, as on Wine, there
// is no mark to keep: the conversion goes ahead, and makes no such file for the output.
TEST_F(MarkOfTheWebTest, WithoutStreamsThereIsNoMarkAndNoFailure) {
    if (keepsStreams(dir()))
        GTEST_SKIP() << "this file system keeps streams; the test beside copies the mark";
    writeFile(path("memo.pwd"), "{\\pwd body");
    writeFile(path("memo.pwd:Zone.Identifier"), markOfTheWeb);
    operations.Open(path("memo.pwd"));
    convert();
    EXPECT_EQ(readFile(path("memo.pwd.rtf")), "{\\rtf body");
    EXPECT_THAT(listFolder(dir()),
                ElementsAre("memo.pwd", "memo.pwd.rtf", "memo.pwd:Zone.Identifier"));
}

} // namespace
