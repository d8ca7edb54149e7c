// A form is built from its stored definition, and a definition that names anything that does not
// exist is refused when the form is created.

#include "Form.h"

#include "OpenDialog.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Reads JSON definitions into a small form and checks either the finished form or the text of the
// refusal. The form publishes one button and one handler by name in its constructor, which has to
// happen before Read, since the definition refers to them by those names. definition() makes a
// valid JSON text with optional insertions, and readError() reads a text into a new form and hands
// back the error message. The tests compare that message with a table of faulty definitions.
class TTestForm : public TForm {
public:
    TTestForm() : TForm("TTestForm") {
        // Button1 is still null here. Reading a definition points it at the component of that
        // name, and a definition without such a component is refused.
        Publish("Button1", Button1);
        Publish("Clicked", &TTestForm::Clicked);
    }
    // "TEST" stands for the name of the definition's source and turns up in errors about the text
    // itself, such as an unknown key or broken JSON.
    void Read(const QByteArray& json) {
        ReadDefinition(ParseFormDefinition(json, "TEST"), TFormMetrics::OfScreen());
    }
    // Keeping the sender lets a test tell both that the click arrived and which component it came
    // from.
    void Clicked(QObject* sender) { clickedBy = sender; }

    TButton* Button1 = nullptr;
    QObject* clickedBy = nullptr;
};

// A valid definition with one piece replaced: {FORM} for the form's properties and {BUTTON} for the
// button's, each followed by the valid ones.
QByteArray definition(const QString& formExtra = {}, const QString& buttonExtra = {},
                      const QString& componentsExtra = {}, const QString& className = "TTestForm") {
    // Insertions go in front of valid entries, so each must end with its own comma: "Colour":
    // "clBtnFace", lands just before "Caption". An empty insertion leaves the JSON valid. The four
    // texts are filled in by one arg() call, so a percent sign in one is not taken for a place
    // marker.
    return QStringLiteral(R"({"class": "%4", "name": "TestForm",
        "properties": {%1 "Caption": "Test", "ClientWidth": 100, "ClientHeight": 50},
        "components": [%3
          {"class": "TButton", "name": "Button1",
           "properties": {%2 "Left": 4, "Top": 5, "Width": 60, "Height": 20, "OnClick": "Clicked"}}]})")
        .arg(formExtra, buttonExtra, componentsExtra, className)
        .toUtf8();
}

// Returns an empty string when the definition is accepted. That matches no case in the table, so a
// faulty definition that gets through fails its case. An exception of another type is not caught
// here and fails the test too.
std::string readError(const QByteArray& json) {
    TTestForm form;
    try {
        form.Read(json);
    } catch (const EFormDefinitionError& error) {
        return error.Message();
    }
    return "";
}

} // namespace

TEST(FormDefinition, BuildsTheFormAndBindsComponentsAndHandlersByName) {
    TTestForm form;
    form.Read(definition());
    EXPECT_EQ(form.objectName(), "TestForm");
    EXPECT_EQ(form.windowTitle(), "Test");
    EXPECT_EQ(form.size(), QSize(100, 50));
    ASSERT_NE(form.Button1, nullptr);
    EXPECT_EQ(form.Button1->geometry(), QRect(4, 5, 60, 20));
    // click() acts as a user's press would, so the handler named by "OnClick" must already be
    // connected.
    form.Button1->click();
    EXPECT_EQ(form.clickedBy, form.Button1);
}

// Each case has one thing wrong, and the message must name the place and the cause. For the
// duplicate name, the extra Button1 comes before the valid one, so it is the template's own button
// that meets a name already in use. The number 1e12 is whole but far above the largest 32-bit int,
// 2147483647.
TEST(FormDefinition, RefusesWhatDoesNotExist) {
    const struct {
        const char* what;
        QByteArray json;
        // Null means that the exact wording is not fixed, as for broken JSON, where the rest of
        // the message describes a syntax error.
        const char* message;
    } cases[] = {
        {"unknown form property", definition(R"("Colour": "clBtnFace",)"),
         "Error reading TestForm.Colour: Property Colour does not exist"},
        {"unknown button property", definition({}, R"("Default": true,)"),
         "Error reading Button1.Default: Property Default does not exist"},
        {"unknown handler",
         QByteArray(
             R"({"class": "TTestForm", "name": "TestForm", "components": [{"class": "TButton",
                        "name": "Button1", "properties": {"OnClick": "Button9Click"}}]})"),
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
         QByteArray(R"({"class": "TTestForm", "name": "TestForm", "components": []})"),
         "Error reading TestForm: Component Button1 is missing"},
        {"component of another class", QByteArray(R"({"class": "TTestForm", "name": "TestForm",
                        "components": [{"class": "TOpenDialog", "name": "Button1"}]})"),
         "Error reading Button1: TOpenDialog is not of the expected class"},
        {"two components of one name",
         definition({}, {}, R"({"class": "TButton", "name": "Button1"},)"),
         "A component named Button1 already exists"},
        {"definition of another form", definition({}, {}, {}, "TOtherForm"),
         "Error reading TestForm: it defines TOtherForm, not TTestForm"},
        {"misspelt key", QByteArray(R"({"class": "TTestForm", "name": "F", "propertes": {}})"),
         "Error reading TEST: unknown key \"propertes\""},
        {"not JSON", QByteArray("{\"class\": "), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = readError(c.json);
        // Without a full text to compare, the message must at least begin with the source's name;
        // an empty result from an accepted text fails this as well.
        if (c.message)
            EXPECT_EQ(message, c.message);
        else
            EXPECT_TRUE(message.starts_with("Error reading TEST: ")) << message;
    }
}

TEST(FormDefinition, TheStoredResourceMustExist) {
    try {
        ReadFormDefinition("NOSUCHFORM");
        // Reached only when no exception was thrown; without it the test would pass silently in
        // that case.
        FAIL() << "no error";
    } catch (const EFormDefinitionError& error) {
        EXPECT_EQ(error.Message(), "Error reading NOSUCHFORM: the resource does not exist");
    }
}
