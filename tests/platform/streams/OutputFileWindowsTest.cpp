#include "StreamErrors.h"
#include "SystemTestFiles.h"
#include "platform/streams/Files.h"
#include "platform/streams/Streams.h"

#include <chrono>
#include <cstring>
#include <gmock/gmock.h>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>
#include <winioctl.h>

using namespace testing_support;
using platform::EFCreateError;
using platform::TCreateOptions;
using platform::TFileMode;
using platform::TFileStream;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

const DWORD everySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class OutputFileWindowsTest : public TempDirTest {};

// Puts a reparse point with tag and data on path, as mklink /J or a file system's own filter
// does; false where the system sets none.
bool setReparsePoint(const std::string& path, DWORD tag, const std::vector<char>& data) {
    HANDLE file = ::CreateFileW(longPath(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // A tag of Microsoft's has a short header; any other tag carries a GUID of its owner too.
    const bool microsoft = IsReparseTagMicrosoft(tag);
    const std::size_t header = microsoft ? 8 : REPARSE_GUID_DATA_BUFFER_HEADER_SIZE;
    std::vector<char> buffer(header + data.size());
    auto* reparse = reinterpret_cast<REPARSE_GUID_DATA_BUFFER*>(buffer.data());
    reparse->ReparseTag = tag;
    reparse->ReparseDataLength = static_cast<WORD>(data.size());
    if (!microsoft)
        reparse->ReparseGuid = {0x5a1c0ffe, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    std::memcpy(buffer.data() + header, data.data(), data.size());
    DWORD returned = 0;
    const bool set =
        ::DeviceIoControl(file, FSCTL_SET_REPARSE_POINT, buffer.data(),
                          static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    ::SetLastError(error);
    return set;
}

// A junction's reparse data: where it leads, as the system and as a listing show it.
std::vector<char> junctionTo(const std::string& folder) {
    const std::wstring target = L"\\??\\" + wide(fullPath(folder));
    const auto bytes = static_cast<WORD>(target.size() * sizeof(wchar_t));
    const WORD offsets[4] = {0, bytes, static_cast<WORD>(bytes + sizeof(wchar_t)), bytes};
    std::vector<char> data(sizeof offsets + 2 * (bytes + sizeof(wchar_t)), '\0');
    std::memcpy(data.data(), offsets, sizeof offsets);
    std::memcpy(data.data() + sizeof offsets, target.data(), bytes);
    std::memcpy(data.data() + sizeof offsets + bytes + sizeof(wchar_t), target.data(), bytes);
    return data;
}

TEST_F(OutputFileWindowsTest, OutputsThatCannotBeWrittenAreRefusedUntouched) {
    const std::string readOnly = path("read-only.rtf");
    writeFile(readOnly, "kept");
    ASSERT_TRUE(::SetFileAttributesW(wide(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string held = path("held.rtf");
    writeFile(held, "kept");
    HeldByAnotherProgram other(held);
    ASSERT_TRUE(::CreateDirectoryW(wide(path("folder.rtf")).c_str(), nullptr));
    struct Case {
        std::string output;
        DWORD error;
    };
    const Case cases[] = {{readOnly, ERROR_ACCESS_DENIED},
                          {held, ERROR_SHARING_VIOLATION},
                          {path("folder.rtf"), ERROR_ACCESS_DENIED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        try {
            TFileStream stream(c.output, TFileMode::fmCreate);
            ADD_FAILURE() << "created";
        } catch (const EFCreateError& error) {
            EXPECT_EQ(error.Message(),
                      "Cannot create file \"" + c.output + "\". " + systemText(c.error));
        }
    }
    ::SetFileAttributesW(wide(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(readFile(readOnly), "kept");
    EXPECT_THAT(listFolder(dir()), ElementsAre("folder.rtf", "held.rtf", "read-only.rtf"));
}

// The held old output may still be renamed by another program; a file then put at its name is
// not replaced by one it never saw.
TEST_F(OutputFileWindowsTest, AFilePutAtTheNameMeanwhileIsNotReplaced) {
    const std::string output = path("memo.pwd.rtf");
    writeFile(output, "old output");
    auto stream = std::make_unique<TFileStream>(output, TFileMode::fmCreate);
    stream->WriteBuffer("{\\rtfnew", 8);
    ASSERT_TRUE(::MoveFileW(wide(output).c_str(), wide(path("moved.rtf")).c_str()))
        << systemText(::GetLastError());
    writeFile(output, "another program's");
    try {
        stream->Commit();
        ADD_FAILURE() << "committed";
    } catch (const EFCreateError& error) {
        EXPECT_THAT(error.Message(), HasSubstr("put a file of that name there meanwhile"));
    }
    stream.reset();
    EXPECT_EQ(readFile(output), "another program's");
    EXPECT_EQ(readFile(path("moved.rtf")), "old output");
}

// Runs output_until_killed (see its file) with arguments until it reaches its moment and kills it
// there, as a user or the system ends a program. Returns the names in folder at that moment.
std::vector<std::string> killedAt(const std::vector<std::string>& arguments,
                                  const std::string& folder) {
    static int runs = 0;
    const std::wstring event = L"Local\\quillmark-test-" +
                               std::to_wstring(::GetCurrentProcessId()) + L"-" +
                               std::to_wstring(++runs);
    HANDLE reached = ::CreateEventW(nullptr, TRUE, FALSE, event.c_str());
    EXPECT_TRUE(reached) << systemText(::GetLastError());
    std::wstring line = quotedArgument(besideThisProgram(L"output_until_killed.exe"));
    for (const std::string& argument : arguments)
        line += L" " + quotedArgument(wide(argument));
    line += L" " + quotedArgument(event);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
        ADD_FAILURE() << "cannot start output_until_killed.exe: " << systemText(::GetLastError());
        ::CloseHandle(reached);
        return {};
    }
    const HANDLE either[] = {reached, process.hProcess};
    const DWORD waited = ::WaitForMultipleObjects(2, either, FALSE, 60'000);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(waited, WAIT_OBJECT_0)
        << "output_until_killed.exe ended (" << exitCode << ") or hung before its moment";
    const std::vector<std::string> names = listFolder(folder);
    ::TerminateProcess(process.hProcess, 9);
    EXPECT_EQ(::WaitForSingleObject(process.hProcess, 10'000), WAIT_OBJECT_0);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(reached);
    return names;
}

// The names in folder once it holds no more than expected, or after a few seconds: the system
// lets a killed program's files go as it ends it.
std::vector<std::string> namesLeft(const std::string& folder,
                                   const std::vector<std::string>& expected) {
    std::vector<std::string> names;
    waitUntil([&] { return (names = listFolder(folder)) == expected; }, std::chrono::seconds(5));
    return names;
}

// A program killed while it makes an output leaves the folder as it found it, or as other
// programs made it meanwhile: its new file is marked for deletion before the mark of the
// document is copied to it, and stays marked until just before it takes its name, through the
// checks that can still fail and after a rename that failed.
TEST_F(OutputFileWindowsTest, AProgramKilledBeforeItsOutputIsPublishedLeavesNothing) {
    struct Case {
        const char* moment;
        const char* oldOutput;
        std::vector<std::string> left;
        const char* outputThen; // what the output's name holds in the end
    };
    const Case cases[] = {
        {"mark-copy", nullptr, {"memo.pwd"}, nullptr},
        {"mark-copy", "old", {"memo.pwd", "memo.pwd.rtf"}, "old"},
        {"replaced", "old", {"memo.pwd", "memo.pwd.rtf", "memo.pwd.rtf.old"}, "another program's"},
        {"name-taken", nullptr, {"memo.pwd", "memo.pwd.rtf"}, "another program's"},
    };
    for (const Case& c : cases) {
        const std::string folder = path(std::string(c.moment) + (c.oldOutput ? " old" : ""));
        SCOPED_TRACE(folder);
        makeFolder(folder);
        const std::string source = folder + "\\memo.pwd", output = folder + "\\memo.pwd.rtf";
        writeFile(source, "{\\pwd new");
        if (c.oldOutput)
            writeFile(output, c.oldOutput);
        const bool inTheCopy = std::string(c.moment) == "mark-copy";
        std::vector<std::string> arguments{c.moment, output};
        if (inTheCopy)
            arguments.push_back(source);
        const std::vector<std::string> atTheMoment = killedAt(arguments, folder);
        // After a failed publish it may be gone already; in the copy it is there.
        if (inTheCopy) {
            EXPECT_THAT(atTheMoment, Contains(StartsWith(".memo.pwd.rtf.")));
        }
        EXPECT_EQ(namesLeft(folder, c.left), c.left);
        if (c.outputThen) {
            EXPECT_EQ(readFile(output), c.outputThen);
        }
    }
}

TEST_F(OutputFileWindowsTest, ALinkIsNeverWrittenThrough) {
    const std::string target = path("target.rtf");
    writeFile(target, "kept");
    const std::string link = path("link.rtf");
    const bool made = ::CreateSymbolicLinkW(wide(link).c_str(), wide(target).c_str(), 0);
    const DWORD attributes = ::GetFileAttributesW(wide(link).c_str());
    if (!made || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        GTEST_SKIP() << "this system makes no symbolic links that show as such";
    try {
        TFileStream stream(link, TFileMode::fmCreate);
        ADD_FAILURE() << "created";
    } catch (const EFCreateError& error) {
        EXPECT_THAT(error.Message(), testing::EndsWith(". Is a symbolic link"));
    }
    EXPECT_EQ(readFile(target), "kept");
}

// Only a reparse point that makes the name lead elsewhere is a link: a junction is refused as a
// symbolic link is, while a file that the file system keeps its own way (deduplicated, tiered,
// compressed: a reparse point that is no name surrogate) is replaced as any other file.
TEST_F(OutputFileWindowsTest, OnlyReparsePointsThatLeadElsewhereAreLinks) {
    makeFolder(path("target"));
    makeFolder(path("junction.rtf"));
    if (!setReparsePoint(path("junction.rtf"), IO_REPARSE_TAG_MOUNT_POINT,
                         junctionTo(path("target"))))
        GTEST_SKIP() << "this system puts no reparse points on files (Wine puts none): "
                     << systemText(::GetLastError());
    const std::string keptItsOwnWay = path("kept its own way.rtf");
    writeFile(keptItsOwnWay, "old");
    constexpr DWORD notANameSurrogate = 0x00001234;
    if (!setReparsePoint(keptItsOwnWay, notANameSurrogate, {'d', 'a', 't', 'a'}))
        GTEST_SKIP() << "this system takes no reparse point of another tag than its own: "
                     << systemText(::GetLastError());

    EXPECT_THAT(createErrorOf(path("junction.rtf")), testing::EndsWith(". Is a symbolic link"));
    EXPECT_THAT(listFolder(path("target")), ElementsAre());
    {
        TFileStream stream(keptItsOwnWay, TFileMode::fmCreate);
        stream.WriteBuffer("new", 3);
        stream.Commit();
    }
    EXPECT_EQ(readFile(keptItsOwnWay), "new");
}

// An output asked for by a name that is the short name of a file named otherwise would replace
// that file: refused, and the file kept.
TEST_F(OutputFileWindowsTest, AnotherFilesShortNameIsRefused) {
    const std::string other = path("report for the board.rtf");
    writeFile(other, "kept");
    const std::string shortened = shortPath(other);
    if (shortened == other)
        GTEST_SKIP() << "this file system keeps no short names";
    EXPECT_EQ(createErrorOf(shortened),
              "Cannot create file \"" + shortened + "\". Is the short name of another file");
    EXPECT_EQ(readFile(other), "kept");
    EXPECT_THAT(listFolder(dir()), ElementsAre("report for the board.rtf"));
}

// A run's output folder is held: it can be neither renamed nor removed meanwhile, so it cannot be
// swapped for another folder or a junction to one, while outputs are made and replaced in it as
// ever.
TEST_F(OutputFileWindowsTest, TheOutputFolderIsHeldForTheRun) {
    makeFolder(path("out"));
    writeFile(path("out/memo.pwd.rtf"), "old");
    platform::io::OutputFolder folder;
    ASSERT_FALSE(folder.hold(path("out")));
    for (const char* what : {"replaced", "new"}) {
        SCOPED_TRACE(what);
        platform::TFileStream output(path("out/memo.pwd.rtf"), platform::TFileMode::fmCreate);
        output.WriteBuffer("{\\rtf new", 9);
        output.Commit();
        EXPECT_EQ(readFile(path("out/memo.pwd.rtf")), "{\\rtf new");
        removeFile(path("out/memo.pwd.rtf"));
    }

    makeFolder(path("probe"));
    HANDLE probe = ::CreateFileW(wide(path("probe")).c_str(), FILE_LIST_DIRECTORY,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(probe, INVALID_HANDLE_VALUE) << systemText(::GetLastError());
    const bool heldFoldersMove =
        ::MoveFileW(wide(path("probe")).c_str(), wide(path("probe moved")).c_str());
    ::CloseHandle(probe);
    if (heldFoldersMove)
        GTEST_SKIP() << "this system renames a folder that is held without sharing its deletion "
                        "(Wine does)";
    EXPECT_FALSE(::MoveFileW(wide(path("out")).c_str(), wide(path("elsewhere")).c_str()));
    EXPECT_FALSE(::RemoveDirectoryW(wide(path("out")).c_str()));
    EXPECT_TRUE(exists(path("out")));
}

TEST_F(OutputFileWindowsTest, AnOutputFolderThatIsALinkIsRefused) {
    makeFolder(path("target"));
    makeFolder(path("junction"));
    if (!setReparsePoint(path("junction"), IO_REPARSE_TAG_MOUNT_POINT, junctionTo(path("target"))))
        GTEST_SKIP() << "this system puts no reparse points on files (Wine puts none): "
                     << systemText(::GetLastError());
    platform::io::OutputFolder folder;
    EXPECT_EQ(platform::io::describeError(folder.hold(path("junction"))), "Is a symbolic link");
}

} // namespace
