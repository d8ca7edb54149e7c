// The rules of the class library that need no display, the same on every system: titles, error
// texts, scaling arithmetic and the file dialog's filter.

#include "ApplicationTexts.h"
#include "OpenDialogFilter.h"
#include "Placement.h"
#include "Scaling.h"

#include <climits>
#include <gtest/gtest.h>

using namespace platform;
using Masks = std::vector<std::string>;

TEST(ApplicationTitle, TakesTheFileNameCutAtItsFirstDotWithTheRestLowerCased) {
    const struct {
        const char* path;
        const char* separators;
        const char* title;
    } cases[] = {
        {"/usr/bin/quillmark", "/", "quillmark"},
        {"/opt/ABC.EXE", "/", "Abc"},
        {"/opt/QuillMark", "/", "Quillmark"},
        {"/home/me/My.Program.bin", "/", "My"},
        {"/tmp/.hidden", "/", ""},
        {"/usr/bin/quillmark (deleted)", "/", "quillmark"},
        {"/opt/ÉCRIRE", "/", "Écrire"},
        {"relative/Tool2GO", "/", "Tool2go"},
        {"", "/", ""},
        {"C:\\Program Files\\Quillmark\\Quillmark.exe", "\\", "Quillmark"},
        {"C:\\Tools\\ABC.EXE", "\\", "Abc"},
        {"\\\\server\\share\\ÜBER.Setup.exe", "\\", "Über"},
        {"D:\\a.b/QUILL", "\\", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ApplicationTitleFromPath(c.path, c.separators), c.title);
    }
}

TEST(ErrorBoxText, AddsAFullStopOnlyAfterBytesThatSortAfterIt) {
    const struct {
        std::string message;
        std::string shown;
    } cases[] = {
        {"Stream read error", "Stream read error."},
        {"Error 42", "Error 42."},
        {"Cannot open file \"/a\". ", "Cannot open file \"/a\". "},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"(see above)", "(see above)"},
        {"say \"x\"", "say \"x\""},
        {"a,", "a,"},
        {"path/", "path/."},
        {"ends in é", "ends in é."},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ErrorBoxText(c.message), c.shown);
    }
}

TEST(MulDiv, RoundsToNearestWithHalvesAwayFromZero) {
    const struct {
        int number, numerator, denominator, result;
    } cases[] = {
        {-11, 120, 96, -14}, // -13.75
        {-11, 144, 96, -17}, // -16.5
        {11, 144, 96, 17},   // 16.5
        {195, 16, 13, 240},  // 240
        {136, 11, 13, 115},  // 115.08
        {8, 15, 13, 9},      // 9.23
        {185, 11, 13, 157},  // 156.54
        {5, 1, 2, 3},        // 2.5
        {-5, 1, 2, -3},      // -2.5
        {5, -1, 2, -3},      // -2.5
        {INT_MAX, 2, 2, INT_MAX},
        {INT_MAX, 2, 1, -1}, // does not fit
        {1, 1, 0, -1},       // no denominator
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.number << " * " << c.numerator << " / " << c.denominator);
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result);
    }
}

TEST(ScaleEdges, ScalesTheFourEdgesSoNeighboursStayAdjacent) {
    // Two buttons, one above the other with a 7-pixel gap, scaled by 11/13: the edges scale, so
    // the heights can differ by a pixel while the gap and the alignment hold.
    const TRect upper = ScaleEdges(Bounds(8, 8, 177, 57), 11, 13);
    const TRect lower = ScaleEdges(Bounds(8, 72, 177, 57), 11, 13);
    EXPECT_EQ(upper, Bounds(7, 7, 150, 48));  // edges 8,8,185,65 -> 7,7,157,55
    EXPECT_EQ(lower, Bounds(7, 61, 150, 48)); // edges 8,72,185,129 -> 7,61,157,109
    EXPECT_EQ(ScaleEdges(Bounds(8, 8, 177, 57), 13, 13), Bounds(8, 8, 177, 57));
}

