#pragma once

// A form's stored definition: its class, name and properties, and the components it owns, each
// with a class, a name and properties. Stored as JSON in the program's resources:
//
//   { "class": "TForm1", "name": "Form1", "properties": { "Caption": "…", … },
//     "components": [ { "class": "TButton", "name": "Button1", "properties": { … } }, … ] }

#include "platform/errors/Exceptions.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A definition that cannot be read or names what does not exist: found when the form is created.
class EFormDefinitionError : public Exception {
public:
    using Exception::Exception;
};

struct ComponentDefinition {
    std::string className;
    std::string name;
    nlohmann::json properties; // an object
};

struct FormDefinition {
    std::string className;
    std::string name;
    nlohmann::json properties; // an object
    std::vector<ComponentDefinition> components;
};

// source names the definition in error messages.
FormDefinition ParseFormDefinition(std::string_view json, const std::string& source);

// Reads the definition stored in the resources under resourceName ("TFORM1").
FormDefinition ReadFormDefinition(const std::string& resourceName);

} // namespace platform
