// Times quillmark-convert against the standard tools that do the same copy, round by round in
// one run: a new output and an existing one replaced (against dd), and thousands of small
// documents in one run (against Python loops). The baselines give the converter's guarantee too,
// the output synced to the disk, where the tool can; the plain Python loop, which does not, shows
// what the guarantee costs against what a user would write. Then compares its peak memory on a
// small and a very large document, and the unwritten data it leaves in memory while it copies a
// very large one to the disk. With --fuse, only the small documents, on a FUSE mount, against the
// Python loop that syncs each output.
//
// Hand-written rather than on Google Benchmark: what is measured here are whole processes run
// one after another in rotating order, each against the others in the same round, which that
// library's in-process loops do not express.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Command {
    const char* name;
    std::string shell;
};

struct Outcome {
    double seconds;
    long peakKiB;
};

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "convert_bench: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

// Starts argv in folder.
pid_t startProcess(const std::vector<std::string>& argv, const std::string& folder) {
    pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.c_str()) != 0)
            _exit(127);
        std::vector<char*> args;
        for (const auto& argument : argv)
            args.push_back(const_cast<char*>(argument.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        _exit(127);
    }
    return child;
}

void requireSuccess(int status, const std::vector<std::string>& argv) {
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "convert_bench: '%s' failed\n", argv.back().c_str());
        std::exit(1);
    }
}

Outcome runProcess(const std::vector<std::string>& argv, const std::string& folder) {
    auto start = std::chrono::steady_clock::now();
    const pid_t child = startProcess(argv, folder);
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) < 0)
        die("wait4");
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    requireSuccess(status, argv);
    return {took.count(), usage.ru_maxrss};
}

void writeSource(const std::string& path, std::int64_t size, bool sparse) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, "{\\pwd", 5) != 5)
        die(path);
    if (sparse) {
        if (::ftruncate(fd, size) != 0)
            die(path);
    } else {
        std::mt19937_64 random(42);
        std::vector<std::uint64_t> chunk(1 << 17);
        for (std::int64_t left = size - 5; left > 0;) {
            std::generate(chunk.begin(), chunk.end(), random);
            auto bytes = std::min<std::int64_t>(left, chunk.size() * 8);
            if (::write(fd, chunk.data(), bytes) != bytes)
                die(path);
            left -= bytes;
        }
    }
    ::close(fd);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

const char* verdict(bool met) {
    return met ? "met" : "MISSED";
}

// Prefers memory for the 5 GiB output when there is room: on a disk most of that run would be
// spent flushing it, which says nothing about the converter.
std::string roomyFolder(const std::string& fallback, std::int64_t need) {
    struct statvfs room {};
    if (::statvfs("/dev/shm", &room) == 0 &&
        std::int64_t(room.f_bavail) * std::int64_t(room.f_frsize) > need)
        return "/dev/shm";
    return fallback;
}

constexpr int smallDocuments = 5000;
// On a user-space file system each request is a round trip to its server: fewer documents.
constexpr int fuseDocuments = 500;

struct Loop {
    const char* name;
    const char* script;
};

// The same job as the converter, as a short script would do it.
constexpr Loop plainLoop = {"python", R"(import sys
for name in sys.argv[1:]:
    with open(name, 'rb') as source:
        data = source.read()
    if data[:5] == b'{\\pwd':
        with open(name + '.rtf', 'wb') as output:
            output.write(b'{\\rtf' + data[5:])
)"};

// The same with the converter's guarantee: each output synced, then renamed into place.
constexpr Loop safeLoop = {"python with fsync", R"(import os, sys
for name in sys.argv[1:]:
    with open(name, 'rb') as source:
        data = source.read()
    if data[:5] == b'{\\pwd':
        with open(name + '.rtf.tmp', 'wb') as output:
            output.write(b'{\\rtf' + data[5:])
            output.flush()
            os.fsync(output.fileno())
        os.replace(name + '.rtf.tmp', name + '.rtf')
folder = os.open('.', os.O_RDONLY)
os.fsync(folder)
)"};

// Converts count documents of 2 KB in one run in folder, against each Python loop; returns the
// median ratio of each loop's time to the converter's, in the loops' order.
std::vector<double> compareManySmallDocuments(const std::string& converter,
                                              const std::string& folder, int count,
                                              const std::vector<Loop>& loops, int rounds) {
    const std::string documents = folder + "/small";
    std::filesystem::create_directories(documents);
    std::vector<std::string> names;
    std::string body(2048 - 5, 'x');
    for (int i = 0; i < count; ++i) {
        names.push_back("doc" + std::to_string(i) + ".pwd");
        int fd =
            ::open((documents + "/" + names.back()).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, "{\\pwd", 5) != 5 ||
            ::write(fd, body.data(), body.size()) != static_cast<ssize_t>(body.size()))
            die(names.back());
        ::close(fd);
    }
    std::vector<std::vector<std::string>> commands = {{converter, "-q"}};
    for (const Loop& loop : loops)
        commands.push_back({"python3", "-c", loop.script});
    for (auto& command : commands)
        command.insert(command.end(), names.begin(), names.end());
    std::vector<std::vector<double>> ratios(loops.size());
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> seconds(commands.size());
        for (size_t step = 0; step < commands.size(); ++step) {
            const size_t which = (round + step) % commands.size();
            for (const auto& name : names)
                std::filesystem::remove(documents + "/" + name + ".rtf");
            ::sync();
            seconds[which] = runProcess(commands[which], documents).seconds;
        }
        std::printf("round %2d: convert %.3fs", round + 1, seconds[0]);
        for (size_t i = 0; i < loops.size(); ++i) {
            ratios[i].push_back(seconds[i + 1] / seconds[0]);
            std::printf("  %s %.3fs", loops[i].name, seconds[i + 1]);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::filesystem::remove_all(documents);
    std::vector<double> medians;
    for (const auto& loopRatios : ratios)
        medians.push_back(median(loopRatios));
    return medians;
}

