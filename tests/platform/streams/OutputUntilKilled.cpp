// output_until_killed MOMENT OUTPUT [SOURCE] EVENT: begins the output OUTPUT as the converter
// does, goes on to MOMENT, says so by setting the named event EVENT, and waits there until it is
// killed, so that a test can look at what a program killed at that moment leaves. The moments:
//   mark-copy    in the copy of SOURCE's Mark of the Web to the new file (the streams' stand-in
//                for it)
//   replaced     after publish failed, the old output OUTPUT having been moved meanwhile to
//                OUTPUT.old and another file put in its place
//   name-taken   after publish failed, another file having been put meanwhile at the name of
//                the new output OUTPUT
// Exits with 1, and says why, when the moment is not reached as it should be.

#include "MarkOfTheWeb.h"
#include "OutputFile.h"
#include "platform/streams/Files.h"
#include "platform/text/WideText.h"

#include <cstdio>
#include <string>
#include <windows.h>

using platform::io::OutputFile;
using platform::text::toUtf8;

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

// Another program's file at path, made as such a program would.
bool putFile(const std::wstring& path) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool done = ::WriteFile(file, "another program's", 17, &written, nullptr);
    ::CloseHandle(file);
    return done;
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
        platform::io::native::markCopyStandIn() = [event](const std::string&,
                                                          const std::string&) -> std::error_code {
            waitToBeKilled(event);
        };
        file.create(toUtf8(output), {}, platform::TMarkSource{toUtf8(argv[3])});
        return fail("the mark was not copied");
    }
    if (auto error = file.create(toUtf8(output), {}, {}))
        return fail("cannot create the output", error);
    if (file.write("{\\rtf new", 9).error)
        return fail("cannot write the output");
    if (moment == L"replaced") {
        if (!::MoveFileW(output.c_str(), (output + L".old").c_str()) || !putFile(output))
            return fail("cannot swap the old output for another file");
    } else if (moment == L"name-taken") {
        if (!putFile(output))
            return fail("cannot put a file at the output's name");
    } else {
        return fail("no such moment");
    }
    const std::error_code error = file.publish();
    if (!error)
        return fail("published over another program's file");
    if (moment == L"replaced" && error != platform::io::FileError::ReplacedMeanwhile)
        return fail("publish failed otherwise", error);
    waitToBeKilled(event);
}
