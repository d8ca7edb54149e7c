#include "platform/process/LibrarySearch.h"

#include <windows.h>

namespace platform::process {

// Debian's linker cannot write the equivalent flag into the program file, so it is done here.
void restrictLibrarySearch() {
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Takes the current folder out of the search of the older calls as well.
    ::SetDllDirectoryW(L"");
}

} // namespace platform::process
