#include "OpenDialogFilter.h"

namespace platform {

std::vector<TFilterEntry> ParseFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    std::vector<TFilterEntry> entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks;
        for (const QString& mask : parts[i + 1].split(u';', Qt::SkipEmptyParts))
            if (!mask.trimmed().isEmpty())
                masks << mask.trimmed();
        entries.push_back({parts[i], masks});
    }
    return entries;
}

QStringList QtNameMasks(const QStringList& masks) {
    QStringList result;
    for (const QString& mask : masks)
        result << (mask == u"*.*" ? QStringLiteral("*") : mask);
    return result;
}

} // namespace platform
