#pragma once

// What only the Windows tests need: UTF-16 and long paths, the system's own error texts, and
// other programs to run and to hold files.

#include "TestFiles.h"

#include <cstdint>
#include <string>
#include <vector>
#include <windows.h>

namespace testing_support {

std::wstring wide(const std::string& text);
std::string utf8(const std::wstring& text);
// A UTF-8 name in the \\?\ form, so that no helper is bound by the 260-character limit.
std::wstring longPath(const std::string& path);

// Opens path with the given sharing and returns the error, or 0 when it could be opened.
DWORD tryOpen(const std::string& path, DWORD access, DWORD sharing);

// FormatMessageW's text for code, without its trailing full stop and line end, as the program
// puts it in its messages.
std::string systemText(DWORD code);
// GetFullPathNameW of a name.
std::string fullPath(const std::string& path);
// The short (8.3) form of an existing file's path; the path itself where the file system keeps
// no short names.
std::string shortPath(const std::string& path);
// A program in the same folder as this test.
std::wstring besideThisProgram(const std::wstring& name);

struct ProgramRun {
    DWORD exitCode = 0;
    std::string out, err;
};
// Runs a command line with its standard output and error in files and no standard input, in
// folder when one is given, and waits for it (at most a minute).
ProgramRun runProgram(const std::wstring& commandLine, const std::string& folder = {});
// An argument as a command line carries it, whatever quotes and backslashes it holds.
std::wstring quotedArgument(const std::wstring& argument);
// The command line that runs the converter beside this program with arguments given as UTF-8.
std::wstring converterCommandLine(const std::vector<std::string>& arguments);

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

} // namespace testing_support
