// The held source and its conversion where only Windows says how: its names, its sharing, its
// devices, pipes and long paths.

#include "SystemTestFiles.h"
#include "conversion/SourceOperations.h"
#include "platform/streams/Files.h"

#include <functional>
#include <gmock/gmock.h>
#include <random>

using namespace testing_support;
using conversion::TSourceOperations;
using platform::EFCreateError;
using platform::EFOpenError;
using platform::TFileMode;
using platform::TFileStream;
using testing::ElementsAre;

namespace {

const std::string signature = "{\\pwd";

void noMessage(const std::string& text) {
    ADD_FAILURE() << "unexpected message: " << text;
}

template <typename Error, typename Action>
std::string raisedMessage(Action action) {
    try {
        action();
    } catch (const Error& error) {
        return error.Message();
    }
    ADD_FAILURE() << "nothing was raised";
    return {};
}

class HeldSourceWindowsTest : public TempDirTest {};

TEST_F(HeldSourceWindowsTest, NamesBeyondAsciiWork) {
    const std::string name = "Z\xc3\xbcrich caf\xc3\xa9 \xc3\xb1.pwd"; // Zürich café ñ.pwd
    writeFile(path(name), signature + "caf\xc3\xa9");
    TSourceOperations operations;
    operations.Open(path(name));
    operations.Convert(noMessage);
    EXPECT_THAT(listFolder(dir()), ElementsAre(name, name + ".rtf"));
    EXPECT_EQ(readFile(path(name + ".rtf")), "{\\rtfcaf\xc3\xa9");
}

// While held, the source can be opened by no one, this program included, by any name.
TEST_F(HeldSourceWindowsTest, TheHeldSourceIsOpenToNoOne) {
    const std::string source = path("memo.pwd");
    writeFile(source, signature + "body");
    TSourceOperations operations;
    operations.Open(source);
    const std::string sharingViolation = systemText(ERROR_SHARING_VIOLATION);

    EXPECT_EQ(raisedMessage<EFOpenError>([&] { operations.Open(source); }),
              "Cannot open file \"" + fullPath(source) + "\". " + sharingViolation);
    ASSERT_TRUE(operations.HoldsSource()) << "a failed Open lets go of the held file";
    const DWORD everySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    EXPECT_EQ(tryOpen(source, GENERIC_READ, everySharing), DWORD{ERROR_SHARING_VIOLATION});

    // An output that is the held source under another name: a hard link.
    ASSERT_TRUE(::CreateHardLinkW(wide(source + ".rtf").c_str(), wide(source).c_str(), nullptr));
    EXPECT_EQ(raisedMessage<EFCreateError>([&] { operations.Convert(noMessage); }),
              "Cannot create file \"" + fullPath(source + ".rtf") + "\". " + sharingViolation);
    EXPECT_TRUE(operations.HoldsSource());
    EXPECT_THAT(listFolder(dir()), ElementsAre("memo.pwd", "memo.pwd.rtf"));

    operations = conversion::TSourceOperations(); // lets go of the held file
    EXPECT_EQ(tryOpen(source, GENERIC_READ | GENERIC_WRITE, 0), 0u) << "still held once let go";
    EXPECT_EQ(readFile(source), signature + "body") << "the source was written to";
}

// The hold keeps out every other writer of the data, but not a program that only sets the
// file's times or attributes (an open for those alone is never barred) or links it elsewhere: none
// of these changes what is converted, so none fails the conversion.
TEST_F(HeldSourceWindowsTest, TimesAttributesAndLinksMayChangeWhileHeld) {
    auto setBasicInformation = [](const std::string& file, FILE_BASIC_INFO basic) {
        HANDLE other = ::CreateFileW(wide(file).c_str(), FILE_WRITE_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE) << systemText(::GetLastError());
        EXPECT_TRUE(::SetFileInformationByHandle(other, FileBasicInfo, &basic, sizeof basic))
            << systemText(::GetLastError());
        ::CloseHandle(other);
    };
    FILE_BASIC_INFO times{};
    times.CreationTime.QuadPart = times.LastAccessTime.QuadPart = 130'000'000'000'000'000;
    FILE_BASIC_INFO attributes{};
    attributes.FileAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    struct Case {
        const char* change;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"creation and access times", [&](const std::string& f) { setBasicInformation(f, times); }},
        {"attributes", [&](const std::string& f) { setBasicInformation(f, attributes); }},
        {"a hard link", [&](const std::string& f) {
             EXPECT_TRUE(::CreateHardLinkW(wide(f + ".link").c_str(), wide(f).c_str(), nullptr))
                 << systemText(::GetLastError());
         }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const std::string source = path(std::string(c.change) + ".pwd");
        writeFile(source, signature + "body");
        TSourceOperations operations;
        operations.Open(source);
        c.make(source);
        EXPECT_NO_THROW(operations.Convert(noMessage));
        EXPECT_EQ(readFile(source + ".rtf"), "{\\rtfbody");
    }
}

TEST_F(HeldSourceWindowsTest, AFileHeldByAnotherProgramCannotBeOpened) {
    const std::string source = path("memo.pwd");
    writeFile(source, signature + "body");
    HeldByAnotherProgram other(source);
    TSourceOperations operations;
    EXPECT_EQ(raisedMessage<EFOpenError>([&] { operations.Open(source); }),
              "Cannot open file \"" + fullPath(source) + "\". " +
                  systemText(ERROR_SHARING_VIOLATION));
}

// Each message carries the full path, "." and ".." resolved, and Windows' own description.
TEST_F(HeldSourceWindowsTest, MessagesNameTheFullPathAndTheSystemsReason) {
    ASSERT_TRUE(::CreateDirectoryW(wide(path("folder.pwd")).c_str(), nullptr));
    ASSERT_TRUE(::SetCurrentDirectoryW(wide(dir()).c_str()));
    struct Case {
        const char* given;
        const char* resolved;
        DWORD error;
    };
    const Case cases[] = {{"missing.pwd", "missing.pwd", ERROR_FILE_NOT_FOUND},
                          {".\\gone\\..\\missing.pwd", "missing.pwd", ERROR_FILE_NOT_FOUND},
                          {"no folder\\memo.pwd", "no folder\\memo.pwd", ERROR_PATH_NOT_FOUND},
                          {"folder.pwd", "folder.pwd", ERROR_ACCESS_DENIED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(raisedMessage<EFOpenError>([&] { TFileStream(c.given, TFileMode::fmOpenRead); }),
                  "Cannot open file \"" + path(c.resolved) + "\". " + systemText(c.error));
    }
    EXPECT_EQ(raisedMessage<EFCreateError>(
                  [&] { TFileStream("no folder\\memo.pwd.rtf", TFileMode::fmCreate); }),
              "Cannot create file \"" + path("no folder\\memo.pwd.rtf") + "\". " +
                  systemText(ERROR_PATH_NOT_FOUND));
    ::SetCurrentDirectoryW(L"C:\\");
}

// The output is named after the document's long name: a short one with ".rtf" added is no short
// name of the document's, and may be another file's. A name given in other letter case is
// the document's own name, and is kept as given.
TEST_F(HeldSourceWindowsTest, TheOutputTakesTheDocumentsLongName) {
    for (const char* document : {"long document name.pwd", "Mixed Case.pwd", "memo.pwd"})
        writeFile(path(document), signature + "body");
    const std::string shortened = shortPath(path("long document name.pwd"));
    if (shortened == path("long document name.pwd"))
        GTEST_SKIP() << "this file system keeps no short names";
    struct Case {
        std::string given;
        const char* output;
    };
    const Case cases[] = {{shortened, "long document name.pwd.rtf"},
                          {path("MIXED CASE.PWD"), "MIXED CASE.PWD.rtf"},
                          {path("memo.pwd"), "memo.pwd.rtf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        TSourceOperations operations;
        operations.Open(c.given);
        operations.Convert(noMessage);
        EXPECT_EQ(readFile(path(c.output)), "{\\rtfbody");
    }
    EXPECT_THAT(listFolder(dir()),
                ElementsAre("MIXED CASE.PWD.rtf", "Mixed Case.pwd", "long document name.pwd",
                            "long document name.pwd.rtf", "memo.pwd", "memo.pwd.rtf"));
}

// A name Windows keeps for a device leads to the device in every folder: never opened.
TEST_F(HeldSourceWindowsTest, DeviceNamesAreNeverOpened) {
    for (const char* name :
         {"CON", "nul", "NUL.rtf", "COM1", "lpt1.pwd.rtf", "aux .txt", "\\\\.\\NUL", "CONOUT$"}) {
        SCOPED_TRACE(name);
        const std::string inFolder = name[0] == '\\' ? std::string(name) : path(name);
        const std::string created =
            raisedMessage<EFCreateError>([&] { TFileStream(inFolder, TFileMode::fmCreate); });
        EXPECT_THAT(created, testing::EndsWith(". Not a regular file"));
        const std::string opened =
            raisedMessage<EFOpenError>([&] { TFileStream(inFolder, TFileMode::fmOpenRead); });
        EXPECT_THAT(opened, testing::EndsWith(". Not a regular file"));
    }
    EXPECT_THAT(listFolder(dir()), ElementsAre());
}

// A named pipe is a device too, by any of the names that lead to one: opening it would connect
// to its server, which could then act as the user.
TEST_F(HeldSourceWindowsTest, NamedPipesAreNeverOpened) {
    const std::wstring pipe = L"quillmark-test-" + std::to_wstring(std::random_device{}());
    HANDLE server =
        ::CreateNamedPipeW((L"\\\\.\\pipe\\" + pipe).c_str(),
                           PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, 0, 4, 512, 512, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE) << systemText(::GetLastError());
    OVERLAPPED connected{};
    connected.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_FALSE(::ConnectNamedPipe(server, &connected));
    ASSERT_EQ(::GetLastError(), DWORD{ERROR_IO_PENDING});
    const std::string name = utf8(pipe);
    for (const std::string& form :
         {"\\\\.\\pipe\\" + name, "\\\\?\\pipe\\" + name, "\\\\?\\PIPE\\" + name,
          "\\\\?\\GLOBALROOT\\Device\\NamedPipe\\" + name, "\\\\localhost\\pipe\\" + name,
          "\\\\?\\UNC\\localhost\\PIPE\\" + name, "//localhost/pipe/" + name}) {
        SCOPED_TRACE(form);
        EXPECT_THAT(raisedMessage<EFOpenError>([&] { TFileStream(form, TFileMode::fmOpenRead); }),
                    testing::EndsWith(". Not a regular file"));
        EXPECT_THAT(raisedMessage<EFCreateError>([&] { TFileStream(form, TFileMode::fmCreate); }),
                    testing::EndsWith(". Not a regular file"));
        EXPECT_FALSE(platform::io::identifyFile(form));
        EXPECT_EQ(::WaitForSingleObject(connected.hEvent, 0), DWORD{WAIT_TIMEOUT})
            << "a client connected to the pipe";
    }
    ::CancelIo(server);
    ::CloseHandle(connected.hEvent);
    ::CloseHandle(server);
}

// "memo.pwd:evil" names a stream of memo.pwd, hidden from every listing, not a file of its own;
// its output would be a stream too. Refused, as the system words it, before anything is opened.
TEST_F(HeldSourceWindowsTest, StreamNamesAreRefusedBeforeAnythingIsOpened) {
    writeFile(path("memo.pwd"), signature + "body");
    // Where the file system keeps streams this is one; where it does not, a file of that name.
    writeFile(path("memo.pwd:evil"), signature + "hidden");
    makeFolder(path("out"));
    const auto before = listFolder(dir());
    const std::string invalidName = systemText(ERROR_INVALID_NAME);
    for (const std::string name : {"memo.pwd:evil", "memo.pwd::$DATA", "out:s\\memo.pwd"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(
            raisedMessage<EFOpenError>([&] { TFileStream(path(name), TFileMode::fmOpenRead); }),
            "Cannot open file \"" + path(name) + "\". " + invalidName);
        EXPECT_EQ(raisedMessage<EFCreateError>(
                      [&] { TFileStream(path(name + ".rtf"), TFileMode::fmCreate); }),
                  "Cannot create file \"" + path(name + ".rtf") + "\". " + invalidName);
        EXPECT_FALSE(platform::io::identifyFile(path(name)));
        platform::io::OutputFolder folder;
        EXPECT_EQ(platform::io::describeError(folder.hold(path(name))), invalidName);
    }
    EXPECT_EQ(listFolder(dir()), before);
    EXPECT_THAT(listFolder(path("out")), ElementsAre());
}

TEST_F(HeldSourceWindowsTest, PathsBeyond260CharactersWork) {
    std::string folder = dir();
    while (folder.size() < 300) {
        folder += "\\" + std::string(40, 'd');
        ASSERT_TRUE(::CreateDirectoryW(longPath(folder).c_str(), nullptr)) << folder.size();
    }
    const std::string source = folder + "\\memo.pwd";
    writeFile(source, signature + "deep");
    TSourceOperations operations;
    operations.Open(source);
    operations.Convert(noMessage);
    EXPECT_EQ(readFile(source + ".rtf"), "{\\rtfdeep");
    EXPECT_EQ(raisedMessage<EFOpenError>(
                  [&] { TFileStream(folder + "\\missing.pwd", TFileMode::fmOpenRead); }),
              "Cannot open file \"" + folder + "\\missing.pwd\". " +
                  systemText(ERROR_FILE_NOT_FOUND));
}

} // namespace
