// The converter on Unix, in its own process in the test's folder: links, pipes, modes, users,
// limits, signals, file systems with quirks, and the progress line on a terminal.

#include "ConvertCliUnixRuns.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>

using namespace convert_cli;

namespace {

// How many bytes a running process has written so far.
std::int64_t bytesWrittenBy(pid_t process) {
    std::ifstream io("/proc/" + std::to_string(process) + "/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value)
        if (key == "wchar:")
            return value;
    return 0;
}

// Reads what a terminal shows until it holds needle, the terminal closes, or time runs out.
void readTerminalUntil(int terminal, std::string& shown, const std::string& needle, int seconds) {
    char chunk[4096];
    for (int waited = 0; shown.find(needle) == std::string::npos && waited < seconds * 10;) {
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 100) == 0) {
            ++waited;
            continue;
        }
        const ssize_t n = ::read(terminal, chunk, sizeof chunk);
        if (n <= 0)
            return;
        shown.append(chunk, n);
    }
}

// Reads until the program has closed the terminal: closing our end first would hang it up.
void readTerminalToEnd(int terminal, std::string& shown, int seconds) {
    readTerminalUntil(terminal, shown, std::string(1, '\0'), seconds);
}

void makeSparseDocument(const std::string& path, std::int64_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "{\\pwd", 5), 5);
    ASSERT_EQ(::ftruncate(fd, size), 0); // sparse: nothing to read from the disk
    ::close(fd);
}

} // namespace
// Text that cannot reach standard output is a failure, not lost in silence.
TEST_F(ConvertCliUnixTest, AFullStandardOutputFails) {
    for (const char* option : {"--version", "--help"}) {
        SCOPED_TRACE(option);
        Run result = run({option}, How().writingTo("/dev/full"));
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "quillmark-convert: write error: No space left on device\n");
    }
}

// Each is refused, the run says why on one line and exits 1, and what the name led to is
// untouched.
TEST_F(ConvertCliUnixTest, OutputsThatMustNotBeWrittenAreRefused) {
    std::filesystem::permissions(dir(), std::filesystem::perms(0777));
    writeFile(path("other"), "someone else's file");
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* source;
        std::function<void(const std::string& output)> makeOutput;
        std::string reason;
        bool asNobody = false;
    } cases[] = {
        {"link.pwd",
         [&](const std::string& output) {
             ASSERT_EQ(::symlink(path("other").c_str(), output.c_str()), 0);
         },
         "Is a symbolic link"},
        {"dangling.pwd",
         [&](const std::string& output) {
             ASSERT_EQ(::symlink(path("nothing").c_str(), output.c_str()), 0);
         },
         "Is a symbolic link"},
        {"fifo.pwd",
         [](const std::string& output) { ASSERT_EQ(::mkfifo(output.c_str(), 0666), 0); },
         "Not a regular file"},
        {"folder.pwd",
         [](const std::string& output) { ASSERT_EQ(::mkdir(output.c_str(), 0777), 0); },
         "Is a directory"},
        {"hardlink.pwd",
         [&](const std::string& output) {
             ASSERT_EQ(::link(path("hardlink.pwd").c_str(), output.c_str()), 0);
         },
         "The file is in use"},
        {"readonly.pwd",
         [&](const std::string& output) {
             writeFile(output, "read-only output");
             ASSERT_EQ(::chmod(output.c_str(), 0444), 0);
             if (root) {
                 ASSERT_EQ(::chown(output.c_str(), 65534, 65534), 0);
             }
         },
         "Permission denied", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        writeFile(path(c.source), std::string("{\\pwd ") + c.source);
        c.makeOutput(path(c.source) + ".rtf");
        const auto before = listFolder(dir());
        Run result = run({c.source}, How().asUserNobody(c.asNobody));
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, cannotCreate(std::string(c.source) + ".rtf", c.reason));
        EXPECT_EQ(listFolder(dir()), before);
        EXPECT_EQ(readFile(path(c.source)), std::string("{\\pwd ") + c.source);
    }
    EXPECT_EQ(readFile(path("other")), "someone else's file");
    EXPECT_FALSE(exists(path("nothing")));
    EXPECT_EQ(readFile(path("readonly.pwd.rtf")), "read-only output");
}

