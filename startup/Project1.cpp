// The program: starts the application, creates the main window and runs until it is closed.

#include "platform/widgets/Application.h"
#include "window/Unit1.h"

namespace {

constexpr char helpText[] =
    "Usage: quillmark [FILE]...\n"
    "Convert Pocket PC Word documents to Rich Text Format, in a window.\n"
    "\n"
    "Open picks a document and Convert writes it beside itself as NAME.rtf. Each FILE\n"
    "named here is opened and converted when the window appears, as if it had been\n"
    "dropped on it. Every word after \"--\" is a FILE, even one that begins with \"-\".\n"
    "Before it, Qt takes its own options, such as -platform NAME, -display NAME and\n"
    "-style NAME, and any other word that begins with \"-\" is ignored.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "For many files at a time without a window, see quillmark-convert.\n"
    "Full documentation: man quillmark\n";

} // namespace

int main(int argc, char* argv[]) {
    switch (platform::CommandRequest(argc, argv)) {
    case platform::TCommandRequest::ShowHelp:
        return platform::TApplication::Answer(helpText);
    case platform::TCommandRequest::ShowVersion:
        return platform::TApplication::Answer("quillmark " QUILLMARK_VERSION "\n");
    case platform::TCommandRequest::ShowWindow:
        break;
    }
    platform::TApplication application(argc, argv);
    try {
        platform::Application->SetApplicationId(QUILLMARK_APP_ID);
        platform::Application->Initialize();
        platform::Application->CreateForm(Unit1::Form1);
    } catch (const std::exception& error) {
        platform::Application->ShowException(error.what());
        return 1;
    }
    return platform::Application->Run();
}
