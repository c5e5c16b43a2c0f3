/*
 * Converts file names between raw bytes and UTF-16 text, both ways. Going to text, validSequence
 * measures one character at a time, and a byte it refuses is carried alone as a low surrogate
 * before decoding resumes at the next byte. Going back, such a surrogate becomes its single byte
 * again and other text is encoded as UTF-8.
 */
#include "FileNames.h"

#include "Utf8.h"

namespace glimra::model {

namespace {

// The length of the valid UTF-8 sequence at the start of bytes, and its code point; 0 when
// the first byte does not start one.
std::size_t validSequence(std::string_view bytes, char32_t& code)
{
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = b(0);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is refused before a missing byte is read.
    if (bytes.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((b(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (b(i) & 0x3F);
    }
    // Overlong forms, encoded surrogates and code points beyond Unicode are not valid UTF-8.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

std::u16string fileNameToText(std::string_view bytes)
{
    std::u16string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t code = 0;
        std::size_t length = validSequence(bytes, code);
        if (length == 0) {
            // Only bytes from 0x80 up are refused, so the result lies in U+DC80 to U+DCFF: 0xE9
            // becomes U+DCE9.
            code = 0xDC00 + static_cast<unsigned char>(bytes[0]);
            length = 1;
        }
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which splits into 0xD83D and 0xDE00.
            code -= 0x10000;
            text += static_cast<char16_t>(0xD800 + (code >> 10));
            text += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            text += static_cast<char16_t>(code);
        }
        bytes.remove_prefix(length);
    }
    return text;
}

std::string fileNameFromText(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xDC80 && u <= 0xDCFF) {
            bytes += static_cast<char>(u - 0xDC00);
        } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            appendUtf8(bytes, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // The low half is consumed with its high half; met alone, one in U+DC80 to U+DCFF
            // would be taken for a raw byte.
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(bytes, 0xFFFD); // a lone surrogate no name gave
        } else {
            appendUtf8(bytes, u);
        }
    }
    return bytes;
}

} // namespace glimra::model
