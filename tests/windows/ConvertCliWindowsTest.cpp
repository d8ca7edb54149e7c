/*
 * Runs the built converter as a separate process on real files and judges it by its exit status,
 * its text and what is left in the folder. A test fills a temporary folder, starts the program
 * there and compares the results byte for byte. The status is 0 when nothing failed, 1 when a file
 * or the output folder did, 2 when the command line is wrong, and 128 plus the signal's number
 * after a stop. One test starts the process by itself, because it has to interrupt the program
 * while it works.
 */
#include "WindowsTestFiles.h"

#include <csignal>
#include <gmock/gmock.h>

using namespace windows_testing;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class WindowsConvertCliTest : public TempDirTest {
protected:
    // Runs the converter in the test's folder with arguments given as UTF-8, each quoted.
    ProgramRun convert(const std::vector<std::string>& arguments) {
        // Arguments are put between quotes but not escaped, so they must contain no quote and not
        // end in a backslash, which would swallow the closing one.
        std::wstring line = L"\"" + besideThisProgram(L"quillmark-convert.exe") + L"\"";
        for (const std::string& argument : arguments)
            line += L" \"" + wide(argument) + L"\"";
        // The child process inherits this process's current folder, so relative names such as
        // good.pwd work only if it is changed before the start.
        if (!::SetCurrentDirectoryW(wide(dir()).c_str()))
            ADD_FAILURE() << "cannot enter " << dir();
        // The folder is left again right after the run, as Windows does not remove a folder that
        // is a process's current one.
        ProgramRun run = runProgram(line);
        ::SetCurrentDirectoryW(L"C:\\");
        return run;
    }
    // The five bytes a document must start with; the converter writes {\rtf in their place and
    // copies the rest.
    const std::string pwd = "{\\pwd";
};

// Redirected, its text is UTF-8 with Windows' line ends.
TEST_F(WindowsConvertCliTest, ExitStatusAndMessages) {
    writeFile(path("good.pwd"), pwd + "body");
    writeFile(path("plain.txt"), "hello");
    struct Case {
        std::vector<std::string> arguments;
        DWORD status;
        std::string out, err;
    };
    const std::string tryHelp = "Try 'quillmark-convert --help' for more information.\r\n";
    const Case cases[] = {
        {{}, 2, "", "quillmark-convert: missing file operand\r\n" + tryHelp},
        {{"--output-dir="},
         2,
         "",
         "quillmark-convert: the output folder must not be empty\r\n" + tryHelp},
        {{"--version"}, 0, "quillmark-convert " QUILLMARK_VERSION "\r\n", ""},
        {{"good.pwd"}, 0, "", ""},
        {{"missing.pwd", "good.pwd"},
         1,
         "",
         "quillmark-convert: Cannot open file \"" + path("missing.pwd") + "\". " +
             systemText(ERROR_FILE_NOT_FOUND) + "\r\n"},
        {{"plain.txt"},
         1,
         "",
         "quillmark-convert: plain.txt: This file is not \"Pocket PC Word\" format!\r\n"},
        {{"-d", "no such folder", "good.pwd"},
         1,
         "",
         "quillmark-convert: output folder 'no such folder': " + systemText(ERROR_FILE_NOT_FOUND) +
             "\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        ::DeleteFileW(wide(path("good.pwd.rtf")).c_str());
        // The output was deleted just before, so finding it afterwards proves that this run made
        // it.
        const ProgramRun run = convert(c.arguments);
        EXPECT_EQ(run.exitCode, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        // The status is tested first because the row without arguments has no back() to read; its
        // status of 2 stops the expression there. Status 1 does not rule out an output: after
        // missing.pwd, good.pwd is still converted. In the -d row the folder is missing, so
        // nothing is.
        const bool converted = c.status != 2 && c.arguments.back() == "good.pwd";
        EXPECT_EQ(exists(path("good.pwd.rtf")), converted && c.arguments[0] != "-d");
        EXPECT_FALSE(exists(path("plain.txt.rtf")));
    }
}

// Names reach it whole through the wide command line, and its messages carry them as UTF-8.
TEST_F(WindowsConvertCliTest, NamesBeyondAscii) {
    // The names are written as UTF-8 bytes, so they do not depend on how the compiler reads this
    // source. Together they fit neither the Western code page, which has no Greek letters, nor the
    // Greek one, which has no ü, so a detour through either would damage one of them.
    const std::string name = "Z\xc3\xbcrich caf\xc3\xa9 \xc3\xb1.pwd"; // Zürich café ñ.pwd
    writeFile(path(name), pwd + "\xe2\x82\xac");
    const std::string missing = "\xce\xb1\xce\xb2\xce\xb3.pwd"; // αβγ.pwd
    const ProgramRun run = convert({name, missing});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(readFile(path(name + ".rtf")), "{\\rtf\xe2\x82\xac");
    EXPECT_EQ(run.err, "quillmark-convert: Cannot open file \"" + path(missing) + "\". " +
                           systemText(ERROR_FILE_NOT_FOUND) + "\r\n");
}

TEST_F(WindowsConvertCliTest, FilesHeldByAnotherProgramAreLeftAlone) {
    writeFile(path("held.pwd"), pwd + "new");
    writeFile(path("source.pwd"), pwd + "new");
    writeFile(path("source.pwd.rtf"), "old output");
    // Both files stay held until the test ends, one as a source and one as an output. The single
    // run must report each in turn: the first failure does not stop the second file from being
    // tried.
    HeldByAnotherProgram source(path("held.pwd"));
    HeldByAnotherProgram output(path("source.pwd.rtf"));
    const ProgramRun run = convert({"held.pwd", "source.pwd"});
    EXPECT_EQ(run.exitCode, 1u);
    const std::string sharingViolation = systemText(ERROR_SHARING_VIOLATION);
    EXPECT_EQ(run.err, "quillmark-convert: Cannot open file \"" + path("held.pwd") + "\". " +
                           sharingViolation + "\r\nquillmark-convert: Cannot create file \"" +
                           path("source.pwd.rtf") + "\". " + sharingViolation + "\r\n");
    // No fourth file may remain: the new content that could not replace the held output is cleared
    // away.
    EXPECT_THAT(listFolder(dir()), ElementsAre("held.pwd", "source.pwd", "source.pwd.rtf"));
}

TEST_F(WindowsConvertCliTest, NoClobberKeepsAnExistingOutput) {
    writeFile(path("a.pwd"), pwd + "new");
    writeFile(path("a.pwd.rtf"), "old output");
    const ProgramRun run = convert({"-n", "a.pwd"});
    // Skipping an existing output at the user's wish is no failure, so the status stays 0 although
    // a note is printed.
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.err, "quillmark-convert: not overwriting 'a.pwd.rtf'\r\n");
    EXPECT_EQ(readFile(path("a.pwd.rtf")), "old output");
}

// Into one output folder, a second document of the same name must not replace what the first
// has just made: that takes telling files apart by their identity on Windows too.
TEST_F(WindowsConvertCliTest, OneOutputFolderNeverLosesAJustMadeOutput) {
    for (const char* folder : {"archive", "archive2", "out"})
        ASSERT_TRUE(::CreateDirectoryW(wide(path(folder)).c_str(), nullptr));
    writeFile(path("archive\\a.pwd"), pwd + " first a}");
    writeFile(path("archive2\\a.pwd"), pwd + " second a}");
    // This output dates from before the run, so it may be replaced; only one made during the same
    // run is protected.
    writeFile(path("out\\b.pwd.rtf"), "an older output");
    writeFile(path("archive\\b.pwd"), pwd + " b}");
    // The clash comes last: archive2\a.pwd would land on the out\a.pwd.rtf that archive\a.pwd has
    // just produced.
    const ProgramRun run =
        convert({"-d", "out", "archive\\a.pwd", "archive\\b.pwd", "archive2\\a.pwd"});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.err, "quillmark-convert: 'archive2\\a.pwd': will not overwrite just-created "
                       "'out\\a.pwd.rtf'\r\n");
    EXPECT_EQ(readFile(path("out\\a.pwd.rtf")), "{\\rtf first a}");
    EXPECT_EQ(readFile(path("out\\b.pwd.rtf")), "{\\rtf b}");
    // The second pass would only make the same output from the same source, so nothing can be
    // lost.
    EXPECT_EQ(convert({"-d", "out", "archive\\b.pwd", "archive\\b.pwd"}).exitCode, 0u)
        << "the same document twice is no clash";
}