// A name can neither drive the terminal nor forge a line: control bytes and invalid UTF-8 are
// shown as escapes, as the GNU tools show them.
TEST_F(ConvertCliUnixTest, NamesAreQuotedSoThatEachFailureKeepsToOneLine) {
    writeFile(path("bad\nname.pwd"), "plain text");
    writeFile(path("my memo.pwd"), "plain text");
    writeFile(path("caf\xc3\xa9.pwd"), "plain text");
    Run result = run({"bad\nname.pwd", "\033[31mred\xff.pwd", "my memo.pwd", "caf\xc3\xa9.pwd"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "quillmark-convert: 'bad'$'\\n''name.pwd': This file is not \"Pocket "
                          "PC Word\" format!\n"
                          "quillmark-convert: Cannot open file '" +
                              dir() +
                              "/'$'\\033''[31mred'$'\\377''.pwd'. No such file or directory\n"
                              "quillmark-convert: 'my memo.pwd': This file is not \"Pocket PC "
                              "Word\" format!\n"
                              "quillmark-convert: caf\xc3\xa9.pwd: This file is not \"Pocket PC "
                              "Word\" format!\n");
}

// SIGXFSZ is left at its default here, which would kill a program that did not ignore it.
TEST_F(ConvertCliUnixTest, AFileSizeLimitIsAWriteErrorThatKeepsTheOldOutput) {
    writeFile(path("memo.pwd"), "{\\pwd" + std::string(300000, 'x'));
    writeFile(path("memo.pwd.rtf"), "the old complete output");
    writeFile(path("next.pwd"), "{\\pwd next}");
    Run result = run({"memo.pwd", "next.pwd"}, How().limitingFileSize(100000));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "quillmark-convert: memo.pwd: Stream write error (File too large)\n");
    EXPECT_EQ(readFile(path("memo.pwd.rtf")), "the old complete output");
    EXPECT_EQ(readFile(path("next.pwd.rtf")), "{\\rtf next}");
    EXPECT_EQ(listFolder(dir()),
              (std::vector<std::string>{"memo.pwd", "memo.pwd.rtf", "next.pwd", "next.pwd.rtf"}));
}

// Stopped part way through a large document, by any signal, the old output is as it was, the
// folder holds nothing new, and no further file is begun.
TEST_F(ConvertCliUnixTest, AnInterruptedConversionKeepsTheOldOutputAndLeavesNothing) {
    makeSparseDocument(path("big.pwd"), std::int64_t{4} << 30);
    writeFile(path("big.pwd.rtf"), "the old complete output");
    writeFile(path("next.pwd"), "{\\pwd next}");
    const auto before = listFolder(dir());

    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        const pid_t converter = start({"big.pwd", "next.pwd"});
        // Under way: well into the copy, far from its end.
        EXPECT_TRUE(waitUntil([&] { return bytesWrittenBy(converter) > (64 << 20); },
                              std::chrono::seconds(60)));
        ::kill(converter, signal);
        Run result = finish(converter);
        if (signal == SIGKILL) {
            EXPECT_EQ(result.signal, SIGKILL);
        } else {
            EXPECT_EQ(result.exitCode, 128 + signal);
            EXPECT_EQ(result.err, "quillmark-convert: big.pwd: Interrupted\n");
        }
        EXPECT_EQ(readFile(path("big.pwd.rtf")), "the old complete output");
#if !QUILLMARK_HAVE_O_TMPFILE
        if (signal == SIGKILL) // the last signal: what is left unchecked is its folder alone
            GTEST_SKIP() << "without unnamed files (O_TMPFILE) a killed conversion leaves its "
                            "hidden temporary behind";
#endif
        EXPECT_EQ(listFolder(dir()), before);
    }
}

// Each file waiting for its group's commit holds its new output and its old one open: where
// few files may be open, the groups are smaller, and every file is still converted.
TEST_F(ConvertCliUnixTest, AFewOpenFilesAllowedMakeSmallerGroupsNotFailures) {
    std::vector<std::string> files;
    for (int i = 0; i < 300; ++i) {
        files.push_back("doc" + std::to_string(i) + ".pwd");
        writeFile(path(files.back()), "{\\pwd " + std::to_string(i));
        writeFile(path(files.back() + ".rtf"), "old");
    }
    Run result = run(files, How().limitingOpenFiles(100));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitCode, 0);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(readFile(path(files[i] + ".rtf")), "{\\rtf " + std::to_string(i)) << files[i];
}

