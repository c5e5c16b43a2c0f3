/*
 * Turns bytes into spaced upper-case hex text and back, so that tests can state binary data
 * readably.
 */
#pragma once

// Hex text for byte-exact checks: "07 55 6E" and back.

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

namespace glimra::test {

inline std::string hex(std::string_view bytes)
{
    std::string out;
    char two[4];
    // Unsigned, since a sign-extended byte 80 would print as FFFFFF80.
    for (unsigned char b : bytes) {
        std::snprintf(two, sizeof two, "%02X", b);
        if (!out.empty())
            out += ' ';
        out += two;
    }
    return out;
}

inline std::string unhex(std::string_view text)
{
    std::string out;
    // -1 means no high digit is waiting; a lone last digit yields no byte.
    int high = -1;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            continue;
        const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10;
        if (high < 0) {
            high = v;
        } else {
            out += static_cast<char>(high * 16 + v);
            high = -1;
        }
    }
    return out;
}

} // namespace glimra::test
