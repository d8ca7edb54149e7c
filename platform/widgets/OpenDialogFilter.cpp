#include "OpenDialogFilter.h"

namespace platform {

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != text.npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

std::string trimmed(const std::string& text) {
    const char* space = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(space);
    return first == text.npos ? "" : text.substr(first, text.find_last_not_of(space) - first + 1);
}

} // namespace

std::vector<FilterEntry> ParseFilter(const std::string& filter) {
    const std::vector<std::string> parts = split(filter, '|');
    std::vector<FilterEntry> entries;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::vector<std::string> masks;
        for (const std::string& mask : split(parts[i + 1], ';'))
            if (!trimmed(mask).empty())
                masks.push_back(trimmed(mask));
        entries.push_back({parts[i], masks});
    }
    return entries;
}

} // namespace platform