// The small files before a large document are finished, on the disk, before its copy begins:
// stopping that copy costs them nothing.
TEST_F(ConvertCliUnixTest, FilesBeforeAnInterruptedLargeDocumentStayConverted) {
    writeFile(path("first.pwd"), "{\\pwd first}");
    writeFile(path("first.pwd.rtf"), "the old first output");
    writeFile(path("second.pwd"), "{\\pwd second}");
    makeSparseDocument(path("big.pwd"), std::int64_t{4} << 30);
    writeFile(path("next.pwd"), "{\\pwd next}");
    const pid_t converter = start({"first.pwd", "second.pwd", "big.pwd", "next.pwd"});
    EXPECT_TRUE(waitUntil([&] { return bytesWrittenBy(converter) > (64 << 20); },
                          std::chrono::seconds(60)));
    ::kill(converter, SIGINT);
    Run result = finish(converter);
    EXPECT_EQ(result.exitCode, 128 + SIGINT);
    EXPECT_EQ(result.err, "quillmark-convert: big.pwd: Interrupted\n");
    EXPECT_EQ(readFile(path("first.pwd.rtf")), "{\\rtf first}");
    EXPECT_EQ(readFile(path("second.pwd.rtf")), "{\\rtf second}");
    EXPECT_EQ(listFolder(dir()),
              (std::vector<std::string>{"big.pwd", "first.pwd", "first.pwd.rtf", "next.pwd",
                                        "second.pwd", "second.pwd.rtf"}));
}

// Where a file system lacks a call, the fallback keeps every rule; where it reports a failed
// write only at the close, that fails the conversion.
TEST_F(ConvertCliUnixTest, FileSystemQuirksKeepEveryRule) {
    const char* fat = "no-unnamed-files,no-exchange,no-no-replace-rename,no-hard-links";
    const std::string writeFailedAtClose =
        "quillmark-convert: memo.pwd: Stream write error (Input/output error)\n";
    struct Case {
        const char* quirks;
        const char* oldOutput; // nullptr: none
        bool hardLinkedOutput = false;
        rlim_t fileSizeLimit = RLIM_INFINITY;
        std::string err = "";
    } cases[] = {
        {"no-unnamed-files", nullptr},
        {"no-unnamed-files", "old"},
        {"no-unnamed-files", "old", false, 100000,
         "quillmark-convert: memo.pwd: Stream write error (File too large)\n"},
        {"no-exchange", "old"},
        {"no-unnamed-files,no-no-replace-rename", nullptr},
        {"no-unnamed-files,no-exchange", "old"},
        {fat, nullptr},
        {fat, "old"},
        // NFSv4: a read-only source gets a shared lock, which still keeps its output out.
        {"no-exclusive-read-lock", "old"},
        {"no-exclusive-read-lock", nullptr, true, RLIM_INFINITY,
         cannotCreate("memo.pwd.rtf", "The file is in use")},
        {"close-fails", "old", false, RLIM_INFINITY, writeFailedAtClose},
        {"close-fails", nullptr, false, RLIM_INFINITY, writeFailedAtClose},
        {"close-fails,no-unnamed-files", "old", false, RLIM_INFINITY, writeFailedAtClose},
        {"folder-sync-unsupported", "old"},
        {"folder-sync-unsupported,no-unnamed-files", nullptr},
    };
    const std::string body(200000, 'b');
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.quirks << ", old output " << (c.oldOutput ? c.oldOutput : "none"));
        std::filesystem::remove_all(dir());
        std::filesystem::create_directory(dir());
        writeFile(path("memo.pwd"), "{\\pwd" + body);
        if (c.oldOutput)
            writeFile(path("memo.pwd.rtf"), c.oldOutput);
        if (c.hardLinkedOutput) {
            ASSERT_EQ(::link(path("memo.pwd").c_str(), path("memo.pwd.rtf").c_str()), 0);
        }
        Run result =
            run({"memo.pwd"}, How().withQuirks(c.quirks).limitingFileSize(c.fileSizeLimit));
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.exitCode, c.err.empty() ? 0 : 1);
        std::vector<std::string> left = {"memo.pwd", "memo.pwd.rtf"};
        if (c.err.empty()) {
            EXPECT_EQ(readFile(path("memo.pwd.rtf")), "{\\rtf" + body);
        } else if (c.hardLinkedOutput) {
            EXPECT_EQ(readFile(path("memo.pwd.rtf")), "{\\pwd" + body);
        } else if (c.oldOutput) {
            EXPECT_EQ(readFile(path("memo.pwd.rtf")), c.oldOutput);
        } else {
            left.pop_back();
        }
        EXPECT_EQ(listFolder(dir()), left);
    }
}

