#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace glimra::editor {

// Times as the user reads and types them, in every dialog and in the controller. Minutes are
// ms / 60 000 and seconds the whole seconds of the last minute, so 90 500 ms reads 1:30,
// 1m:30s and 1:30.500. A negative time (only a damaged program holds one) reads as its size
// after a single leading minus: -90 500 ms reads -1:30, -1m:30s and -1:30.500, and -500 ms
// reads -0:00.

//! "%d:%02d" of the minutes and seconds in ms: durations, positions and the graph's view.
std::string formatMinutesSeconds(std::int64_t ms);

//! "%dm:%02ds" of the minutes and seconds in ms: the controller's duration.
std::string formatMinutesSecondsUnits(std::int64_t ms);

//! "%d:%02d.%03d" of minutes, seconds and milliseconds: the editor's time cursor.
std::string formatMinutesSecondsMillis(std::int64_t ms);

//! A typed time as minutes and seconds: the leading digits are the minutes (none: 0), one
//! character is skipped, and the leading digits after it are the seconds (none: 0); the rest,
//! milliseconds included, is ignored. Empty text, and a single character that is not a digit,
//! are no time. "1:30" is 90 000 ms, "5" 300 000, "2:" 120 000, ":45" 45 000, "1:75" 135 000.
//! A typed time has no sign: a leading minus is the separator, so "-45" is 45 000 as ":45" is.
//! Runs of digits too long for any duration saturate, so they stay out of every range.
std::optional<std::int64_t> parseMinutesSeconds(std::string_view text);

//! The integer a text reads as where a field takes whole numbers: an optional sign and the
//! leading digits after optional spaces, 0 when there are none; beyond the 32-bit range it
//! saturates.
std::int32_t readInteger(std::string_view text);

} // namespace glimra::editor