// A window moved to a monitor of another density is laid out again from its design. The text
// height stands in for a font whose line is 13 pixels at 11: 17 at 14, 20 at 17, 26 at 22.
TEST(LayOutForm, FollowsTheDensityThenTheLineHeightFromTheDesign) {
    FormDesign design;
    design.font.Height = -11;
    design.clientWidth = 200;
    design.clientHeight = 100;
    design.buttonBounds = {Bounds(8, 8, 75, 25), Bounds(8, 40, 75, 25)};
    const auto lineHeight = [](const TFont& font) { return MulDiv(-font.Height, 13, 11); };
    struct Case {
        int pixelsPerInch, fontHeight, clientWidth, clientHeight;
        TRect upper, lower; // left, top, right, bottom
    } cases[] = {
        {96, -11, 200, 100, {8, 8, 83, 33}, {8, 40, 83, 65}},
        {120, -14, 262, 131, {10, 10, 109, 43}, {10, 52, 109, 85}},
        {144, -17, 308, 154, {12, 12, 128, 51}, {12, 62, 128, 100}},
        {192, -22, 400, 200, {16, 16, 166, 66}, {16, 80, 166, 130}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixelsPerInch);
        const FormLayout layout = LayOutForm(design, {c.pixelsPerInch, lineHeight});
        EXPECT_EQ(layout.font.Height, c.fontHeight);
        EXPECT_EQ(layout.clientWidth, c.clientWidth);
        EXPECT_EQ(layout.clientHeight, c.clientHeight);
        EXPECT_EQ(layout.buttonBounds, (std::vector<TRect>{c.upper, c.lower}));
    }
}

// What a file manager or the shell passes, after the toolkit has taken its own options.
TEST(FilesFromArguments, TakesEveryWordButOptionsUntilDoubleDash) {
    using Words = std::vector<std::string>;
    struct Case {
        Words arguments, files;
    } cases[] = {
        {{}, {}},
        {{"memo.pwd", "notes.pwd"}, {"memo.pwd", "notes.pwd"}},
        {{"-x", "memo.pwd", "--verbose"}, {"memo.pwd"}},
        {{"a.pwd", "--", "-dash.pwd", "--"}, {"a.pwd", "-dash.pwd", "--"}},
        {{"", "my memo.pwd", "--", ""}, {"my memo.pwd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(FilesFromArguments(c.arguments), c.files);
    }
}

// The Open dialog with a third of the spare height above it, a box centred, on any monitor.
TEST(PlaceInArea, CentresAcrossTheAreaWithTheShareOfTheSpareHeightAbove) {
    const struct {
        TRect area;
        int width, height, divisor;
        TRect placed;
    } cases[] = {
        {{0, 0, 1024, 768}, 424, 243, 3, Bounds(300, 175, 424, 243)},
        {{0, 0, 1920, 1080}, 600, 480, 3, Bounds(660, 200, 600, 480)},
        {{0, 0, 1920, 1080}, 600, 480, 2, Bounds(660, 300, 600, 480)},
        // A second monitor to the left of the primary one, and one below it.
        {{-1280, 0, 0, 1024}, 400, 301, 3, Bounds(-840, 241, 400, 301)},
        {{0, 1080, 1920, 2160}, 600, 480, 3, Bounds(660, 1280, 600, 480)},
        // Larger than the monitor: it overhangs evenly at the sides, a third of it above.
        {{0, 0, 800, 600}, 1000, 900, 3, Bounds(-100, -100, 1000, 900)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.area << " " << c.width << "x" << c.height << " /" << c.divisor);
        EXPECT_EQ(PlaceInArea(c.area, c.width, c.height, c.divisor), c.placed);
    }
}

TEST(OpenDialogFilter, SplitsDescriptionsAndPatternsAsWritten) {
    const auto entries = ParseFilter("Pocket PC WORD   (*.PWD)|*.pwd|All File   (*.*)|*.*");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].description, "Pocket PC WORD   (*.PWD)");
    EXPECT_EQ(entries[0].masks, Masks{"*.pwd"});
    EXPECT_EQ(entries[1].description, "All File   (*.*)");
    EXPECT_EQ(entries[1].masks, Masks{"*.*"});

    const auto several = ParseFilter("Documents|*.pwd; *.psw;|Dangling");
    ASSERT_EQ(several.size(), 1u);
    EXPECT_EQ(several[0].masks, (Masks{"*.pwd", "*.psw"}));
    EXPECT_TRUE(ParseFilter("").empty());
}
