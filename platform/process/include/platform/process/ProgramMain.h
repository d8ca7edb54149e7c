#pragma once

// The entry of a console program, the same on both systems. Each system's own entry hands the
// arguments after the program's name, as UTF-8, to the program's programMain and ends the
// process with what it returns. On Windows that entry is wmain: its arguments carry names in any
// script, without the shell's library (which would load the window manager's, and a process
// that has loaded it no longer gets the console's log-off and shut-down events); and before
// anything else it limits where libraries are loaded from (LibrarySearch.h).
//
// Linked from its own library, platform_process_main, by the programs that use it.

#include <string>
#include <vector>

// Defined by the program.
int programMain(std::vector<std::string> arguments);
