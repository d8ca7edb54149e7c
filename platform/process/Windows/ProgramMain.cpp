/*
 * Turns the wide arguments into UTF-8 and hands them to programMain.
 */
#include "platform/process/ProgramMain.h"

#include "platform/process/LibrarySearch.h"
#include "platform/text/WideText.h"

int wmain(int argc, wchar_t** argv) {
    // Comes first, so that later loads by name are already restricted.
    platform::process::restrictLibrarySearch();
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(platform::text::toUtf8(argv[i]));
    return programMain(std::move(arguments));
}
