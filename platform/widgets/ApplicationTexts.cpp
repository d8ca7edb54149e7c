#include "ApplicationTexts.h"

#include "BackEnd.h"

namespace platform {

std::string ErrorBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + '.';
    return message;
}

std::string ApplicationTitleFromPath(std::string_view path, std::string_view separators) {
    const auto lastSeparator = path.find_last_of(separators);
    std::string_view name = lastSeparator == path.npos ? path : path.substr(lastSeparator + 1);
    // Linux marks the link to a program file that was replaced while it runs.
    if (name.ends_with(" (deleted)"))
        name.remove_suffix(10);
    name = name.substr(0, name.find('.'));
    if (name.empty())
        return {};
    // The first character keeps its case whole, however many bytes of UTF-8 it takes.
    std::size_t firstLength = 1;
    while (firstLength < name.size() && (name[firstLength] & 0xC0) == 0x80)
        ++firstLength;
    return std::string(name.substr(0, firstLength)) + LowerCaseText(name.substr(firstLength));
}

std::string ApplicationTitle() {
    return ApplicationTitleFromPath(ProgramPath(), ProgramPathSeparators);
}

std::string CommandName() {
    return LowerCaseText(ApplicationTitle());
}

std::vector<std::string> FilesFromArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        if (argument.empty()) // names no file
            continue;
        if (optionsEnded || argument[0] != '-')
            files.push_back(argument);
        else if (argument == "--")
            optionsEnded = true;
    }
    return files;
}

} // namespace platform
