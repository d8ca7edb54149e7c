// A form is built from its stored definition: Qt's window shows what the definition says.

#include "Controls.h"
#include "TestForm.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace testing_support;

TEST(FormDefinition, BuildsTheFormAndBindsComponentsAndHandlersByName) {
    TTestForm form;
    form.Read(definition());
    const QWidget* window = WidgetOf(form);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "TestForm");
    EXPECT_EQ(window->windowTitle(), "Test");
    EXPECT_EQ(window->size(), QSize(100, 50));
    ASSERT_NE(form.Button1, nullptr);
    EXPECT_EQ(WidgetOf(*form.Button1)->geometry(), QRect(4, 5, 60, 20));
    WidgetOf(*form.Button1)->click();
    EXPECT_EQ(form.clickedBy, form.Button1);
}
