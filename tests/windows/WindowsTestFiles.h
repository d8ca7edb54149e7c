#pragma once

// What the Windows tests share: a temporary folder of their own, file helpers that take UTF-8
// names and long paths, the system's own error texts, and other programs to run and hold files.

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

namespace windows_testing {

std::wstring wide(const std::string& text);
std::string utf8(const std::wstring& text);
// A UTF-8 name in the \\?\ form, so that no helper is bound by the 260-character limit.
std::wstring longPath(const std::string& path);

// Gives each test a fresh folder, removed with everything in it afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const { return dir_ + "\\" + name; }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool exists(const std::string& path);
// The names in a folder, sorted, as UTF-8.
std::vector<std::string> listFolder(const std::string& dir);
// Opens path with the given sharing and returns the error, or 0 when it could be opened.
DWORD tryOpen(const std::string& path, DWORD access, DWORD sharing);

// FormatMessageW's text for code, without its trailing full stop and line end, as the program
// puts it in its messages.
std::string systemText(DWORD code);
// GetFullPathNameW of a name.
std::string fullPath(const std::string& path);
// A program in the same folder as this test.
std::wstring besideThisProgram(const std::wstring& name);

struct ProgramRun {
    DWORD exitCode = 0;
    std::string out, err;
};
// Runs a command line with its standard output and error in files and no standard input, and
// waits for it (at most a minute).
ProgramRun runProgram(const std::wstring& commandLine);

// Another program holding a file with no sharing until this object goes.
class HeldByAnotherProgram {
public:
    explicit HeldByAnotherProgram(const std::string& path);
    ~HeldByAnotherProgram();
    HeldByAnotherProgram(const HeldByAnotherProgram&) = delete;
    HeldByAnotherProgram& operator=(const HeldByAnotherProgram&) = delete;

private:
    PROCESS_INFORMATION process_{};
};

} // namespace windows_testing
