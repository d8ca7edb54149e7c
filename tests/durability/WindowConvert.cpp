// window_convert FILE: converts FILE as the window does when it is chosen with "Open" and
// "Convert" is pressed, on Qt's offscreen platform, and prints "converted" once Convert has
// returned, so that a test can cut the power at that very moment.

#include "platform/streams/Streams.h"
#include "platform/widgets/Application.h"
#include "window/Unit1.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_convert FILE\n");
        return 2;
    }
    const std::string file = argv[1];
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::TApplication application(argc, argv);
    platform::Application->Initialize();
    Unit1::TForm1 form;
    try {
        // What "Open" does once the dialog is confirmed.
        form.Operations.Open(file);
        form.Button2Click(&form);
    } catch (const platform::Exception& error) {
        std::fprintf(stderr, "window_convert: %s\n", error.Message().c_str());
        return 1;
    }
    std::puts("converted");
    std::fflush(stdout);
    return 0;
}
