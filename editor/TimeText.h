#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace glimra::editor {

//! A typed time as minutes and seconds: the leading digits are the minutes (none: 0), one
//! character is skipped, and the leading digits after it are the seconds (none: 0); the rest,
//! milliseconds included, is ignored. Empty text, and a single character that is not a digit,
//! are no time. "1:30" is 90 000 ms, "5" 300 000, "2:" 120 000, ":45" 45 000. Runs of digits
//! too long for any duration saturate, so they stay out of every range.
std::optional<std::int64_t> parseMinutesSeconds(std::string_view text);

//! "%d:%02d" of whole minutes and the remaining whole seconds of ms.
std::string formatMinutesSeconds(std::int32_t ms);

//! "%d:%02d.%03d" of minutes, seconds and milliseconds.
std::string formatMinutesSecondsMillis(std::int32_t ms);

//! The integer a text reads as where a field takes whole numbers: an optional sign and the
//! leading digits after optional spaces, 0 when there are none; beyond the 32-bit range it
//! saturates.
std::int32_t readInteger(std::string_view text);

} // namespace glimra::editor
