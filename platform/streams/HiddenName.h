#pragma once

// The name a new output is written under until it takes its own, on every system.

#include <cstddef>
#include <random>
#include <string>

namespace platform::io {

// ".<output name>.<six random letters>", the output's name cut to fit maxLength: hidden in
// listings, and plainly what it is if ever seen.
template <class Char>
std::basic_string<Char> hiddenName(const std::basic_string<Char>& name, std::size_t maxLength) {
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::basic_string<Char> suffix(1, Char('.'));
    for (int i = 0; i < 6; ++i)
        suffix += Char(letters[random() % (sizeof letters - 1)]);
    return Char('.') + name.substr(0, maxLength - 1 - suffix.size()) + suffix;
}

} // namespace platform::io
