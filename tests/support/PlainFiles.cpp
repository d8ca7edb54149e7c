// File contents and names where the C++ library's streams reach every file by the name given,
// with nothing to translate (Unix, and the browser's tests under node): shared by those two.

#include "TestFiles.h"

#include <fstream>
#include <sstream>

namespace testing_support {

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
