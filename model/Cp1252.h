#pragma once

#include <string>
#include <string_view>

namespace glimra::model {

// Archive strings are Windows-1252 bytes, so that files move between platforms unchanged.

//! UTF-16 code units to Windows-1252; anything without a Windows-1252 form becomes '?'.
std::string utf16ToCp1252(std::u16string_view text);
//! Windows-1252 bytes to UTF-8. The five bytes that Windows-1252 leaves undefined keep
//! their Latin-1 meaning (the C1 control of the same number) so that no byte is lost.
std::string cp1252ToUtf8(std::string_view text);
//! UTF-8 to Windows-1252; characters without a Windows-1252 form, and malformed
//! UTF-8, become '?'.
std::string utf8ToCp1252(std::string_view text);

} // namespace glimra::model
