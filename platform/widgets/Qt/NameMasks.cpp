/*
 * Translates the masks one for one, in order; only an exact "*.*" is replaced.
 */
#include "NameMasks.h"

namespace platform {

QStringList QtNameMasks(const std::vector<std::string>& masks) {
    QStringList result;
    for (const std::string& mask : masks)
        result << (mask == "*.*" ? QStringLiteral("*") : QString::fromStdString(mask));
    return result;
}

} // namespace platform
