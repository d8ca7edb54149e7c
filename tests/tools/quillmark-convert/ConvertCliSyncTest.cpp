// What the converter does to make "converted" true on the disk: which syncs each output gets
// before it takes its name, on file systems whose sync of everything at once cannot be trusted,
// in groups over two file systems, and in a folder it may write but not read.

#include "ConvertCliUnixRuns.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace convert_cli;

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Where line first stands in log; log.size() when it is not there.
size_t indexOf(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) - log.begin();
}

std::string deviceOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return std::to_string(status.st_dev);
}

// How the call log names the sync of the folder at path.
std::string folderSyncOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return "fsync folder " + std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

class ConvertCliSyncTest : public ConvertCliUnixTest {
protected:
    std::string callLog() const { return path("calls.log"); }
    std::vector<std::string> calls() const {
        return exists(callLog()) ? linesOf(readFile(callLog())) : std::vector<std::string>{};
    }
    // Waits until a run started with How::pausingAtLock(…, pause()) is held there.
    bool heldAtPause() const {
        return waitUntil([&] { return exists(pause() + ".held"); }, std::chrono::seconds(60));
    }
    void endPause() const { writeFile(pause() + ".go", ""); }
    std::string pause() const { return path("pause"); }

    std::string folderNotSynced(const std::string& name) const {
        return "quillmark-convert: Cannot sync the folder of file \"" + path(name) +
               "\". The new output is in place and any old one is gone, but a power cut could "
               "still bring back what the name held before (Input/output error)\n";
    }
};

} // namespace

// Where one sync of the whole file system is refused, may not reach the disk (a user-space file
// system) or reports no failure (Linux before 5.8), each output's own data is synced before it
// is named, and the folder after the last name; a file the disk cannot write back fails alone,
// also when only the write-behind learnt of it and the later sync reports nothing.
TEST_F(ConvertCliSyncTest, EachOutputIsSyncedBeforeItIsNamedWhereAWholeSyncCannotBeTrusted) {
    const std::string failed =
        "quillmark-convert: docs/bad.pwd: Stream write error (Input/output error)\n";
    const std::string bigBody(20 << 20, 'b'); // past two chunks of write-behind
    struct Case {
        const char* quirks;
        bool withBadFile;
        bool badFileIsBig = false;
    } cases[] = {
        {"syncfs-refused", false},
        {"syncfs-refused,write-back-fails", true},
        {"syncfs-silent,kernel-5.4,write-back-fails", true},
        {"syncfs-silent,fuse,write-back-fails", true},
#if QUILLMARK_HAVE_SYNC_FILE_RANGE // what sends a written range on to the disk early
        {"write-behind-fails", true, true},
        {"write-behind-fails,fuse", true},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.quirks << (c.badFileIsBig ? ", a large bad file" : ""));
        std::filesystem::remove_all(dir());
        std::filesystem::create_directory(dir());
        makeFolder(path("docs"));
        std::vector<std::string> files = {"docs/a.pwd", "docs/c.pwd", "docs/d.pwd"};
        for (const auto& file : files)
            writeFile(path(file), "{\\pwd " + file + "\n");
        writeFile(path("docs/c.pwd.rtf"), "the old output");
        if (c.withBadFile) {
            files.insert(files.begin() + 1, "docs/bad.pwd");
            writeFile(path("docs/bad.pwd"),
                      "{\\pwd unwritable\n" + (c.badFileIsBig ? bigBody : ""));
            writeFile(path("docs/bad.pwd.rtf"), "the old output");
        }
        const auto before = listFolder(path("docs"));

        Run result = run(files, How().withQuirks(c.quirks).loggingCallsTo(callLog()));
        EXPECT_EQ(result.err, c.withBadFile ? failed : "");
        EXPECT_EQ(result.exitCode, c.withBadFile ? 1 : 0);
        const auto log = calls();
        for (const auto& file : files) {
            const std::string name = file.substr(5) + ".rtf";
            if (file == "docs/bad.pwd") {
                EXPECT_EQ(readFile(path("docs/bad.pwd.rtf")), "the old output");
                EXPECT_EQ(indexOf(log, "name " + name), log.size()) << "bad.pwd.rtf was named";
                continue;
            }
            EXPECT_EQ(readFile(path(file + ".rtf")), "{\\rtf " + file + "\n");
            const size_t synced = indexOf(log, "fdatasync {\\rtf " + file);
            const size_t named = indexOf(log, "name " + name);
            EXPECT_LT(synced, named) << name << " was not synced before it was named";
            EXPECT_LT(named, log.size()) << name << " was never named";
        }
        EXPECT_EQ(log.empty() ? "" : log.back(), folderSyncOf(path("docs")))
            << "the names were not synced";
        auto expected = before;
        for (const char* made : {"a.pwd.rtf", "d.pwd.rtf"})
            expected.push_back(made);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listFolder(path("docs")), expected);
    }
}

