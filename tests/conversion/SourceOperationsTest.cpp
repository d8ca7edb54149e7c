// The held source and its conversion: the rules that hold on every system.

#include "SourceOperationsFixture.h"

#include <gmock/gmock.h>

using namespace platform;
using namespace testing_support;

// Signature and replacement are both five bytes, so every later byte keeps its offset and the
// output is as long as the source. One path serves every round, so from the second round on the
// conversion also replaces the output of the round before.
TEST_F(SourceOperationsTest, ConvertsByteForByteAndReleasesBothFiles) {
    std::string everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte += static_cast<char>(i);
    // The explicit length 13 keeps the NUL inside the literal, where a plain C string would end.
    // The last body is 61444 bytes, four more than the 61440 of the case before it, so a short
    // final pass is covered too.
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"signature alone", ""},
        {"not RTF at all", std::string("}}{\\bogus\0\r\n\x1a", 13) + everyByte},
        {"one full pass", std::string(61440, 'x')},
        {"two passes", std::string(61441, 'x') + "end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path("memo.pwd"), "{\\pwd" + c.body);
        operations.Open(path("memo.pwd"));
        convert();
        EXPECT_EQ(readFile(path("memo.pwd.rtf")), "{\\rtf" + c.body);
        EXPECT_EQ(readFile(path("memo.pwd")), "{\\pwd" + c.body);
        EXPECT_TRUE(shown.empty());
        EXPECT_FALSE(operations.HoldsSource());
        EXPECT_TRUE(openableByAnotherProgram(path("memo.pwd")));
        EXPECT_TRUE(openableByAnotherProgram(path("memo.pwd.rtf")));
    }
}

TEST_F(SourceOperationsTest, OutputTakesTheWholeNameAndReplacesAnExistingFile) {
    writeFile(path("report.txt"), "{\\pwd new}");
    // The old text is 44 bytes and the new output 10, so writing over it in place would leave a
    // tail of 34 old bytes, which the whole-file comparison would catch.
    writeFile(path("report.txt.rtf"), "an older and much longer output that must go");
    operations.Open(path("report.txt"));
    convert();
    EXPECT_EQ(readFile(path("report.txt.rtf")), "{\\rtf new}");
}

// An unrecognised source is told once, let go, and no output is made or touched.
TEST_F(SourceOperationsTest, UnrecognisedSourceShowsTheMessageAndIsReleased) {
    for (const char* bytes : {"{\\PWD upper case", "{\\rtf1 already RTF", "plain text"}) {
        SCOPED_TRACE(bytes);
        // convert() appends to shown, so without this the second round would compare two messages
        // with one.
        shown.clear();
        writeFile(path("memo.pwd"), bytes);
        writeFile(path("memo.pwd.rtf"), "earlier output");
        operations.Open(path("memo.pwd"));
        convert();
        EXPECT_EQ(shown, std::vector<std::string>{notPocketWord});
        EXPECT_FALSE(operations.HoldsSource());
        EXPECT_EQ(readFile(path("memo.pwd.rtf")), "earlier output");
    }
}

TEST_F(SourceOperationsTest, SourceUnderFiveBytesFailsEveryConvertUntilANewOpen) {
    for (size_t size = 0; size <= 4; ++size) {
        SCOPED_TRACE(size);
        // Each size gets its own name because the short file of the round before is still held
        // when the next one is written.
        const std::string name = path("short" + std::to_string(size) + ".pwd");
        writeFile(name, std::string("{\\pwd", size));
        operations.Open(name);
        // The second attempt shows that the first did not let the source go: with nothing held,
        // convert() would raise EAbort rather than EReadError.
        for (int attempt = 0; attempt < 2; ++attempt)
            EXPECT_EQ(convertError<EReadError>(), "Stream read error");
        EXPECT_EQ(heldName(), name);
        EXPECT_FALSE(exists(name + ".rtf"));
    }
    writeFile(path("memo.pwd"), "{\\pwd}");
    operations.Open(path("memo.pwd"));
    convert();
    EXPECT_EQ(readFile(path("memo.pwd.rtf")), "{\\rtf}");
}

