/*
 * Converts text between Windows-1252 bytes and UTF-16 or UTF-8, one code point at a time.
 * byteToCodePoint and codePointToByte share the kHigh table, which keeps them inverse to each
 * other. Malformed input does not stop a conversion; it leaves a '?' and the rest goes on.
 */
#include "Cp1252.h"

#include "Utf8.h"

#include <array>
#include <cstdint>

namespace glimra::model {

namespace {

// Code points of the bytes 0x80 to 0x9F; 0 marks the five bytes Windows-1252 leaves undefined.
// clang-format off
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
// clang-format on

char32_t byteToCodePoint(unsigned char b)
{
    // Byte 0x80 gives U+20AC from the table; 0x81 has a 0 there and falls through to U+0081.
    if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0)
        return kHigh[b - 0x80];
    return b;
}

char codePointToByte(char32_t c)
{
    // These ranges have the same number on both sides, so they skip the table search.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] != 0 && kHigh[i] == c)
            return static_cast<char>(0x80 + i);
    // The undefined bytes travel through UTF-8 as their C1 controls.
    if (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80] == 0)
        return static_cast<char>(c);
    return '?';
}

} // namespace

std::string utf16ToCp1252(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i; // a pair stands for one character beyond Windows-1252
            out += '?';
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // A surrogate without its partner costs one '?', and the unit after it is read afresh.
            out += '?';
        } else {
            out += codePointToByte(u);
        }
    }
    return out;
}

std::string cp1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char b : text)
        appendUtf8(out, byteToCodePoint(b));
    return out;
}

std::string utf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            c = b & 0x07;
        } else {
            out += '?';
            ++i;
            continue;
        }
        // The last continuation byte must lie inside the text; testing this first keeps the loop
        // from reading past the end. For E2 82 AC, c goes from 0x2 to 0x82 to 0x20AC, which
        // becomes byte 0x80.
        bool ok = i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto cb = static_cast<unsigned char>(text[i + k]);
            if ((cb & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (cb & 0x3F);
        }
        if (!ok) {
            out += '?';
            // Only the lead byte is skipped, so that a valid character right after it survives; E2
            // 82 at the end of the text gives two '?'.
            ++i;
            continue;
        }
        out += codePointToByte(c);
        i += 1 + extra;
    }
    return out;
}

} // namespace glimra::model