// On a FUSE mount (bench/run mounts the project's pass-through file system): there the kernel
// sends the server no syncfs, so each output's sync is a request of its own, as in the loop.
int compareOnFuse(const std::string& converter, const std::string& folder, int rounds) {
    std::printf("%d documents of 2 KB in one run on the FUSE mount %s, against a Python loop with "
                "a sync per file ...\n",
                fuseDocuments, folder.c_str());
    std::fflush(stdout);
    const double safe =
        compareManySmallDocuments(converter, folder, fuseDocuments, {safeLoop}, rounds)[0];
    std::printf("\nMedian per-round ratio over %d rounds, on FUSE:\n", rounds);
    std::printf("  %d documents of 2 KB: Python loop with fsync / quillmark-convert   %.2fx  "
                "(goal >= 2x: %s)\n",
                fuseDocuments, safe, verdict(safe >= 2.0));
    return 0;
}

long dirtyKiB() {
    std::FILE* meminfo = std::fopen("/proc/meminfo", "r");
    if (!meminfo)
        die("/proc/meminfo");
    char line[256];
    long kib = -1;
    while (kib < 0 && std::fgets(line, sizeof line, meminfo))
        std::sscanf(line, "Dirty: %ld kB", &kib);
    std::fclose(meminfo);
    return kib;
}

