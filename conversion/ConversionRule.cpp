#include "conversion/ConversionRule.h"

#include <algorithm>
#include <memory>
#include <new>

namespace conversion {
namespace {

constexpr size_t pageSize = 4096;

struct PageAlignedDelete {
    void operator()(char* bytes) const { ::operator delete[](bytes, std::align_val_t{pageSize}); }
};

} // namespace

bool IsPocketWordSignature(std::span<const char, 5> firstBytes) {
    // std::equal, not std::ranges::equal: the browser build's library (emscripten 3.1.6) has no
    // such ranges algorithms yet.
    return std::equal(firstBytes.begin(), firstBytes.end(), SourceSignature.begin());
}

void WriteOutput(platform::TStream& source, platform::TStream& output,
                 const TPassObserver& afterPass) {
    output.WriteBuffer(OutputHeader.data(), OutputHeader.size());
    source.SetPosition(SourceSignature.size());
    std::int64_t remaining = source.Size() - static_cast<std::int64_t>(SourceSignature.size());
    // Its first five bytes were read, so a shorter source has been cut short since.
    if (remaining < 0)
        throw platform::EReadError();
    if (remaining == 0)
        return;
    const std::int64_t bufferSize = std::min(remaining, CopyBufferSize);
    // Page-aligned, as the kernel copies whole pages fastest.
    std::unique_ptr<char[], PageAlignedDelete> buffer(
        new (std::align_val_t{pageSize}) char[static_cast<size_t>(bufferSize)]);
    std::int64_t copied = 0;
    while (remaining > 0) {
        const std::int64_t pass = std::min(remaining, bufferSize);
        source.ReadBuffer(buffer.get(), pass);
        output.WriteBuffer(buffer.get(), pass);
        remaining -= pass;
        copied += pass;
        if (afterPass)
            afterPass(copied);
    }
}

} // namespace conversion
