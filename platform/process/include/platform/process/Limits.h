#pragma once

// What the system limits for the process, where a program needs more than the defaults give.

#include <cstddef>

namespace platform::process {

// A write beyond the file-size limit then fails with an error that the program reports, instead
// of the whole process being killed part way (Unix; nothing to do on Windows).
void ignoreFileSizeLimitSignal();

// Lets the process hold up to wanted files open at once where the system's hard limit allows
// (on Unix the soft limit is raised; Windows has no such limit), and returns how many it may.
std::size_t allowOpenFiles(std::size_t wanted);

} // namespace platform::process
