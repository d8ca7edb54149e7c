// The converter on Windows: names through the wide command line, files other programs hold,
// Ctrl+Break and a kill.

#include "SystemTestFiles.h"

#include <csignal>
#include <gmock/gmock.h>

using namespace testing_support;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class ConvertCliWindowsTest : public TempDirTest {
protected:
    // Runs the converter in the test's folder with arguments given as UTF-8.
    ProgramRun convert(const std::vector<std::string>& arguments) {
        return runProgram(converterCommandLine(arguments), dir());
    }
    const std::string pwd = "{\\pwd";

    // A 3 GiB document, made in an instant (sparse), whose copy takes long enough to be stopped.
    void writeLargeDocument(const std::string& source) {
        HANDLE file =
            ::CreateFileW(wide(source).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ::WriteFile(file, pwd.data(), 5, &written, nullptr);
        LARGE_INTEGER size{};
        size.QuadPart = std::int64_t{3} << 30;
        ::SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
        ::SetEndOfFile(file);
        ::CloseHandle(file);
    }

    // Starts the converter on source, and returns once the new content has a file of its own
    // and the copy is under way.
    PROCESS_INFORMATION startConverting(const std::string& source, DWORD creationFlags) {
        std::wstring line = converterCommandLine({source});
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        EXPECT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, creationFlags,
                                     nullptr, nullptr, &startup, &process))
            << systemText(::GetLastError());
        waitUntil([&] { return listFolder(dir()).size() >= 3; });
        EXPECT_EQ(listFolder(dir()).size(), 3u) << "the copy never got under way";
        return process;
    }
};

// Names reach it whole through the wide command line, and its messages carry them as UTF-8.
TEST_F(ConvertCliWindowsTest, NamesBeyondAscii) {
    const std::string name = "Z\xc3\xbcrich caf\xc3\xa9 \xc3\xb1.pwd"; // Zürich café ñ.pwd
    writeFile(path(name), pwd + "\xe2\x82\xac");
    const std::string missing = "\xce\xb1\xce\xb2\xce\xb3.pwd"; // αβγ.pwd
    const ProgramRun run = convert({name, missing});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(readFile(path(name + ".rtf")), "{\\rtf\xe2\x82\xac");
    EXPECT_EQ(run.err, "quillmark-convert: Cannot open file \"" + path(missing) + "\". " +
                           systemText(ERROR_FILE_NOT_FOUND) + "\r\n");
}

TEST_F(ConvertCliWindowsTest, FilesHeldByAnotherProgramAreLeftAlone) {
    writeFile(path("held.pwd"), pwd + "new");
    writeFile(path("source.pwd"), pwd + "new");
    writeFile(path("source.pwd.rtf"), "old output");
    HeldByAnotherProgram source(path("held.pwd"));
    HeldByAnotherProgram output(path("source.pwd.rtf"));
    const ProgramRun run = convert({"held.pwd", "source.pwd"});
    EXPECT_EQ(run.exitCode, 1u);
    const std::string sharingViolation = systemText(ERROR_SHARING_VIOLATION);
    EXPECT_EQ(run.err, "quillmark-convert: Cannot open file \"" + path("held.pwd") + "\". " +
                           sharingViolation + "\r\nquillmark-convert: Cannot create file \"" +
                           path("source.pwd.rtf") + "\". " + sharingViolation + "\r\n");
    EXPECT_THAT(listFolder(dir()), ElementsAre("held.pwd", "source.pwd", "source.pwd.rtf"));
}

// A document given by its short name is converted to its long name's output, which -n then finds.
TEST_F(ConvertCliWindowsTest, AShortNameGivesTheOutputOfTheLongName) {
    writeFile(path("long document name.pwd"), pwd + "new");
    const std::string shortened = shortPath(path("long document name.pwd"));
    if (shortened == path("long document name.pwd"))
        GTEST_SKIP() << "this file system keeps no short names";
    const std::string given = shortened.substr(shortened.find_last_of('\\') + 1);
    const ProgramRun converted = convert({given});
    EXPECT_EQ(converted.exitCode, 0u) << converted.err;
    EXPECT_EQ(readFile(path("long document name.pwd.rtf")), "{\\rtfnew");
    const ProgramRun skipped = convert({"-n", given});
    EXPECT_EQ(skipped.exitCode, 0u);
    EXPECT_EQ(skipped.err, "quillmark-convert: not overwriting 'long document name.pwd.rtf'\r\n");
    EXPECT_THAT(listFolder(dir()),
                ElementsAre("long document name.pwd", "long document name.pwd.rtf"));
}

// Ctrl+Break ends it the careful way: the file under way is not published, the old output
// stays, and the status says which signal it was.
TEST_F(ConvertCliWindowsTest, CtrlBreakStopsTheConversionUnderWay) {
    const std::string source = path("large.pwd");
    writeLargeDocument(source);
    writeFile(source + ".rtf", "old output");
    // Ctrl+Break travels through a console: the converter shares this test's, made if need be.
    if (!::GetConsoleWindow())
        ::AllocConsole();
    const PROCESS_INFORMATION process = startConverting(source, CREATE_NEW_PROCESS_GROUP);
    ASSERT_TRUE(process.hProcess);
    const bool sent = ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process.dwProcessId);
    const DWORD sendError = ::GetLastError();
    if (!sent)
        ::TerminateProcess(process.hProcess, 255);
    ASSERT_EQ(::WaitForSingleObject(process.hProcess, 60'000), WAIT_OBJECT_0);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    if (!sent)
        GTEST_SKIP() << "no console to send Ctrl+Break through: " << systemText(sendError);
    EXPECT_EQ(status, 128u + SIGBREAK);
    EXPECT_EQ(readFile(source + ".rtf"), "old output");
    EXPECT_THAT(listFolder(dir()), ElementsAre("large.pwd", "large.pwd.rtf"));
}

// Killed outright in the middle of a copy, as Task Manager or a failed system call ends a
// program, it has no say: the system deletes the new content's file as it closes its handle, and
// the old output stays as the only trace.
TEST_F(ConvertCliWindowsTest, AKilledConversionLeavesNothingBehind) {
    const std::string source = path("large.pwd");
    writeLargeDocument(source);
    writeFile(source + ".rtf", "old output");
    const PROCESS_INFORMATION process = startConverting(source, 0);
    ASSERT_TRUE(process.hProcess);
    ::TerminateProcess(process.hProcess, 9);
    ASSERT_EQ(::WaitForSingleObject(process.hProcess, 60'000), WAIT_OBJECT_0);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    EXPECT_THAT(listFolder(dir()), ElementsAre("large.pwd", "large.pwd.rtf"));
    EXPECT_EQ(readFile(source + ".rtf"), "old output");
}

} // namespace
