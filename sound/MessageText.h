#pragma once

#include <string>

namespace glimra::sound {

//! A message with its one "%s" replaced by text (a file name, a library's error text).
inline std::string formatted(const char* format, const std::string& text)
{
    std::string out(format);
    const std::size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, text);
    return out;
}

} // namespace glimra::sound
