/*
 * Builds a sparse file just over 4 GiB, with an opening tag at its start and a marker at its end,
 * then reads it through TFileStream and converts it with TSourceOperations. The marker is looked
 * for by absolute position both before and after the conversion.
 */
#include "SourceOperations.h"
#include "SystemTestFiles.h"

#include <winioctl.h>

using namespace testing_support;
using platform::TFileMode;
using platform::TFileStream;
using platform::TSeekOrigin;

namespace {

// Cut to 32 bits this becomes 4096, an offset inside the gap that reads as zeros, so a truncated
// seek finds no marker. The 1 is 64 bits wide because shifting a 32-bit int by 32 is undefined.
constexpr std::int64_t beyond4GiB = (std::int64_t{1} << 32) + 4096;
const std::string marker = "past four gigabytes";

class WindowsLargeFileTest : public TempDirTest {
protected:
    // A sparse source of beyond4GiB + the marker's length, with the marker at its end.
    void makeLargeSource(const std::string& source) {
        HANDLE file = ::CreateFileW(longPath(source).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        // Marked sparse before the seek, so that the gap need not take up disk space.
        DWORD returned = 0;
        ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
        DWORD written = 0;
        ::WriteFile(file, "{\\pwd", 5, &written, nullptr);
        LARGE_INTEGER at{};
        at.QuadPart = beyond4GiB;
        ASSERT_TRUE(::SetFilePointerEx(file, at, nullptr, FILE_BEGIN));
        ::WriteFile(file, marker.data(), static_cast<DWORD>(marker.size()), &written, nullptr);
        ASSERT_EQ(written, marker.size());
        ::CloseHandle(file);
    }
};

// Sizes and positions past 4 GiB survive every step: the stream's size, a seek there, and the
// whole conversion, whose output holds the marker at the same place.
TEST_F(WindowsLargeFileTest, ASourceBeyond4GiBIsConvertedWhole) {
    const std::string source = path("large.pwd");
    makeLargeSource(source);
    {
        // The scope closes this stream before the conversion opens the same file.
        TFileStream stream(source, TFileMode::fmOpenRead);
        EXPECT_EQ(stream.Size(), beyond4GiB + std::int64_t(marker.size()));
        EXPECT_EQ(stream.Seek(beyond4GiB, TSeekOrigin::soBeginning), beyond4GiB);
        std::string read(marker.size(), '\0');
        stream.ReadBuffer(read.data(), read.size());
        EXPECT_EQ(read, marker);
    }
    Unit1::TSourceOperations operations;
    operations.Open(source);
    operations.Convert([](const std::string& text) { ADD_FAILURE() << text; });
    TFileStream output(source + ".rtf", TFileMode::fmOpenRead);
    // The 5 bytes {\pwd become the 5 bytes {\rtf, so the size stays 4294971296 + 19 = 4294971315
    // and the marker keeps its offset.
    EXPECT_EQ(output.Size(), beyond4GiB + std::int64_t(marker.size()));
    std::string header(5, '\0'), tail(marker.size(), '\0');
    output.ReadBuffer(header.data(), 5);
    EXPECT_EQ(header, "{\\rtf");
    output.Seek(beyond4GiB, TSeekOrigin::soBeginning);
    output.ReadBuffer(tail.data(), tail.size());
    EXPECT_EQ(tail, marker);
}

} // namespace
