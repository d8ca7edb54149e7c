#include "Resources.h"

#include <QFile>

namespace platform {

// Qt's resource system, where each file is reached as ":/NAME".
std::optional<std::string> ReadDataResource(const std::string& name) {
    QFile file(QStringLiteral(":/") + QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll().toStdString();
}

bool IconResourceExists(const std::string& name) {
    return QFile::exists(QStringLiteral(":/") + QString::fromStdString(name));
}

} // namespace platform
