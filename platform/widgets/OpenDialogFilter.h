#pragma once

// The file-open dialog's filter, written as "description|pattern|description|pattern…", where a
// pattern may hold several masks separated by ';' ("*.pwd;*.psw").

#include <string>
#include <vector>

namespace platform {

struct FilterEntry {
    std::string description;        // shown exactly as written, spaces included
    std::vector<std::string> masks; // as written, without surrounding spaces
};

// Splits a filter into its entries; a description without a pattern at the end is dropped.
std::vector<FilterEntry> ParseFilter(const std::string& filter);

} // namespace platform