// Ctrl+Break ends it the careful way: the file under way is not published, the old output
// stays, and the status says which signal it was.
TEST_F(WindowsConvertCliTest, CtrlBreakStopsTheConversionUnderWay) {
    const std::string source = path("large.pwd");
    {
        HANDLE file =
            ::CreateFileW(wide(source).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ::WriteFile(file, pwd.data(), 5, &written, nullptr);
        LARGE_INTEGER size{};
        // Moving the end of the file makes it 3 GiB without writing that much, large enough for
        // the copy to be still running when the signal arrives.
        size.QuadPart = std::int64_t{3} << 30;
        ::SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
        ::SetEndOfFile(file);
        ::CloseHandle(file);
    }
    writeFile(source + ".rtf", "old output");
    // Ctrl+Break travels through a console: the converter shares this test's, made if need be.
    if (!::GetConsoleWindow())
        ::AllocConsole();
    std::wstring line =
        L"\"" + besideThisProgram(L"quillmark-convert.exe") + L"\" \"" + wide(source) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // A process group of its own lets the event be aimed at the converter by its process id,
    // without stopping this test as well. CreateProcessW may change the command line in place, so
    // it gets a writable buffer.
    ASSERT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                                 CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &process));
    // Once the new content has a file of its own, the copy is under way.
    for (int wait = 0; wait < 500 && listFolder(dir()).size() < 3; ++wait)
        ::Sleep(10);
    // The wait for the third file gives up after 500 turns of 10 ms, about five seconds, and the
    // event is sent either way.
    const bool sent = ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process.dwProcessId);
    // Read at once, before the calls below can overwrite it.
    const DWORD sendError = ::GetLastError();
    if (!sent)
        ::TerminateProcess(process.hProcess, 255);
    // Waited for even when the event could not be sent, so that the process has ended before its
    // handles are closed.
    ASSERT_EQ(::WaitForSingleObject(process.hProcess, 60'000), WAIT_OBJECT_0);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // The skip comes only after the process has ended and its handles are closed, since it leaves
    // the test at once.
    if (!sent)
        GTEST_SKIP() << "no console to send Ctrl+Break through: " << systemText(sendError);
    // SIGBREAK is 21 on Windows, so the status is 149.
    EXPECT_EQ(status, 128u + SIGBREAK);
    EXPECT_EQ(readFile(source + ".rtf"), "old output");
    EXPECT_THAT(listFolder(dir()), ElementsAre("large.pwd", "large.pwd.rtf"));
}

} // namespace
