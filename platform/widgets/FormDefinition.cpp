#include "FormDefinition.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

namespace platform {

namespace {

const QSet<QString> formKeys{"class", "name", "properties", "components"};
const QSet<QString> componentKeys{"class", "name", "properties"};

[[noreturn]] void fail(const QString& source, const QString& problem) {
    throw EFormDefinitionError(QStringLiteral("Error reading %1: %2").arg(source, problem));
}

// Takes the class, name and properties of one object, refusing keys it does not know, so that a
// misspelt key is found instead of silently ignored.
template <class Definition>
Definition readObject(const QJsonObject& object, const QSet<QString>& keys, const QString& source) {
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!keys.contains(it.key()))
            fail(source, QStringLiteral("unknown key \"%1\"").arg(it.key()));
    Definition definition;
    definition.className = object.value("class").toString();
    definition.name = object.value("name").toString();
    if (definition.className.isEmpty() || definition.name.isEmpty())
        fail(source, QStringLiteral("every object needs a \"class\" and a \"name\""));
    const QJsonValue properties = object.value("properties");
    if (!properties.isUndefined() && !properties.isObject())
        fail(source, QStringLiteral("\"properties\" of %1 is not an object").arg(definition.name));
    definition.properties = properties.toObject();
    return definition;
}

} // namespace

TFormDefinition ParseFormDefinition(const QByteArray& json, const QString& source) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        fail(source, QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset));
    if (!document.isObject())
        fail(source, QStringLiteral("the definition is not a JSON object"));
    const QJsonObject root = document.object();
    auto form = readObject<TFormDefinition>(root, formKeys, source);
    const QJsonValue components = root.value("components");
    if (!components.isUndefined() && !components.isArray())
        fail(source, QStringLiteral("\"components\" is not an array"));
    for (const QJsonValue component : components.toArray()) {
        if (!component.isObject())
            fail(source, QStringLiteral("a component is not an object"));
        form.components.push_back(
            readObject<TComponentDefinition>(component.toObject(), componentKeys, source));
    }
    return form;
}

TFormDefinition ReadFormDefinition(const QString& resourceName) {
    QFile file(QStringLiteral(":/") + resourceName);
    if (!file.open(QIODevice::ReadOnly))
        fail(resourceName, QStringLiteral("the resource does not exist"));
    return ParseFormDefinition(file.readAll(), resourceName);
}

} // namespace platform
