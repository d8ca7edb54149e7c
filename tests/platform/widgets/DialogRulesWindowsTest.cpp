// The Open dialog's filter list as the common dialog reads it, and where the dialog is placed.

#include "DialogFilter.h"
#include "DialogPlacement.h"

#include <gtest/gtest.h>

using namespace platform::windows;
using namespace std::string_literals;

TEST(DialogFilterList, SeparatesEntriesByNulAndEndsWithAnEmptyOne) {
    const struct {
        std::wstring filter;
        std::wstring list;
    } cases[] = {
        {L"Pocket PC WORD   (*.PWD)|*.pwd|All File   (*.*)|*.*",
         L"Pocket PC WORD   (*.PWD)\0*.pwd\0All File   (*.*)\0*.*\0\0"s},
        {L"Text|*.txt;*.text", L"Text\0*.txt;*.text\0\0"s},
        {L"Écrits|*.é", L"Écrits\0*.é\0\0"s},
        {L"", L"\0\0"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filter.begin(), c.filter.end()));
        EXPECT_EQ(DialogFilterList(c.filter), c.list);
    }
}

TEST(DialogPosition, CentresAcrossTheMonitorWithAThirdOfTheSpareHeightAbove) {
    const struct {
        RECT monitor;
        SIZE dialog;
        POINT corner;
    } cases[] = {
        {{0, 0, 1024, 768}, {424, 243}, {300, 175}},
        {{0, 0, 1920, 1080}, {600, 480}, {660, 200}},
        // A second monitor to the left of the primary one, and one below it.
        {{-1280, 0, 0, 1024}, {400, 301}, {-840, 241}},
        {{0, 1080, 1920, 2160}, {600, 480}, {660, 1280}},
        // Larger than the monitor: it overhangs evenly at the sides, a third of it above.
        {{0, 0, 800, 600}, {1000, 900}, {-100, -100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.monitor.left << "," << c.monitor.top << " "
                                        << c.dialog.cx << "x" << c.dialog.cy);
        const POINT corner = DialogPosition(c.monitor, c.dialog);
        EXPECT_EQ(corner.x, c.corner.x);
        EXPECT_EQ(corner.y, c.corner.y);
    }
}
