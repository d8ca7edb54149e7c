// Positions and sizes past 4 GiB, on every system.

#include "TestFiles.h"
#include "conversion/SourceOperations.h"

#include <filesystem>

using namespace testing_support;
using platform::TFileMode;
using platform::TFileStream;
using platform::TSeekOrigin;

namespace {

constexpr std::int64_t fourGiB = std::int64_t{1} << 32;
constexpr std::int64_t sourceSize = fourGiB + 2 * 61440;

class LargeSourceTest : public TempDirTest {
protected:
    // The output is really written, all of it: in memory where there is room, as a disk would
    // spend most of the test flushing it.
    std::string parentFolder() const override {
        std::error_code error;
        const auto room = std::filesystem::space("/dev/shm", error);
        if (!error && std::int64_t(room.available) > sourceSize + (std::int64_t{1} << 30))
            return "/dev/shm";
        return TempDirTest::parentFolder();
    }
};

} // namespace

// Marks on both sides of the 4 GiB boundary, across a pass's edge and at the very end come out
// at the same offsets, and the sizes agree.
TEST_F(LargeSourceTest, ASourcePastFourGiBConvertsExactly) {
    const std::vector<FilePiece> marks = {{5, "a"},
                                          {fourGiB - 1, "b"},
                                          {fourGiB, "c"},
                                          {fourGiB + 61441, "d"},
                                          {sourceSize - 1, "e"}};
    std::vector<FilePiece> pieces = marks;
    pieces.push_back({0, "{\\pwd"});
    writeSparseFile(path("big.pwd"), sourceSize, pieces);

    conversion::TSourceOperations operations;
    operations.Open(path("big.pwd"));
    operations.Convert([](const std::string& text) { ADD_FAILURE() << text; });

    TFileStream output(path("big.pwd.rtf"), TFileMode::fmOpenRead);
    EXPECT_EQ(output.Size(), sourceSize);
    std::string header(5, '\0');
    output.ReadBuffer(header.data(), 5);
    EXPECT_EQ(header, "{\\rtf");
    for (const auto& [offset, mark] : marks) {
        SCOPED_TRACE(offset);
        std::string byte(1, '\0');
        EXPECT_EQ(output.Seek(offset, TSeekOrigin::soBeginning), offset);
        output.ReadBuffer(byte.data(), 1);
        EXPECT_EQ(byte, mark);
    }
}
