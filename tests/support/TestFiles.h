#pragma once

// What the tests share on every system: a temporary folder of their own, small file helpers,
// the converter run as a user runs it, and the system's texts for the failures both systems
// have. One implementation per system (Unix/, Windows/, Browser/: the browser back end's tests
// under node), with what Unix and node share in PlainFiles.cpp; what only one system has is in
// its SystemTestFiles.h.

#include <chrono>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace testing_support {

#ifdef _WIN32
inline constexpr char separator = '\\';
inline constexpr char lineEnd[] = "\r\n"; // what a program's redirected text ends its lines with
#else
inline constexpr char separator = '/';
inline constexpr char lineEnd[] = "\n";
#endif

// Gives each test a fresh folder, removed with everything in it afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Where the test's folder is made; the system's temporary folder unless a test needs room.
    virtual std::string parentFolder() const;

    // path("memo.pwd") is that name inside the test's folder; "a/b" names take the system's
    // separator.
    std::string path(const std::string& name) const;
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

// A relative name with the system's separator in place of each '/'.
std::string nativeName(std::string name);

// size bytes for a document's body, each differing from the bytes one pass or one slice away,
// so that a byte copied from the wrong place shows.
inline std::string bodyOf(std::int64_t size) {
    std::string body(static_cast<size_t>(size), '\0');
    for (std::int64_t i = 0; i < size; ++i)
        body[static_cast<size_t>(i)] = static_cast<char>(i * 131 + i / 4093);
    return body;
}

void writeFile(const std::string& path, const std::string& bytes);
// A new file of size bytes, sparse where the system allows (so quickly made, whatever its size),
// zero everywhere but at the pieces given, each written at its offset.
struct FilePiece {
    std::int64_t offset;
    std::string bytes;
};
void writeSparseFile(const std::string& path, std::int64_t size,
                     const std::vector<FilePiece>& pieces);
void appendFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool exists(const std::string& path);
void makeFolder(const std::string& path);
void removeFile(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> listFolder(const std::string& dir);

// Looks at done until it holds, or until limit has passed; between two looks pause runs (a
// short sleep, unless the test must keep an event loop turning). Whether done came to hold. The
// one way the tests wait: on a condition, never for a set time.
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(30),
               const std::function<void()>& pause = {});

// Whether another program could open the file now as the program opens a document: false
// while the program holds it.
bool openableByAnotherProgram(const std::string& path);

// The failures that both systems report, and the system's own text for each as the program puts
// it in its messages (no full stop).
enum class Failure { FileNotFound, FolderNotFound };
std::string failureText(Failure failure);

struct ConverterRun {
    int exitCode = -1;
    std::string out, err;
};
// Runs the converter in folder with the given arguments and no standard input, and waits for it.
ConverterRun runConverter(const std::string& folder, const std::vector<std::string>& arguments);

} // namespace testing_support
