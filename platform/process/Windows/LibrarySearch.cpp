#include "platform/process/LibrarySearch.h"

#include <windows.h>

namespace platform::process {

// Debian's linker cannot write the equivalent flag into the program file, so it is done here.
// Windows 10 always takes both calls; a system that refused them would leave the current folder
// searched, so the program would rather not run at all.
void restrictLibrarySearch() {
    // The second takes the current folder out of the search of the older calls as well.
    if (!::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) || !::SetDllDirectoryW(L""))
        ::ExitProcess(1);
}

} // namespace platform::process
