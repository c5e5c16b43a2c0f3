#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace glimra::app {

// Times as the user reads and types them. Minutes are ms / 60000 and seconds the whole
// seconds of the last minute, so 90 500 ms reads 1:30 and 1m:30s.

//! "%d:%02d" of the minutes and seconds in ms: positions and typed durations. A negative time
//! (a damaged program's duration) reads as its size with a leading minus.
std::string positionText(std::int64_t ms);
//! "%dm:%02ds" of the minutes and seconds in ms: the controller's duration.
std::string durationText(std::int64_t ms);

//! A typed duration in ms, or -1 when the text holds none: minutes are the leading digits
//! (none is 0, but a lone character is no duration), then exactly one separator character of
//! any kind, then the seconds' leading digits (0 if none); whatever follows is ignored. So
//! "2:30" is 150 000, "2" 120 000, ":45" 45 000 and "1:75" 135 000. The caller checks the
//! range; values too large for 32 bits read as the largest one.
std::int32_t parseDuration(std::string_view text);

} // namespace glimra::app
