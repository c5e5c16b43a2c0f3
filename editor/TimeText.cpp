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

std::string formatMinutesSeconds(std::int32_t ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", ms / 60000, (ms / 1000) % 60);
    return text;
}

std::string formatMinutesSecondsMillis(std::int32_t ms)
{
    char text[40];
    std::snprintf(text, sizeof text, "%d:%02d.%03d", ms / 60000, (ms / 1000) % 60, ms % 1000);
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
