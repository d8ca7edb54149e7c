// The tests' folder, file contents and names where the C++ library reaches every file by the name
// given, with nothing to translate, and the system's texts are the C library's (Unix, and the
// browser's tests under node): shared by those two. Each has its own TearDown.

#include "TestFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_support {

std::string TempDirTest::parentFolder() const {
    return std::filesystem::temp_directory_path();
}

void TempDirTest::SetUp() {
    std::string pattern = parentFolder() + "/quillmark-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
}

std::string TempDirTest::path(const std::string& name) const {
    return dir_ + "/" + name;
}

bool exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

std::vector<std::string> listFolder(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string failureText(Failure failure) {
    switch (failure) {
    case Failure::FileNotFound:
    case Failure::FolderNotFound:
        return std::strerror(ENOENT);
    }
    return {};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

void appendFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string nativeName(std::string name) {
    return name;
}

} // namespace testing_support
