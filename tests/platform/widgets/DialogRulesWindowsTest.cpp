// The Open dialog's filter list as the common dialog reads it. (Where the dialog is placed is the
// portable rule PlaceInArea, tested in WidgetRulesTest.cpp; PlaceOnScreen only reads the monitor's
// area and moves the dialog there.)

#include "DialogFilter.h"

#include <gtest/gtest.h>

using namespace platform::widgets;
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
