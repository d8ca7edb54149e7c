// output_until_killed MOMENT OUTPUT [SOURCE] EVENT: begins the output OUTPUT as the converter
// does, goes on to MOMENT, says so by setting the named event EVENT, and waits there until it is
// killed, so that a test can look at what a program killed at that moment leaves. The moments:
//   mark-copy    in the copy of SOURCE's Mark of the Web to the new file (a stand-in for it)
// Exits with 1, and says why, when the moment is not reached as it should be.

#include "OutputFile.h"
#include "platform/streams/Files.h"
#include "platform/text/WideText.h"

#include <cstdio>
#include <string>
#include <windows.h>

using platform::io::OutputFile;
using platform::windows::toUtf8;

namespace {

[[noreturn]] void waitToBeKilled(const wchar_t* event) {
    HANDLE reached = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, event);
    if (!reached || !::SetEvent(reached)) {
        std::fprintf(stderr, "cannot set the event: %lu\n", ::GetLastError());
        std::exit(1);
    }
    ::Sleep(INFINITE);
    std::exit(1);
}

int fail(const char* what, std::error_code error = {}) {
    std::fprintf(stderr, "%s%s%s\n", what, error ? ": " : "",
                 error ? platform::io::describeError(error).c_str() : "");
    return 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4)
        return fail("usage: output_until_killed MOMENT OUTPUT [SOURCE] EVENT");
    const std::wstring moment = argv[1], output = argv[2];
    const wchar_t* event = argv[argc - 1];
    OutputFile file;
    if (moment == L"mark-copy") {
        if (argc != 5)
            return fail("mark-copy needs a SOURCE");
        platform::TMarkSource mark{
            toUtf8(argv[3]), [event](const std::string&, const std::string&) -> std::error_code {
                waitToBeKilled(event);
            }};
        file.create(toUtf8(output), {}, mark);
        return fail("the mark was not copied");
    }
    return fail("no such moment");
}
