#include "PropertyValues.h"

#include <QJsonArray>
#include <QJsonObject>

namespace platform::properties {

int toInt(const QJsonValue& value, int minimum) {
    const double number = value.toDouble();
    if (!value.isDouble() || number < minimum || number > std::numeric_limits<int>::max() ||
        number != static_cast<int>(number))
        throw InvalidValue{};
    return static_cast<int>(number);
}

QString toString(const QJsonValue& value) {
    if (!value.isString())
        throw InvalidValue{};
    return value.toString();
}

QString toEnum(const QJsonValue& value, const QSet<QString>& allowed) {
    const QString name = toString(value);
    if (!allowed.contains(name))
        throw InvalidValue{};
    return name;
}

QSet<QString> toSet(const QJsonValue& value, const QSet<QString>& allowed) {
    if (!value.isArray())
        throw InvalidValue{};
    QSet<QString> members;
    for (const QJsonValue member : value.toArray())
        members.insert(toEnum(member, allowed));
    return members;
}

void applyProperties(const QString& owner, const QJsonObject& properties, const Setters& setters) {
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        const auto setter = setters.find(it.key());
        if (setter == setters.end())
            throw EFormDefinitionError(
                QStringLiteral("Error reading %1.%2: Property %2 does not exist")
                    .arg(owner, it.key()));
        try {
            setter->second(it.value());
        } catch (const InvalidValue&) {
            throw EFormDefinitionError(
                QStringLiteral("Error reading %1.%2: Invalid property value").arg(owner, it.key()));
        }
    }
}

} // namespace platform::properties
