#pragma once

// The Open dialog's filter as Qt's file dialog takes it.

#include <QStringList>
#include <string>
#include <vector>

namespace platform {

// The masks as Qt's file dialog must be given them to match as the masks mean: case-blind
// (Qt's own dialog ignores case already) and with "*.*" matching every name, also one without a
// dot, where Qt's "*.*" wants a dot.
QStringList QtNameMasks(const std::vector<std::string>& masks);

} // namespace platform
