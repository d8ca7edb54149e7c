/*
 * Chooses between help, version and window from the command-line words, and builds the help text.
 */
#include "CommandLine.h"

#include "platform/widgets/Application.h"

#include <algorithm>

namespace startup {

TCommandRequest CommandRequestOf(const std::vector<std::string>& arguments) {
    // The first match wins, so "--version --help" shows the version, while "-- --help" opens the
    // window. Other words, unknown options included, are passed over here.
    for (const std::string& argument : arguments) {
        if (argument == "--")
            break;
        if (argument == "--help")
            return TCommandRequest::ShowHelp;
        if (argument == "--version")
            return TCommandRequest::ShowVersion;
    }
    return TCommandRequest::ShowWindow;
}

TCommandRequest CommandRequest(int argc, char** argv) {
    // Skips the program's name; with argc 0 the range is empty instead of starting past its end.
    return CommandRequestOf({argv + std::min(argc, 1), argv + argc});
}

std::string HelpText() {
    // The toolkit's lines end in a newline, so the "\n" after them leaves a blank line.
    return "Usage: quillmark [FILE]...\n"
           "Convert Pocket PC Word documents to Rich Text Format, in a window.\n"
           "\n"
           "Open picks a document and Convert writes it beside itself as NAME.rtf. Each FILE\n"
           "named here is opened and converted when the window appears, as if it had been\n"
           "dropped on it. Every word after \"--\" is a FILE, even one that begins with \"-\".\n" +
           platform::TApplication::ToolkitOptionsHelp() +
           "\n"
           "      --help     display this help and exit\n"
           "      --version  output version information and exit\n"
           "\n"
           "For many files at a time without a window, see quillmark-convert.\n"
           "Full documentation: man quillmark\n";
}

} // namespace startup
