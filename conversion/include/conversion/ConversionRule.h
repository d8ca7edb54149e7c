#pragma once

// What the program knows of the two formats: a Pocket PC Word document begins with "{\pwd"; its
// RTF form is the same bytes with those five exchanged for "{\rtf".

#include "platform/streams/Streams.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace conversion {

inline constexpr std::array<char, 5> SourceSignature{'{', '\\', 'p', 'w', 'd'};
inline constexpr std::array<char, 5> OutputHeader{'{', '\\', 'r', 't', 'f'};
// One buffer of this size at most carries the body, whatever the document's size.
inline constexpr std::int64_t CopyBufferSize = 0xF000;

// Exact, byte for byte: no case folding, no skipped white space or byte-order mark.
bool IsPocketWordSignature(std::span<const char, 5> firstBytes);

// Told the count of body bytes copied so far after each pass; it may raise to stop the copy.
using TPassObserver = std::function<void(std::int64_t copied)>;

// Writes the header to the fresh, empty output, then copies every source byte from offset 5 to
// the end in one front-to-back pass. Raises EReadError or EWriteError when a pass falls short
// (EReadError too for a source that has shrunk below five bytes); what was written before stays
// in the output.
void WriteOutput(platform::TStream& source, platform::TStream& output,
                 const TPassObserver& afterPass = {});

} // namespace conversion
