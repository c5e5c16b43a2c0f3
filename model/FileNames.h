#pragma once

#include <string>
#include <string_view>

namespace glimra::model {

// A file name on Linux is bytes, not text: a name written in another encoding (Latin-1, say)
// is a valid name that is not valid UTF-8. Text that carries such a name keeps every byte:
// valid UTF-8 becomes its characters, and each byte that is not part of valid UTF-8 becomes
// one of the lone surrogates U+DC80 to U+DCFF, which no valid UTF-8 can give. The two
// conversions undo each other, so a name read from the command line, shown, and given back
// to the file system names the same file.

//! A file name's bytes as UTF-16 text, every byte kept.
std::u16string fileNameToText(std::string_view bytes);
//! The bytes of a file name carried as text by fileNameToText (or typed by the user).
std::string fileNameFromText(std::u16string_view text);

} // namespace glimra::model
