// A definition that names anything that does not exist is refused when the form is created, with
// the same message on every system.

#include "TestForm.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace testing_support;

namespace {

// Reads one faulty definition into a fresh form and hands back the message of the error it raises,
// or an empty string if the form accepts it. The table below feeds it definitions that are each
// wrong in one way, mostly made by putting a fragment into the sound one that definition() builds.
// Such a fragment ends with a comma because more JSON follows it. No expected message is empty, so
// a definition wrongly accepted fails its case, and an exception of another type is not caught and
// fails the test.
std::string readError(const std::string& json) {
    TTestForm form;
    try {
        form.Read(json);
    } catch (const EFormDefinitionError& error) {
        return error.Message();
    }
    return "";
}

} // namespace

TEST(FormDefinition, RefusesWhatDoesNotExist) {
    // Numbers have to fit as they stand: 1e12 is whole but beyond a 32-bit int, and 1.5 is in
    // range but not whole, so both are refused and not cut down. Faults in a property are reported
    // under the component and property, as in Button1.TabOrder, while a misspelt key or broken
    // JSON is reported under TEST, even where the definition names its form "F".
    const struct {
        const char* what;
        std::string json;
        const char* message;
    } cases[] = {
        {"unknown form property", definition(R"("Colour": "clBtnFace",)"),
         "Error reading TestForm.Colour: Property Colour does not exist"},
        {"unknown button property", definition({}, R"("Default": true,)"),
         "Error reading Button1.Default: Property Default does not exist"},
        {"unknown handler",
         R"({"class": "TTestForm", "name": "TestForm", "components": [{"class": "TButton",
                        "name": "Button1", "properties": {"OnClick": "Button9Click"}}]})",
         "Error reading Button1.OnClick: Method Button9Click does not exist"},
        {"unknown class", definition({}, {}, R"({"class": "TEdit", "name": "Edit1"},)"),
         "Class TEdit not found"},
        {"value out of range", definition(R"("BorderStyle": "bsDialogue",)"),
         "Error reading TestForm.BorderStyle: Invalid property value"},
        {"number beyond an int", definition(R"("Left": 1e12,)"),
         "Error reading TestForm.Left: Invalid property value"},
        {"fraction", definition({}, R"("TabOrder": 1.5,)"),
         "Error reading Button1.TabOrder: Invalid property value"},
        {"wrong value type", definition({}, R"("Caption": 7,)"),
         "Error reading Button1.Caption: Invalid property value"},
        {"missing icon", definition(R"("Icon": "NOSUCHICON",)"),
         "Error reading TestForm.Icon: Invalid property value"},
        {"published component missing",
         R"({"class": "TTestForm", "name": "TestForm", "components": []})",
         "Error reading TestForm: Component Button1 is missing"},
        {"component of another class", R"({"class": "TTestForm", "name": "TestForm",
                        "components": [{"class": "TOpenDialog", "name": "Button1"}]})",
         "Error reading Button1: TOpenDialog is not of the expected class"},
        {"two components of one name",
         definition({}, {}, R"({"class": "TButton", "name": "Button1"},)"),
         "A component named Button1 already exists"},
        {"definition of another form", definition({}, {}, {}, "TOtherForm"),
         "Error reading TestForm: it defines TOtherForm, not TTestForm"},
        {"misspelt key", R"({"class": "TTestForm", "name": "F", "propertes": {}})",
         "Error reading TEST: unknown key \"propertes\""},
        {"not JSON", "{\"class\": ", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = readError(c.json);
        // Broken JSON has no fixed message here: its case passes on the opening "Error reading
        // TEST: " alone, and the text received is printed if that is missing.
        if (c.message)
            EXPECT_EQ(message, c.message);
        else
            EXPECT_TRUE(message.starts_with("Error reading TEST: ")) << message;
    }
}

TEST(FormDefinition, TheStoredResourceMustExist) {
    try {
        ReadFormDefinition("NOSUCHFORM");
        // Reached only if the read raised nothing. FAIL leaves the test by returning, so the
        // handler below does not take it for the expected error.
        FAIL() << "no error";
    } catch (const EFormDefinitionError& error) {
        EXPECT_EQ(error.Message(), "Error reading NOSUCHFORM: the resource does not exist");
    }
}
