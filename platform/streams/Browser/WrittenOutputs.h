#pragma once

// Where the browser back end's outputs are positioned, for the file layer's seeks: the page's
// storage writes at any offset, so an output is written where its stream was moved to, as a file
// on the other systems is.

#include "FileIO.h"

#include <cstdint>

namespace platform::io::browser {

struct OutputPlace {
    std::int64_t position = 0;
    std::int64_t size = 0; // the end of the furthest byte written
};

// The place of the output that file is the handle of; null when it is no output being written.
OutputPlace* outputPlace(FileHandle file);

} // namespace platform::io::browser
