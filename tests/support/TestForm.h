#pragma once

// A small form with one button and one handler, and valid definitions of it with one piece
// replaced, for the tests of how forms are read.

#include "FormDefinition.h"
#include "platform/widgets/Form.h"

#include <string>

namespace testing_support {

class TTestForm : public platform::TForm {
public:
    TTestForm() : TForm("TTestForm") {
        Publish("Button1", Button1);
        Publish("Clicked", &TTestForm::Clicked);
    }
    void Read(const std::string& json) {
        ReadDefinition(platform::ParseFormDefinition(json, "TEST"),
                       platform::FormMetrics::OfScreen());
    }
    void Clicked(platform::TObject* sender) { clickedBy = sender; }

    platform::TButton* Button1 = nullptr;
    platform::TObject* clickedBy = nullptr;
};

// A valid definition with extra text put in: formExtra before the form's properties, buttonExtra
// before the button's, componentsExtra before the button itself.
inline std::string definition(const std::string& formExtra = {},
                              const std::string& buttonExtra = {},
                              const std::string& componentsExtra = {},
                              const std::string& className = "TTestForm") {
    return R"({"class": ")" + className + R"(", "name": "TestForm",
        "properties": {)" +
           formExtra + R"( "Caption": "Test", "ClientWidth": 100, "ClientHeight": 50},
        "components": [)" +
           componentsExtra + R"(
          {"class": "TButton", "name": "Button1",
           "properties": {)" +
           buttonExtra +
           R"( "Left": 4, "Top": 5, "Width": 60, "Height": 20, "OnClick": "Clicked"}}]})";
}

} // namespace testing_support
