#include "TimeText.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace glimra::editor {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The leading digits of text from pos, saturating far beyond any time; pos moves past them.
std::int64_t leadingDigits(std::string_view text, std::size_t& pos)
{
    constexpr std::int64_t kCeiling = std::int64_t{1} << 40;
    std::int64_t n = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        n = std::min(kCeiling, n * 10 + (text[pos] - '0'));
        ++pos;
    }
    return n;
}

// A time split as it is shown: a negative time reads as its size after a single minus.
struct ShownTime
{
    const char* sign;
    unsigned long long minutes;
    unsigned seconds; // of the last minute
    unsigned millis;  // of the last second
};

ShownTime shownTime(std::int64_t ms)
{
    const bool negative = ms < 0;
    // The size of the most negative value still fits once it is unsigned.
    const std::uint64_t size =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(ms) : static_cast<std::uint64_t>(ms);
    return {negative ? "-" : "", static_cast<unsigned long long>(size / 60000),
            static_cast<unsigned>(size % 60000 / 1000), static_cast<unsigned>(size % 1000)};
}

} // namespace

std::optional<std::int64_t> parseMinutesSeconds(std::string_view text)
{
    if (text.empty() || (text.size() == 1 && !isDigit(text[0])))
        return std::nullopt;
    std::size_t pos = 0;
    const std::int64_t minutes = leadingDigits(text, pos);
    ++pos; // the separator, whatever it is
    std::int64_t seconds = 0;
    if (pos < text.size())
        seconds = leadingDigits(text, pos);
    return minutes * 60000 + seconds * 1000;
}

std::string formatMinutesSeconds(std::int64_t ms)
{
    const ShownTime t = shownTime(ms);
    char text[48];
    std::snprintf(text, sizeof text, "%s%llu:%02u", t.sign, t.minutes, t.seconds);
    return text;
}

std::string formatMinutesSecondsUnits(std::int64_t ms)
{
    const ShownTime t = shownTime(ms);
    char text[48];
    std::snprintf(text, sizeof text, "%s%llum:%02us", t.sign, t.minutes, t.seconds);
    return text;
}

std::string formatMinutesSecondsMillis(std::int64_t ms)
{
    const ShownTime t = shownTime(ms);
    char text[48];
    std::snprintf(text, sizeof text, "%s%llu:%02u.%03u", t.sign, t.minutes, t.seconds, t.millis);
    return text;
}

std::int32_t readInteger(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::int64_t n = leadingDigits(text, pos);
    const std::int64_t v = negative ? -n : n;
    if (v > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

} // namespace glimra::editor