// A file whose data the disk cannot write back fails alone, as a write error, before it takes
// its name: its old output stays, and the files committed with it are converted.
TEST_F(ConvertCliUnixTest, AFileTheDiskCannotWriteBackFailsAloneAndKeepsItsOldOutput) {
    const std::string failed =
        "quillmark-convert: bad.pwd: Stream write error (Input/output error)\n";
    struct Case {
        const char* quirks;
        std::vector<std::string> files;
        bool oldOutput;
    } cases[] = {
        {"write-back-fails", {"bad.pwd"}, true},
        {"write-back-fails", {"bad.pwd"}, false},
        {"write-back-fails,no-unnamed-files", {"bad.pwd"}, true},
        // Committed together: the shared sync fails, and each file is then synced alone.
        {"write-back-fails", {"a.pwd", "bad.pwd", "c.pwd"}, true},
        {"write-back-fails,no-unnamed-files", {"a.pwd", "bad.pwd", "c.pwd"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quirks << ", " << c.files.size() << " files");
        std::filesystem::remove_all(dir());
        std::filesystem::create_directory(dir());
        for (const auto& file : c.files)
            writeFile(path(file), file == "bad.pwd" ? "{\\pwd unwritable" : "{\\pwd " + file);
        if (c.oldOutput)
            writeFile(path("bad.pwd.rtf"), "the old output");
        const auto before = listFolder(dir());
        Run result = run(c.files, How().withQuirks(c.quirks));
        EXPECT_EQ(result.err, failed);
        EXPECT_EQ(result.exitCode, 1);
        std::vector<std::string> expected = before;
        for (const auto& file : c.files) {
            if (file == "bad.pwd")
                continue;
            EXPECT_EQ(readFile(path(file + ".rtf")), "{\\rtf " + file);
            expected.push_back(file + ".rtf");
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listFolder(dir()), expected);
        if (c.oldOutput) {
            EXPECT_EQ(readFile(path("bad.pwd.rtf")), "the old output");
        }
    }
}

// On a terminal the progress line is drawn by a thread of its own; where none can be started
// (the user's process limit reached), the files are still converted, only without the line.
TEST_F(ConvertCliUnixTest, WithoutAThreadForTheProgressLineTheFilesAreStillConverted) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the converter as nobody with no processes to spare";
    std::filesystem::permissions(dir(), std::filesystem::perms(0777));
    writeFile(path("a.pwd"), "{\\pwd a}");
    writeFile(path("b.pwd"), "{\\pwd b}");
    const char* converter = converterForAnyUser();
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit none{0, 0};
        if (::chdir(dir().c_str()) != 0 || !becomeNobody() || ::setrlimit(RLIMIT_NPROC, &none))
            _exit(126);
#ifdef __SANITIZE_ADDRESS__
        // LeakSanitizer checks at exit from a thread of its own, which this limit forbids; the
        // other tests look for leaks.
        addAddressSanitizerOption("detect_leaks=0");
#endif
        ::execl(converter, converter, "a.pwd", "b.pwd", nullptr);
        _exit(127);
    }
    std::string shown;
    char chunk[256];
    for (ssize_t n; (n = ::read(terminal, chunk, sizeof chunk)) > 0;)
        shown.append(chunk, n);
    ::close(terminal);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << shown;
    EXPECT_EQ(readFile(path("a.pwd.rtf")), "{\\rtf a}");
    EXPECT_EQ(readFile(path("b.pwd.rtf")), "{\\rtf b}");
}

// The progress line names the file as every report does, quoted, so that a name cannot drive
// the terminal; and it is cleared when the conversion ends.
TEST_F(ConvertCliUnixTest, TheProgressLineQuotesTheName) {
    const std::string name = "big\033[31m.pwd";
    makeSparseDocument(path(name), std::int64_t{64} << 30); // far more than a second's copy
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::chdir(dir().c_str()) != 0)
            _exit(126);
        ::execl(QUILLMARK_CONVERT, QUILLMARK_CONVERT, name.c_str(), nullptr);
        _exit(127);
    }
    std::string shown;
    readTerminalUntil(terminal, shown, "%", 30);
    ::kill(child, SIGINT);
    readTerminalToEnd(terminal, shown, 30);
    ::close(terminal);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 128 + SIGINT);
    EXPECT_NE(shown.find("\rquillmark-convert: 'big'$'\\033''[31m.pwd': "), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("\r\033[K"), std::string::npos) << "the line was not cleared";
    EXPECT_EQ(shown.find("\033[31m"), std::string::npos) << "the name reached the terminal raw";
}
