#pragma once

// Reading property values of a stored form definition, refusing any that a class does not have
// or that are of the wrong kind.

#include "FormDefinition.h"

#include <QJsonValue>
#include <QSet>
#include <QString>
#include <functional>
#include <limits>
#include <map>

namespace platform::properties {

// Raised by a setter for a value of the wrong type or out of range.
struct InvalidValue {};

using Setter = std::function<void(const QJsonValue&)>;
using Setters = std::map<QString, Setter>;

int toInt(const QJsonValue& value, int minimum = std::numeric_limits<int>::min());
QString toString(const QJsonValue& value);
// One of the allowed names.
QString toEnum(const QJsonValue& value, const QSet<QString>& allowed);
// An array of allowed names.
QSet<QString> toSet(const QJsonValue& value, const QSet<QString>& allowed);

// Runs the setter of each property; raises EFormDefinitionError naming owner and property when a
// property has no setter or its setter refuses the value.
void applyProperties(const QString& owner, const QJsonObject& properties, const Setters& setters);

} // namespace platform::properties
