#include "SourceOperations.h"
#include "TestFiles.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace testing_support;

namespace {

constexpr std::int64_t sourceSize = std::int64_t{5} << 30;

class LargeSourceTest : public TempDirTest {
protected:
    // The output is really written, all 5 GiB of it: in memory where there is room, as a disk
    // would spend most of the test flushing it.
    std::string parentFolder() const override {
        struct statvfs room {};
        if (::statvfs("/dev/shm", &room) == 0 &&
            std::int64_t(room.f_bavail) * std::int64_t(room.f_frsize) > sourceSize + (1 << 30))
            return "/dev/shm";
        return TempDirTest::parentFolder();
    }
};

} // namespace

// Positions and sizes past 4 GiB: marks placed on both sides of that boundary and at the very
// end must come out at the same offsets.
TEST_F(LargeSourceTest, FiveGiBSparseSourceConvertsExactly) {
    const std::pair<std::int64_t, char> marks[] = {{5, 'a'},
                                                   {(std::int64_t{4} << 30) - 1, 'b'},
                                                   {std::int64_t{4} << 30, 'c'},
                                                   {(std::int64_t{4} << 30) + 61441, 'd'},
                                                   {sourceSize - 1, 'e'}};
    int fd = ::open(path("big.pwd").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "{\\pwd", 5, 0), 5);
    for (auto [offset, mark] : marks)
        ASSERT_EQ(::pwrite(fd, &mark, 1, offset), 1);
    ::close(fd);

    Unit1::TSourceOperations operations;
    operations.Open(path("big.pwd"));
    operations.Convert([](const std::string& text) { FAIL() << text; });

    fd = ::open(path("big.pwd.rtf").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::lseek(fd, 0, SEEK_END), sourceSize);
    char header[5];
    ASSERT_EQ(::pread(fd, header, 5, 0), 5);
    EXPECT_EQ(std::string(header, 5), "{\\rtf");
    for (auto [offset, mark] : marks) {
        SCOPED_TRACE(offset);
        char byte = 0;
        ASSERT_EQ(::pread(fd, &byte, 1, offset), 1);
        EXPECT_EQ(byte, mark);
    }
    ::close(fd);
}
