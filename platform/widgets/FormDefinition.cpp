#include "FormDefinition.h"

#include "Resources.h"

#include <set>

namespace platform {

namespace {

using nlohmann::json;

const std::set<std::string> formKeys{"class", "name", "properties", "components"};
const std::set<std::string> componentKeys{"class", "name", "properties"};

[[noreturn]] void fail(const std::string& source, const std::string& problem) {
    throw EFormDefinitionError("Error reading " + source + ": " + problem);
}

std::string stringOr(const json& object, const char* key) {
    const auto value = object.find(key);
    return value != object.end() && value->is_string() ? value->get<std::string>() : "";
}

// Takes the class, name and properties of one object, refusing keys it does not know, so that a
// misspelt key is found instead of silently ignored.
template <class Definition>
Definition readObject(const json& object, const std::set<std::string>& keys,
                      const std::string& source) {
    for (const auto& [key, value] : object.items())
        if (!keys.contains(key))
            fail(source, "unknown key \"" + key + "\"");
    Definition definition;
    definition.className = stringOr(object, "class");
    definition.name = stringOr(object, "name");
    if (definition.className.empty() || definition.name.empty())
        fail(source, "every object needs a \"class\" and a \"name\"");
    definition.properties = json::object();
    if (const auto properties = object.find("properties"); properties != object.end()) {
        if (!properties->is_object())
            fail(source, "\"properties\" of " + definition.name + " is not an object");
        definition.properties = *properties;
    }
    return definition;
}

json parse(std::string_view text, const std::string& source) {
    try {
        return json::parse(text);
    } catch (const json::parse_error& error) {
        // The library's message starts with its own error code in brackets.
        std::string message = error.what();
        if (const auto end = message.find("] "); message.starts_with('[') && end != message.npos)
            message.erase(0, end + 2);
        fail(source, message);
    }
}

} // namespace

FormDefinition ParseFormDefinition(std::string_view text, const std::string& source) {
    const json root = parse(text, source);
    if (!root.is_object())
        fail(source, "the definition is not a JSON object");
    auto form = readObject<FormDefinition>(root, formKeys, source);
    const auto components = root.find("components");
    if (components == root.end())
        return form;
    if (!components->is_array())
        fail(source, "\"components\" is not an array");
    for (const json& component : *components) {
        if (!component.is_object())
            fail(source, "a component is not an object");
        form.components.push_back(
            readObject<ComponentDefinition>(component, componentKeys, source));
    }
    return form;
}

FormDefinition ReadFormDefinition(const std::string& resourceName) {
    const std::optional<std::string> text = ReadDataResource(resourceName);
    if (!text)
        fail(resourceName, "the resource does not exist");
    return ParseFormDefinition(*text, resourceName);
}

} // namespace platform
