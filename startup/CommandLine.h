#pragma once

// What the window program's command line asks for before any window: its help, its version, or
// the window with the files it names.

#include <string>
#include <vector>

namespace startup {

enum class TCommandRequest { ShowWindow, ShowHelp, ShowVersion };

// The first "--help" or "--version" among the words after the program's name, up to "--";
// otherwise the window. After "--" they are names like any other.
TCommandRequest CommandRequestOf(const std::vector<std::string>& arguments);
TCommandRequest CommandRequest(int argc, char** argv);

// The text --help prints, with what this system's toolkit takes from the command line.
std::string HelpText();

} // namespace startup
