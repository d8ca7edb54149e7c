/*
 * Writes file names so that a shell such as Bash can read them back and a terminal is sent no
 * control characters. Plain names pass as they are; others go in single quotes, with unprintable
 * bytes as $'...' escapes. Both the quoting and isPrintable() step through the text with
 * printableLength(), which decides what may stand as itself.
 */
#include "Quoting.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace convert {

namespace {

// The length of the printable character that starts text, or 0 for a control byte, an invalid
// sequence, or a character a terminal takes as a control (U+0080 to U+009F).
size_t printableLength(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return lead >= 0x20 && lead != 0x7f ? 1 : 0;
    // The leads 0xc0 and 0xc1 give 0, as they could only begin overlong forms. One above 0xf4
    // comes out as 3 here and is refused on the next line.
    size_t length = lead >= 0xf0 && lead <= 0xf4 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
    if (length == 0 || lead > 0xf4 || text.size() < length)
        return 0;
    // Keeps the lead's own bits: for C3 A9 the mask is 0x1f, leaving 3, and 3 << 6 | 0x29 gives
    // U+00E9.
    std::uint32_t code = lead & (0x7f >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80)
            return 0;
        code = code << 6 | (byte(i) & 0x3f);
    }
    // Indexed by length: E0 80 80 has three bytes but the code 0, below 0x800, so it is refused as
    // overlong.
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid =
        code >= smallest[length] && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff);
    return valid && !(code >= 0x80 && code <= 0x9f) ? length : 0;
}

bool needsQuotes(std::string_view name) {
    // An empty name without quotes would vanish from a command line.
    if (name.empty() || name[0] == '~' || name[0] == '#')
        return true;
    for (size_t i = 0; i < name.size();) {
        const char c = name[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            const size_t length = printableLength(name.substr(i));
            if (length == 0)
                return true;
            i += length;
            continue;
        }
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("%+,-./:=@_^", c))
            return true;
        ++i;
    }
    return false;
}

std::string escape(unsigned char byte) {
    switch (byte) {
    case '\a':
        return "\\a";
    case '\b':
        return "\\b";
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\v':
        return "\\v";
    case '\f':
        return "\\f";
    case '\r':
        return "\\r";
    }
    char octal[5];
    std::snprintf(octal, sizeof octal, "\\%03o", byte);
    return octal;
}

} // namespace

std::string quoteFileNameAlways(std::string_view name) {
    std::string quoted = "'";
    for (size_t i = 0; i < name.size();) {
        const size_t length = printableLength(name.substr(i));
        if (length == 0) {
            quoted += "'$'" + escape(static_cast<unsigned char>(name[i])) + "''";
            ++i;
        } else if (name[i] == '\'') {
            // A single quote cannot stand inside single quotes, so they are closed, an escaped one
            // is added and they are opened again.
            quoted += "'\\''";
            ++i;
        } else {
            quoted.append(name.substr(i, length));
            i += length;
        }
    }
    quoted += "'";
    // 'a'$'\n''' ends, and ''$'\n''b' begins, with an empty pair of quotes that says nothing.
    if (quoted.size() > 2 && quoted.starts_with("''"))
        quoted.erase(0, 2);
    // The size check keeps the two quotes of an empty name. A lone apostrophe goes from ''\''' to
    // \' through both trims.
    if (quoted.size() > 2 && quoted.ends_with("''"))
        quoted.erase(quoted.size() - 2);
    return quoted;
}

std::string quoteFileName(std::string_view name) {
    return needsQuotes(name) ? quoteFileNameAlways(name) : std::string(name);
}

bool isPrintable(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = printableLength(text.substr(i));
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

} // namespace convert
