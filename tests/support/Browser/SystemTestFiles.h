#pragma once

// What only the browser's tests need: the failures a browser's files have and a disk's do not,
// made by the table of files the tests run with (tests/web/NodeFiles.js).

#include "TestFiles.h"

#include <cstdint>
#include <string>

namespace testing_support {

// From now on path reads as a File does once its file was changed or removed after it was
// chosen: every read fails.
void makeUnreadable(const std::string& path);
// The page's storage takes only this many more bytes, then refuses the rest as full.
void leaveRoomFor(std::int64_t bytes);
// Every file reads and every write is taken again (TearDown does this).
void clearFaults();

} // namespace testing_support
