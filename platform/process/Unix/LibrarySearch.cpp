/*
 * Does nothing, so that shared code can make the call on either system.
 */
#include "platform/process/LibrarySearch.h"

namespace platform::process {

void restrictLibrarySearch() {}

} // namespace platform::process
