#pragma once

// Reading property values of a stored form definition, refusing any that a class does not have
// or that are of the wrong kind.

#include "FormDefinition.h"

#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>

namespace platform::properties {

// Raised by a setter for a value of the wrong type or out of range.
struct InvalidValue {};

using Value = nlohmann::json;
using Setter = std::function<void(const Value&)>;
using Setters = std::map<std::string, Setter>;

int toInt(const Value& value, int minimum = std::numeric_limits<int>::min());
std::string toString(const Value& value);
// One of the allowed names.
std::string toEnum(const Value& value, const std::set<std::string>& allowed);
// An array of allowed names.
std::set<std::string> toSet(const Value& value, const std::set<std::string>& allowed);

// Runs the setter of each property; raises EFormDefinitionError naming owner and property when a
// property has no setter or its setter refuses the value.
void applyProperties(const std::string& owner, const Value& properties, const Setters& setters);

} // namespace platform::properties
