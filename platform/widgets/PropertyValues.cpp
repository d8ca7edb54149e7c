#include "PropertyValues.h"

namespace platform::properties {

int toInt(const Value& value, int minimum) {
    if (!value.is_number())
        throw InvalidValue{};
    const double number = value.get<double>();
    if (number < minimum || number > std::numeric_limits<int>::max() ||
        number != static_cast<int>(number))
        throw InvalidValue{};
    return static_cast<int>(number);
}

std::string toString(const Value& value) {
    if (!value.is_string())
        throw InvalidValue{};
    return value.get<std::string>();
}

std::string toEnum(const Value& value, const std::set<std::string>& allowed) {
    std::string name = toString(value);
    if (!allowed.contains(name))
        throw InvalidValue{};
    return name;
}

std::set<std::string> toSet(const Value& value, const std::set<std::string>& allowed) {
    if (!value.is_array())
        throw InvalidValue{};
    std::set<std::string> members;
    for (const Value& member : value)
        members.insert(toEnum(member, allowed));
    return members;
}

void applyProperties(const std::string& owner, const Value& properties, const Setters& setters) {
    for (const auto& [name, value] : properties.items()) {
        const auto setter = setters.find(name);
        if (setter == setters.end())
            throw EFormDefinitionError("Error reading " + owner + "." + name + ": Property " +
                                       name + " does not exist");
        try {
            setter->second(value);
        } catch (const InvalidValue&) {
            throw EFormDefinitionError("Error reading " + owner + "." + name +
                                       ": Invalid property value");
        }
    }
}

} // namespace platform::properties
