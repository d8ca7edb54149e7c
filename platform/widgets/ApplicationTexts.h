#pragma once

// What the application object derives from text: its title, the text of its error box, and the
// files its command line names.

#include "platform/widgets/Application.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The title a program gets from its own file path: the name after the last of the separators,
// cut at its first '.', with every character after the first in lower case ("/opt/ABC.EXE" gives
// "Abc"). UTF-8 in and out.
std::string ApplicationTitleFromPath(std::string_view path, std::string_view separators);

// This program's title, from its file (ProgramPath): "Quillmark" from Quillmark.exe or quillmark.
std::string ApplicationTitle();
// The name the program's lines on a terminal begin with: its title in lower case ("quillmark").
std::string CommandName();

// Text in lower case by the system's rules. UTF-8 in and out.
std::string LowerCaseText(std::string_view text);

// The error box text: the message with a full stop added when it is not empty and its last byte
// sorts after '.' (letters and digits do; ' ', '!', ')', '"', ',' and '.' do not).
std::string ErrorBoxText(const std::string& message);

// The files named on the window program's command line (after its name, and after the toolkit
// has taken its own options): every word but those that start with '-', which are ignored, as
// every word was before files were taken, unless they follow "--". Empty words name no file.
std::vector<std::string> FilesFromArguments(const std::vector<std::string>& arguments);

} // namespace platform
