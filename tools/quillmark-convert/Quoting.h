#pragma once

// File names in messages, quoted as the GNU tools quote them, so that a name can neither drive
// the terminal nor break a report over two lines: a name with control bytes, invalid UTF-8 or
// characters that a shell reads specially is put in single quotes, with each control or invalid
// byte written as a $'\n' or $'\303' escape outside them.

#include <string>
#include <string_view>

namespace convert {

// The name as it is when it needs no quotes ("memo.pwd"), quoted otherwise ('my memo.pwd').
std::string quoteFileName(std::string_view name);

// Always in quotes: 'memo.pwd.rtf'.
std::string quoteFileNameAlways(std::string_view name);

// Whether every byte of text shows as itself on a terminal: printable ASCII or valid UTF-8
// outside the control characters.
bool isPrintable(std::string_view text);

} // namespace convert