TEST_F(SourceOperationsTest, ASecondOpenReleasesTheFirstFile) {
    writeFile(path("a.pwd"), "{\\pwd a}");
    writeFile(path("b.pwd"), "{\\pwd b}");
    operations.Open(path("a.pwd"));
    EXPECT_FALSE(openableByAnotherProgram(path("a.pwd")));
    operations.Open(path("b.pwd"));
    EXPECT_TRUE(openableByAnotherProgram(path("a.pwd")));
    convert();
    EXPECT_EQ(readFile(path("b.pwd.rtf")), "{\\rtf b}");
    EXPECT_FALSE(exists(path("a.pwd.rtf")));
}

// A failed Open keeps the earlier file held, and the output is still named after that file
// even when the caller hands over the failed name.
TEST_F(SourceOperationsTest, FailedOpenKeepsTheHeldFileAndItsOutputName) {
    writeFile(path("a.pwd"), "{\\pwd a}");
    operations.Open(path("a.pwd"));
    // The first name is the held file itself, which exists but cannot be opened a second time
    // while held. This pins the order inside Open: letting go of the old file first would make
    // that reopening succeed.
    for (const std::string& failing : {path("a.pwd"), path("missing.pwd")}) {
        SCOPED_TRACE(failing);
        EXPECT_THROW(operations.Open(failing), EFOpenError);
        EXPECT_EQ(heldName(), path("a.pwd"));
    }
    convert();
    EXPECT_EQ(readFile(path("a.pwd.rtf")), "{\\rtf a}");
    EXPECT_FALSE(exists(path("missing.pwd.rtf")));
}

TEST_F(SourceOperationsTest, ConvertWithNoSourceHeldTouchesNothing) {
    EXPECT_THROW(convert(), EAbort);
    writeFile(path("memo.pwd"), "{\\pwd once}");
    operations.Open(path("memo.pwd"));
    convert();
    writeFile(path("memo.pwd.rtf"), "edited since");
    // The successful conversion above released the source, so a repeated one must stop before it
    // replaces what was edited in the meantime.
    EXPECT_THROW(convert(), EAbort);
    EXPECT_EQ(readFile(path("memo.pwd.rtf")), "edited since");
    // Comparing the whole listing also catches a stray temporary file under any name.
    EXPECT_EQ(listFolder(dir()), (std::vector<std::string>{"memo.pwd", "memo.pwd.rtf"}));
    EXPECT_TRUE(shown.empty());
}

// Whatever stops the copy part way, the old output stays as it was.
TEST_F(SourceOperationsTest, ACopyStoppedPartWayKeepsTheOldOutput) {
    // Three passes' worth of body means that a stop after the first pass leaves most of the source
    // uncopied.
    writeFile(path("memo.pwd"), "{\\pwd" + std::string(3 * 61440, 'b'));
    writeFile(path("memo.pwd.rtf"), "the old complete output");
    operations.Open(path("memo.pwd"));
    // A type unrelated to the platform's exceptions shows that the cleanup does not depend on
    // which error ends the copy.
    struct Stop {};
    conversion::TConvertOptions options;
    options.AfterPass = [](std::int64_t) { throw Stop(); };
    EXPECT_THROW(convert(options), Stop);
    EXPECT_EQ(readFile(path("memo.pwd.rtf")), "the old complete output");
    EXPECT_EQ(listFolder(dir()), (std::vector<std::string>{"memo.pwd", "memo.pwd.rtf"}));
}

TEST_F(SourceOperationsTest, OutputGoesToTheOutputFolderWhenOneIsGiven) {
    makeFolder(path("out"));
    writeFile(path("memo.pwd"), "{\\pwd memo}");
    operations.Open(path("memo.pwd"));
    conversion::TConvertOptions options;
    options.OutputFolder = path("out");
    convert(options);
    EXPECT_EQ(readFile(path("out/memo.pwd.rtf")), "{\\rtf memo}");
    EXPECT_EQ(listFolder(dir()), (std::vector<std::string>{"memo.pwd", "out"}));
    // The source's own folders are dropped, and a separator already ending the output folder is
    // not doubled; the next case has none, so the system's own is added.
    EXPECT_EQ(conversion::OutputPathFor("a/b/memo.pwd", "out/"), "out/memo.pwd.rtf");
    EXPECT_EQ(conversion::OutputPathFor("memo.pwd", "/x"),
              std::string("/x") + separator + "memo.pwd.rtf");
    EXPECT_EQ(conversion::OutputPathFor("a/memo.pwd"), "a/memo.pwd.rtf");
}
