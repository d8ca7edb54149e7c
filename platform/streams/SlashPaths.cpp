// Names on the systems whose paths are separated by '/' alone and have one spelling per name
// (Unix, and the browser's names): shared by their back ends.

#include "SlashPaths.h"

#include "platform/streams/Files.h"

namespace platform::io {

std::string longFileName(const std::string& path) {
    return path;
}

std::string fileNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string pathInFolder(const std::string& folder, const std::string& name) {
    return folder + (folder.ends_with('/') ? "" : "/") + name;
}

} // namespace platform::io
