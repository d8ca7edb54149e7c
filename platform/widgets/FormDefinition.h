#pragma once

// A form's stored definition: its class, name and properties, and the components it owns, each
// with a class, a name and properties. Stored as JSON in the program's resources:
//
//   { "class": "TForm1", "name": "Form1", "properties": { "Caption": "…", … },
//     "components": [ { "class": "TButton", "name": "Button1", "properties": { … } }, … ] }

#include "Exceptions.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <vector>

namespace platform {

// A definition that cannot be read or names what does not exist: found when the form is created.
class EFormDefinitionError : public Exception {
public:
    using Exception::Exception;
    explicit EFormDefinitionError(const QString& message) : Exception(message.toStdString()) {}
};

struct TComponentDefinition {
    QString className;
    QString name;
    QJsonObject properties;
};

struct TFormDefinition {
    QString className;
    QString name;
    QJsonObject properties;
    std::vector<TComponentDefinition> components;
};

TFormDefinition ParseFormDefinition(const QByteArray& json, const QString& source);

// Reads the definition stored in the resources under resourceName ("TFORM1").
TFormDefinition ReadFormDefinition(const QString& resourceName);

} // namespace platform