// Runs a command and returns how far the memory's unwritten data (Dirty in /proc/meminfo) rose
// above where it stood at the start, at its highest while the command ran, in MiB.
double dirtyGrowthMiB(const std::vector<std::string>& argv, const std::string& folder) {
    ::sync();
    const long start = dirtyKiB();
    const pid_t child = startProcess(argv, folder);
    long highest = start;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        highest = std::max(highest, dirtyKiB());
        ::usleep(20'000);
    }
    requireSuccess(status, argv);
    return (highest - start) / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    const bool onFuse = argc > 1 && std::string(argv[1]) == "--fuse";
    if (onFuse) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: convert_bench QUILLMARK_CONVERT WORK_FOLDER [ROUNDS]\n"
                     "       convert_bench --fuse QUILLMARK_CONVERT FUSE_FOLDER [ROUNDS]\n");
        return 2;
    }
    const std::string converter = std::filesystem::absolute(argv[1]);
    const std::string folder = argv[2];
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
    std::filesystem::create_directories(folder);
    if (onFuse)
        return compareOnFuse(converter, folder, rounds);

    const std::string source = folder + "/source.pwd", output = source + ".rtf";
    std::printf("Writing a 1 GiB document in %s ...\n", folder.c_str());
    std::fflush(stdout);
    writeSource(source, std::int64_t{1} << 30, false);
    runProcess({"sh", "-c", "cat source.pwd >/dev/null"}, folder); // into the page cache
    std::vector<Command> commands = {
        {"quillmark-convert", "'" + converter + "' -q source.pwd"},
        {"dd bs=61440 conv=fdatasync",
         "dd if=source.pwd of=source.pwd.rtf bs=61440 conv=fdatasync status=none"},
        {"cat", "cat source.pwd > source.pwd.rtf && sync -d source.pwd.rtf"},
        {"one-liner", "{ printf '{\\\\rtf'; tail -c +6 source.pwd; } > source.pwd.rtf && sync -d "
                      "source.pwd.rtf"},
    };

    std::vector<double> versusDd, versusCat, oneLinerVersus;
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> seconds(commands.size());
        for (size_t step = 0; step < commands.size(); ++step) {
            size_t which = (round + step) % commands.size(); // a different order each round
            // Untimed: each command starts with no output and no earlier writes still flushing.
            std::filesystem::remove(output);
            ::sync();
            seconds[which] = runProcess({"sh", "-c", commands[which].shell}, folder).seconds;
        }
        versusDd.push_back(seconds[0] / seconds[1]);
        versusCat.push_back(seconds[0] / seconds[2]);
        oneLinerVersus.push_back(seconds[3] / seconds[0]);
        std::printf("round %2d: convert %.3fs  dd %.3fs  cat %.3fs  one-liner %.3fs\n", round + 1,
                    seconds[0], seconds[1], seconds[2], seconds[3]);
        std::fflush(stdout);
    }

    // Replacing: each command finds the 1 GiB output that the one before it left.
    std::printf("\nReplacing an existing 1 GiB output, against dd writing over it ...\n");
    std::fflush(stdout);
    runProcess({"sh", "-c", commands[1].shell}, folder);
    std::vector<double> replaceVersusDd;
    for (int round = 0; round < rounds; ++round) {
        double seconds[2];
        for (int step = 0; step < 2; ++step) {
            const int which = (round + step) % 2;
            ::sync();
            seconds[which] = runProcess({"sh", "-c", commands[which].shell}, folder).seconds;
        }
        replaceVersusDd.push_back(seconds[0] / seconds[1]);
        std::printf("round %2d: convert %.3fs  dd %.3fs\n", round + 1, seconds[0], seconds[1]);
        std::fflush(stdout);
    }
    std::filesystem::remove(output);
    std::filesystem::remove(source);

    std::printf("\n%d documents of 2 KB in one run, against Python loops without and with a "
                "sync per file ...\n",
                smallDocuments);
    std::fflush(stdout);
    const std::vector<double> small =
        compareManySmallDocuments(converter, folder, smallDocuments, {plainLoop, safeLoop}, rounds);

    const double dd = median(versusDd), cat = median(versusCat), oneLiner = median(oneLinerVersus);
    const double replaceDd = median(replaceVersusDd);
    std::printf("\nMedian per-round ratios over %d rounds, 1 GiB cached document:\n", rounds);
    std::printf("  quillmark-convert / dd bs=61440 conv=fdatasync   %.2fx  (goal <= 1.0x: %s)\n",
                dd, verdict(dd <= 1.0));
    std::printf("  quillmark-convert / cat, sync -d                 %.2fx  (goal <= 2.0x: %s)\n",
                cat, verdict(cat <= 2.0));
    // Both sync the output to the same disk, whose flush takes a good share of either's time.
    std::printf("  one-liner, sync -d / quillmark-convert           %.2fx  (goal >= 1.3x: %s)\n",
                oneLiner, verdict(oneLiner >= 1.3));
    std::printf("  replacing: quillmark-convert / dd conv=fdatasync over the old output   %.2fx  "
                "(goal <= 1.0x: %s)\n",
                replaceDd, verdict(replaceDd <= 1.0));
    std::printf("  %d documents of 2 KB: Python loop with fsync / quillmark-convert   %.2fx  "
                "(goal >= 10x: %s)\n",
                smallDocuments, small[1], verdict(small[1] >= 10.0));
    std::printf("  %d documents of 2 KB: plain Python loop, no sync / quillmark-convert   %.2fx  "
                "(goal >= 1.0x: %s)\n",
                smallDocuments, small[0], verdict(small[0] >= 1.0));

    const std::int64_t huge = std::int64_t{5} << 30;
    const std::string memoryFolder = roomyFolder(folder, huge + (std::int64_t{1} << 30));
    std::printf("\nPeak memory (documents in %s):\n", memoryFolder.c_str());
    std::fflush(stdout);
    long peak[2];
    const std::int64_t sizes[2] = {std::int64_t{1} << 20, huge};
    for (int i = 0; i < 2; ++i) {
        const std::string name = memoryFolder + "/memory.pwd";
        writeSource(name, sizes[i], /*sparse=*/i == 1);
        peak[i] = runProcess({converter, "-q", name}, memoryFolder).peakKiB;
        std::filesystem::remove(name);
        std::filesystem::remove(name + ".rtf");
    }
    const double growthMiB = (peak[1] - peak[0]) / 1024.0;
    std::printf("  1 MiB document %ld KiB, 5 GiB document %ld KiB: growth %.2f MiB (goal <= 1 MiB: "
                "%s)\n",
                peak[0], peak[1], growthMiB, verdict(growthMiB <= 1.0));

    // On the disk, where unwritten data counts as dirty (in memory it never does).
    std::printf("\nUnwritten data in memory while a 5 GiB document is copied to the disk in %s, "
                "against dd conv=fdatasync ...\n",
                folder.c_str());
    std::fflush(stdout);
    const std::string name = folder + "/dirty.pwd";
    writeSource(name, huge, /*sparse=*/true);
    const double convertDirty = dirtyGrowthMiB({converter, "-q", name}, folder);
    std::filesystem::remove(name + ".rtf");
    const double ddDirty = dirtyGrowthMiB(
        {"dd", "if=" + name, "of=" + name + ".rtf", "bs=61440", "conv=fdatasync", "status=none"},
        folder);
    std::filesystem::remove(name + ".rtf");
    std::filesystem::remove(name);
    std::printf("  quillmark-convert %.1f MiB, dd %.1f MiB above the start: %.3fx of dd's (goal "
                "<= 64 MiB: %s)\n",
                convertDirty, ddDirty, ddDirty > 0 ? convertDirty / ddDirty : 0.0,
                verdict(convertDirty <= 64.0));
    return 0;
}
