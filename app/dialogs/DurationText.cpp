#include "dialogs/DurationText.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace glimra::app {

namespace {

std::string minutesAndSeconds(std::int64_t ms, const char* format)
{
    const bool negative = ms < 0;
    // The size of the most negative value still fits once it is unsigned.
    const std::uint64_t size =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(ms) : static_cast<std::uint64_t>(ms);
    char text[48];
    std::snprintf(text, sizeof text, format, negative ? "-" : "",
                  static_cast<unsigned long long>(size / 60000), static_cast<unsigned>(size % 60000 / 1000));
    return text;
}

// The leading run of digits at text[pos], advancing pos past it; false when there is none.
// A run too large for the result stops growing at the largest value.
bool leadingNumber(std::string_view text, std::size_t& pos, std::int64_t& value)
{
    constexpr std::int64_t kCap = std::numeric_limits<std::int32_t>::max();
    const std::size_t start = pos;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = std::min(kCap, value * 10 + (text[pos] - '0'));
        ++pos;
    }
    return pos > start;
}

} // namespace

std::string positionText(std::int64_t ms)
{
    return minutesAndSeconds(ms, "%s%llu:%02u");
}

std::string durationText(std::int64_t ms)
{
    return minutesAndSeconds(ms, "%s%llum:%02us");
}

std::int32_t parseDuration(std::string_view text)
{
    if (text.empty())
        return -1;
    std::size_t pos = 0;
    std::int64_t minutes = 0;
    if (!leadingNumber(text, pos, minutes) && text.size() == 1)
        return -1;
    constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
    // The separator, whatever it is.
    ++pos;
    std::int64_t total = minutes * 60000;
    if (pos < text.size()) {
        std::int64_t seconds = 0;
        leadingNumber(text, pos, seconds);
        total += seconds * 1000;
    }
    return static_cast<std::int32_t>(std::min(total, kLargest));
}

} // namespace glimra::app