// A group whose files lie on two file systems syncs each of them, by one sync of the whole file
// system where that can be trusted and by each file's own sync elsewhere.
TEST_F(ConvertCliSyncTest, AGroupOverTwoFileSystemsSyncsEach) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to mount a second file system in the test's folder";
    makeFolder(path("memory"));
    ASSERT_EQ(::mount("quillmark-test", path("memory").c_str(), "tmpfs", 0, "size=16m"), 0)
        << std::strerror(errno);
    const std::vector<std::string> files = {"disk.pwd", "memory/a.pwd", "disk2.pwd",
                                            "memory/b.pwd"};
    for (const auto& file : files)
        writeFile(path(file), "{\\pwd " + file + "\n");

    Run result = run(files, How().loggingCallsTo(callLog()));
    const auto log = calls();
    const std::string diskDevice = deviceOf(dir());
    const std::string memoryDevice = deviceOf(path("memory"));
    ::umount2(path("memory").c_str(), MNT_DETACH);

    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_NE(diskDevice, memoryDevice);
    for (const auto& file : files) {
        const std::string device = file.starts_with("memory/") ? memoryDevice : diskDevice;
        const bool syncedAlone = indexOf(log, "fdatasync {\\rtf " + file) < log.size();
        const bool syncedWithItsFileSystem = indexOf(log, "syncfs " + device) < log.size();
        EXPECT_TRUE(syncedAlone || syncedWithItsFileSystem) << file << " was never synced";
    }
}

