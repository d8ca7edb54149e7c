// What the window program's command line asks for before any window, and its help.

#include "CommandLine.h"

#include "platform/widgets/Application.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace startup;

// --help and --version answer at once; after "--" they are names like any other.
TEST(CommandRequestOf, IsTheFirstHelpOrVersionBeforeDoubleDash) {
    using Words = std::vector<std::string>;
    struct Case {
        Words arguments;
        TCommandRequest request;
    } cases[] = {
        {{}, TCommandRequest::ShowWindow},
        {{"memo.pwd"}, TCommandRequest::ShowWindow},
        {{"--help"}, TCommandRequest::ShowHelp},
        {{"memo.pwd", "--version"}, TCommandRequest::ShowVersion},
        {{"--version", "--help"}, TCommandRequest::ShowVersion},
        {{"--", "--version"}, TCommandRequest::ShowWindow},
        {{"-platform", "offscreen", "--help"}, TCommandRequest::ShowHelp},
        {{"-help", "-version", "--verbose", "-v"}, TCommandRequest::ShowWindow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(CommandRequestOf(c.arguments), c.request);
    }
}

// The help says what this system's toolkit makes of the words before "--", right after the
// sentence about "--", in lines that fit a terminal.
TEST(HelpText, SaysWhatThisToolkitTakesInLinesThatFitATerminal) {
    const std::string help = HelpText();
    const std::string afterDoubleDash = "even one that begins with \"-\".\n";
    EXPECT_NE(help.find(afterDoubleDash + platform::TApplication::ToolkitOptionsHelp()),
              std::string::npos)
        << help;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
}
