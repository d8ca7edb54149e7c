/*
 * Passes the arguments after the program's name to programMain.
 */
#include "platform/process/ProgramMain.h"

int main(int argc, char** argv) {
    // With argc 0, argv + 1 would lie beyond the range's end.
    return programMain(argc > 1 ? std::vector<std::string>(argv + 1, argv + argc)
                                : std::vector<std::string>());
}