// A folder that may be written but not read (a drop box) cannot have its names synced: the
// output fails before anything is written there, and what the folder held stays as it was.
TEST_F(ConvertCliSyncTest, AFolderThatCannotBeReadFailsTheOutputBeforeItIsTouched) {
    const bool root = ::geteuid() == 0;
    std::filesystem::permissions(dir(), std::filesystem::perms(0755));
    writeFile(path("m.pwd"), "{\\pwd new");
    writeFile(path("n.pwd"), "{\\pwd new");
    makeFolder(path("drop"));
    writeFile(path("drop/m.pwd.rtf"), "the old output");
    if (root) {
        ASSERT_EQ(::chown(path("drop").c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(path("drop/m.pwd.rtf").c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(path("drop").c_str(), 0333), 0);

    // As an unprivileged user: root reads every folder.
    Run result = run({"-d", "drop", "m.pwd", "n.pwd"}, How().asUserNobody(root));
    ASSERT_EQ(::chmod(path("drop").c_str(), 0755), 0);

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, cannotCreate("drop/m.pwd.rtf", "Permission denied") +
                              cannotCreate("drop/n.pwd.rtf", "Permission denied"));
    EXPECT_EQ(readFile(path("drop/m.pwd.rtf")), "the old output");
    EXPECT_EQ(listFolder(path("drop")), std::vector<std::string>{"m.pwd.rtf"});
}

// However a file is named twice in one run, the second time is handled as if the first had
// been converted in a run of its own before: with -n it is skipped, without -n converted again.
TEST_F(ConvertCliSyncTest, AFileNamedTwiceInOneRunIsHandledAsInTwoRuns) {
    makeFolder(path("docs"));
    ASSERT_EQ(::symlink("docs", path("link").c_str()), 0);
    writeFile(path("docs/a.pwd"), "{\\pwd a");
    struct Case {
        std::vector<std::string> options;
        std::string first, second;
    } cases[] = {
        {{"-n"}, "docs/a.pwd", path("docs/a.pwd")}, {{"-n"}, "docs/a.pwd", "docs/../docs/a.pwd"},
        {{"-n"}, "docs/a.pwd", "link/a.pwd"},       {{}, "docs/a.pwd", path("docs/a.pwd")},
        {{}, "link/a.pwd", "docs/a.pwd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.options.empty() ? "" : "-n ") << c.first << " " << c.second);
        auto runWith = [&](std::vector<std::string> files) {
            files.insert(files.begin(), c.options.begin(), c.options.end());
            return run(files);
        };
        removeFile(path("docs/a.pwd.rtf"));
        const Run firstAlone = runWith({c.first});
        const Run secondAlone = runWith({c.second});
        removeFile(path("docs/a.pwd.rtf"));
        const Run together = runWith({c.first, c.second});

        EXPECT_EQ(together.exitCode, 0);
        EXPECT_EQ(together.exitCode, secondAlone.exitCode);
        EXPECT_EQ(together.err, firstAlone.err + secondAlone.err);
        EXPECT_EQ(readFile(path("docs/a.pwd.rtf")), "{\\rtf a");
        EXPECT_EQ(listFolder(path("docs")), (std::vector<std::string>{"a.pwd", "a.pwd.rtf"}));
    }
}

// A name once given cannot be taken back: when the folder's sync fails after the outputs took
// their names, each of them is reported as in place with its folder not synced, the run fails,
// and an output that was never named keeps its old content.
TEST_F(ConvertCliSyncTest, AFailedFolderSyncTellsWhatIsInPlace) {
    makeFolder(path("docs"));
    for (const char* file : {"docs/a.pwd", "docs/c.pwd"})
        writeFile(path(file), std::string("{\\pwd ") + file);
    writeFile(path("docs/bad.pwd"), "{\\pwd unwritable");
    for (const char* output : {"docs/bad.pwd.rtf", "docs/c.pwd.rtf"})
        writeFile(path(output), "the old output");

    Run result = run({"docs/a.pwd", "docs/bad.pwd", "docs/c.pwd"},
                     How().withQuirks("folder-sync-fails,write-back-fails"));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, folderNotSynced("docs/a.pwd.rtf") +
                              "quillmark-convert: docs/bad.pwd: Stream write error "
                              "(Input/output error)\n" +
                              folderNotSynced("docs/c.pwd.rtf"));
    EXPECT_EQ(readFile(path("docs/a.pwd.rtf")), "{\\rtf docs/a.pwd");
    EXPECT_EQ(readFile(path("docs/c.pwd.rtf")), "{\\rtf docs/c.pwd");
    EXPECT_EQ(readFile(path("docs/bad.pwd.rtf")), "the old output");
    EXPECT_EQ(listFolder(path("docs")),
              (std::vector<std::string>{"a.pwd", "a.pwd.rtf", "bad.pwd", "bad.pwd.rtf", "c.pwd",
                                        "c.pwd.rtf"}));
}

// The output folder named by -d is swapped for a link to a folder on another file system between
// two files of a group: each output's data is synced on its own file system, and each of the two
// real folders is synced, not the one the name first led to.
TEST_F(ConvertCliSyncTest, AFolderSwappedBetweenTwoFilesOfAGroupIsSyncedAsWhatItIs) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to mount a second file system in the test's folder";
    makeFolder(path("memory"));
    ASSERT_EQ(::mount("quillmark-test", path("memory").c_str(), "tmpfs", 0, "size=16m"), 0)
        << std::strerror(errno);
    makeFolder(path("memory/elsewhere"));
    makeFolder(path("out"));
    writeFile(path("a.pwd"), "{\\pwd a.pwd\n");
    writeFile(path("b.pwd"), "{\\pwd b.pwd\n");

    // Held as b.pwd is opened, after a.pwd was converted into out.
    const pid_t converter = start({"-d", "out", "a.pwd", "b.pwd"},
                                  How().loggingCallsTo(callLog()).pausingAtLock(2, pause()));
    const bool held = heldAtPause();
    const bool swapped = ::rename(path("out").c_str(), path("out.first").c_str()) == 0 &&
                         ::symlink("memory/elsewhere", path("out").c_str()) == 0;
    endPause();
    Run result = finish(converter);
    const auto log = calls();
    const std::string diskDevice = deviceOf(path("out.first"));
    const std::string memoryDevice = deviceOf(path("memory/elsewhere"));
    const std::string diskFolder = folderSyncOf(path("out.first"));
    const std::string memoryFolder = folderSyncOf(path("memory/elsewhere"));
    const std::string a = readFile(path("out.first/a.pwd.rtf"));
    const std::string b = readFile(path("memory/elsewhere/b.pwd.rtf"));
    ::umount2(path("memory").c_str(), MNT_DETACH);

    ASSERT_TRUE(held && swapped);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(a, "{\\rtf a.pwd\n");
    EXPECT_EQ(b, "{\\rtf b.pwd\n");
    for (const auto& [file, device] : {std::pair{"a.pwd", diskDevice}, {"b.pwd", memoryDevice}}) {
        const bool syncedAlone = indexOf(log, std::string("fdatasync {\\rtf ") + file) < log.size();
        const bool syncedWithItsFileSystem = indexOf(log, "syncfs " + device) < log.size();
        EXPECT_TRUE(syncedAlone || syncedWithItsFileSystem) << file << " was never synced";
    }
    EXPECT_LT(indexOf(log, diskFolder), log.size()) << "out.first was never synced";
    EXPECT_LT(indexOf(log, memoryFolder), log.size()) << "memory/elsewhere was never synced";
}

// One output reached by two names (hard links) is replaced by the second document after the
// first, as two runs would, with and without -n, beside the documents or in a -d folder.
TEST_F(ConvertCliSyncTest, AnOutputReachedTwiceIsHandledAsInTwoRuns) {
    makeFolder(path("out"));
    writeFile(path("x.pwd"), "{\\pwd x");
    writeFile(path("y.pwd"), "{\\pwd y");
    struct Case {
        std::vector<std::string> options;
        std::string folder;
    } cases[] = {{{}, ""}, {{"-n"}, ""}, {{"-d", "out"}, "out/"}, {{"-n", "-d", "out"}, "out/"}};
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& option : c.options)
            shown += option + " ";
        SCOPED_TRACE(shown);
        const std::string x = path(c.folder + "x.pwd.rtf");
        const std::string y = path(c.folder + "y.pwd.rtf");
        auto linkedOutputs = [&] {
            removeFile(x);
            removeFile(y);
            writeFile(x, "the old output");
            ASSERT_EQ(::link(x.c_str(), y.c_str()), 0);
        };
        auto runWith = [&](std::vector<std::string> files) {
            files.insert(files.begin(), c.options.begin(), c.options.end());
            return run(files);
        };
        linkedOutputs();
        const Run xAlone = runWith({"x.pwd"});
        const Run yAlone = runWith({"y.pwd"});
        const std::string xContent = readFile(x);
        const std::string yContent = readFile(y);
        linkedOutputs();
        const Run together = runWith({"x.pwd", "y.pwd"});

        EXPECT_EQ(together.exitCode, 0);
        EXPECT_EQ(together.err, xAlone.err + yAlone.err);
        EXPECT_EQ(readFile(x), xContent);
        EXPECT_EQ(readFile(y), yContent);
        const bool replaced = c.options.empty() || c.options.front() != "-n";
        EXPECT_EQ(yContent, replaced ? "{\\rtf y" : "the old output");
    }
}

