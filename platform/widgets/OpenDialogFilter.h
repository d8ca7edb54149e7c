#pragma once

// The file-open dialog's filter, written as "description|pattern|description|pattern…", where a
// pattern may hold several masks separated by ';' ("*.pwd;*.psw").

#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

struct TFilterEntry {
    QString description; // shown exactly as written, spaces included
    QStringList masks;   // as written
};

// Splits a filter into its entries; a description without a pattern at the end is dropped.
std::vector<TFilterEntry> ParseFilter(const QString& filter);

// The masks as Qt's file dialog must be given them to match as the masks mean: case-blind
// (Qt's own dialog ignores case already) and with "*.*" matching every name, also one without a
// dot, where Qt's "*.*" wants a dot.
QStringList QtNameMasks(const QStringList& masks);

} // namespace platform
