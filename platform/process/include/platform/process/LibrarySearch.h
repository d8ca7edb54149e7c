#pragma once

// Where the process loads libraries from, by name.

namespace platform::process {

// Loads libraries named without a path from the system's own folder only, never from the
// current folder or the program's: a program run from a Downloads folder, or whose current
// folder the Open dialog has changed, must not load a library someone put there. On Unix the
// dynamic loader never searches the current folder; there is nothing to do. Where Windows refused,
// the process ends with exit code 1.
void restrictLibrarySearch();

} // namespace platform::process