// Under -n, files skipped because their outputs exist count toward the group's second like
// converted ones: the output converted before them has its name while the run is still going
// through them, not only at the end.
TEST_F(ConvertCliSyncTest, FilesSkippedWithNoClobberCountTowardTheGroupsAge) {
    std::vector<std::string> files = {"-n", "-q", "first.pwd"};
    writeFile(path("first.pwd"), "{\\pwd first");
    // Each look at a skipped file's output takes a millisecond: 2,000 of them, over two seconds.
    for (int i = 0; i < 2000; ++i) {
        files.push_back("skipped" + std::to_string(i) + ".pwd");
        writeFile(path(files.back()), "{\\pwd skipped");
        writeFile(path(files.back() + ".rtf"), "kept");
    }
    files.push_back("last.pwd");
    writeFile(path("last.pwd"), "{\\pwd last");

    // Held as last.pwd is opened, after every skipped file.
    const pid_t converter =
        start(files, How().withQuirks("slow-output-looks").pausingAtLock(2, pause()));
    const bool held = heldAtPause();
    const bool firstNamed = exists(path("first.pwd.rtf"));
    endPause();
    Run result = finish(converter);

    ASSERT_TRUE(held);
    EXPECT_TRUE(firstNamed) << "first.pwd.rtf waited for the files after it";
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(readFile(path("first.pwd.rtf")), "{\\rtf first");
    EXPECT_EQ(readFile(path("last.pwd.rtf")), "{\\rtf last");
}

// Where outputs are written under hidden names (no unnamed files: FUSE, NFS, vfat), a kill in
// the middle of a group leaves at most the hidden file of the one output being written: each
// output before it took its name as soon as its own data was synced. Interrupted instead, those
// outputs stay converted and only the file under way is reported, leaving nothing behind.
TEST_F(ConvertCliSyncTest, AStopMidGroupLeavesAtMostOneHiddenFile) {
    std::vector<std::string> files;
    for (int i = 1; i <= 20; ++i) {
        files.push_back("doc" + std::to_string(i) + ".pwd");
        writeFile(path(files.back()), "{\\pwd " + files.back());
    }
    for (const int signal : {SIGKILL, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        for (const auto& file : files)
            removeFile(path(file + ".rtf"));
        removeFile(pause() + ".held");
        removeFile(pause() + ".go");
        // Held as the tenth document is opened, then stopped.
        const pid_t converter =
            start(files, How().withQuirks("no-unnamed-files").pausingAtLock(10, pause()));
        const bool held = heldAtPause();
        ::kill(converter, signal);
        endPause();
        Run result = finish(converter);

        ASSERT_TRUE(held);
        std::vector<std::string> hidden;
        for (const auto& name : listFolder(dir()))
            if (name.starts_with("."))
                hidden.push_back(name);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(readFile(path(files[i] + ".rtf")), "{\\rtf " + files[i]);
        if (signal == SIGKILL) {
            EXPECT_EQ(result.signal, SIGKILL);
            EXPECT_LE(hidden.size(), 1u) << testing::PrintToString(hidden);
        } else {
            EXPECT_EQ(result.exitCode, 128 + SIGINT);
            EXPECT_EQ(result.err, "quillmark-convert: doc10.pwd: Interrupted\n");
            EXPECT_EQ(hidden, std::vector<std::string>{});
            EXPECT_FALSE(exists(path("doc10.pwd.rtf")));
        }
    }
}

// In a folder that takes names differing only in case as one (emulated for the outputs), two
// documents whose outputs are spelt apart reach one output: with or without -n, with or without
// an old output, and whether the output's new content is unnamed or hidden while it is written,
// one run does what two runs do.
TEST_F(ConvertCliSyncTest, OutputsSpeltApartInACaseFoldingFolderAreHandledAsInTwoRuns) {
    writeFile(path("memo.pwd"), "{\\pwd lower");
    writeFile(path("MEMO.PWD"), "{\\pwd upper");
    struct Case {
        std::vector<std::string> options;
        bool oldOutput;
        const char* quirks;
    } cases[] = {
        {{}, false, "case-insensitive-outputs"},
        {{}, true, "case-insensitive-outputs"},
        {{"-n"}, false, "case-insensitive-outputs"},
        {{}, false, "case-insensitive-outputs,no-unnamed-files"},
        {{"-n"}, false, "case-insensitive-outputs,no-unnamed-files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.options.empty() ? "" : "-n ")
                                        << (c.oldOutput ? "old output " : "") << c.quirks);
        auto fresh = [&] {
            removeFile(path("memo.pwd.rtf"));
            if (c.oldOutput)
                writeFile(path("memo.pwd.rtf"), "the old output");
        };
        auto runWith = [&](std::vector<std::string> files) {
            files.insert(files.begin(), c.options.begin(), c.options.end());
            return run(files, How().withQuirks(c.quirks));
        };
        fresh();
        const Run lowerAlone = runWith({"memo.pwd"});
        const Run upperAlone = runWith({"MEMO.PWD"});
        const std::string apart = readFile(path("memo.pwd.rtf"));
        fresh();
        const Run together = runWith({"memo.pwd", "MEMO.PWD"});

        EXPECT_EQ(together.exitCode, upperAlone.exitCode);
        EXPECT_EQ(together.err, lowerAlone.err + upperAlone.err);
        EXPECT_EQ(readFile(path("memo.pwd.rtf")), apart);
        EXPECT_EQ(apart, c.options.empty() ? "{\\rtf upper" : "{\\rtf lower");
        EXPECT_EQ(listFolder(dir()),
                  (std::vector<std::string>{"MEMO.PWD", "memo.pwd", "memo.pwd.rtf"}));
    }
}
