/*
 * Edits an envelope, a list of timed nodes, over a selected range, and converts its times and
 * values to pixels and field text. A transform has takeSelection fill the clipboard with the
 * range, both end points included. reworkRange then changes that list in place, while
 * regenerateRange cuts the range and builds a new list between the old end points; both write back
 * through pasteNodes. rampRange sets its two nodes directly. The random transforms draw from one
 * generator, so the order of draws decides their results.
 */
#include "EnvelopeOps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace glimra::editor {

namespace {

// A whole number of ms or a value from a floating-point result, truncated toward zero and
// kept within what an int64 holds, so that no value a damaged program gives is undefined.
std::int64_t truncated(double x)
{
    // NaN is handled first because clamp cannot bring it into range, and converting it to an
    // integer is undefined. Infinities need no test: clamp turns them into plus or minus kLimit.
    if (std::isnan(x))
        return 0;
    constexpr double kLimit = 9.0e18;
    return static_cast<std::int64_t>(std::trunc(std::clamp(x, -kLimit, kLimit)));
}

std::int32_t clamp32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int32_t withinKind(std::int64_t v, const KindRange& kind)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, kind.low, kind.high));
}

// Takes the range without cutting, lets change rework the clipboard, and pastes it back.
template <class Change>
TransformOutcome reworkRange(CEdEnvelope& envelope, const SelectionRange& range, const KindRange& kind,
                             NodeList& clipboard, Change change)
{
    // Nothing is cut here, so when change returns false the envelope is as it was; the clipboard,
    // though, already holds the selection.
    takeSelection(envelope, range.start, range.end, range.duration, kind, false, clipboard);
    if (!change(clipboard))
        return TransformOutcome::Unchanged;
    // The old inner nodes go only now, when pasteNodes clears the range before it sets the
    // reworked ones. The end points are in the list too, so S and E are set as nodes as well.
    pasteNodes(envelope, clipboard, range.cursor, range.duration);
    return TransformOutcome::Done;
}

// The generated transforms: the range is cut, and a new list runs from (S, VS) through the
// nodes made at every grain to (E, VE), then is pasted.
template <class Make>
void regenerateRange(CEdEnvelope& envelope, const SelectionRange& range, const KindRange& kind,
                     NodeList& clipboard, Make make)
{
    // The end values are recorded before the cut lowers anything, so pasting first and last back
    // restores the values at S and E. The list has at least these two entries, which keeps front
    // and back valid.
    takeSelection(envelope, range.start, range.end, range.duration, kind, true, clipboard);
    // Both are copies, since clear would leave references into the clipboard dangling.
    const CEdEnvNode first = clipboard.front();
    const CEdEnvNode last = clipboard.back();
    clipboard.clear();
    clipboard.push_back(first);
    make(first, last, clipboard);
    clipboard.push_back(last);
    pasteNodes(envelope, clipboard, range.cursor, range.duration);
}

bool grainFits(const SelectionRange& range, int grainSeconds)
{
    // A grain equal to the whole range fits. The product is made in 64 bits so that a large grain
    // cannot overflow.
    return std::int64_t{range.end} - range.start >= std::int64_t{grainSeconds} * 1000;
}

} // namespace

KindRange kindRange(bool flicker)
{
    return flicker ? KindRange{50, 1000, 1000, true} : KindRange{0, 255, 0, false};
}

int EditorRandom::next()
{
    // Unsigned arithmetic wraps modulo 2^32, which the generator depends on. From state 1 the
    // first step gives 2745024, whose bits from 16 up are 41, so 41 is the first number of a run.
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & 0x7fff);
}

EditorRandom& EditorRandom::shared()
{
    static EditorRandom random;
    return random;
}

void takeSelection(CEdEnvelope& envelope, std::int32_t start, std::int32_t end, std::int32_t duration,
                   const KindRange& kind, bool cut, NodeList& clipboard)
{
    clipboard.clear();
    // Both end values are read before the cut can change the envelope, so the clipboard keeps the
    // uncut shape.
    const std::int32_t startValue = envelope.valueAt(start);
    const std::int32_t endValue = envelope.valueAt(end);
    clipboard.push_back({start, startValue});
    // Nodes standing exactly on start or end are left out, because the end points are added
    // separately and would otherwise appear twice.
    for (const CEdEnvNode& n : envelope.nodes())
        if (n.time > start && n.time < end)
            clipboard.push_back(n);
    if (cut) {
        envelope.removeNodesBetween(start, end);
        // The ends are reached by index and not by time: this relies on the first node standing at
        // 0 and the last at the duration. The count is tested because removal may leave no node to
        // set.
        if (start == 0 && envelope.nodeCount() > 0)
            envelope.setNodeValue(0, kind.lowest);
        if (end == duration && envelope.nodeCount() > 0)
            envelope.setNodeValue(envelope.nodeCount() - 1, kind.lowest);
    }
    clipboard.push_back({end, endValue});
}

bool pasteNodes(CEdEnvelope& envelope, const NodeList& clipboard, std::int32_t cursor, std::int32_t duration)
{
    if (clipboard.empty())
        return false;
    const std::int64_t first = clipboard.front().time;
    const std::int64_t last = clipboard.back().time;
    // Shifts every clipboard time so that the first lands on cursor. With nodes at 2000, 3500 and
    // 5000, cursor 4000 and duration 6000, the offset is 2000: nodes between 4000 and 6000 are
    // removed, 4000 and 5500 are set, and 7000 is dropped.
    const std::int64_t offset = std::int64_t{cursor} - first;
    const std::int64_t from = std::max<std::int64_t>(cursor, 0);
    // The covered range is taken from the front and back entries, so these must be the earliest
    // and the latest, whatever the order between them.
    const std::int64_t to = std::min<std::int64_t>(duration, std::int64_t{cursor} + last - first);
    envelope.removeNodesBetween(clamp32(from), clamp32(to));
    for (const CEdEnvNode& n : clipboard) {
        const std::int64_t t = n.time + offset;
        // A node outside the program is skipped and not moved to the edge, where several would
        // pile up on one time.
        if (t >= 0 && t <= duration)
            envelope.setNode(static_cast<std::int32_t>(t), n.value);
    }
    return true;
}

TransformOutcome rampRange(CEdEnvelope& envelope, const SelectionRange& range, const KindRange& kind,
                           std::int32_t from, std::int32_t to, NodeList& clipboard)
{
    // The cut clears the inner nodes and may lower the ends, so it has to come before the two
    // nodes are set. Unlike the other transforms, this one leaves the old selection in the
    // clipboard. from and to are written as given, without a clamp to kind.
    takeSelection(envelope, range.start, range.end, range.duration, kind, true, clipboard);
    envelope.setNode(range.start, from);
    envelope.setNode(range.end, to);
    return TransformOutcome::Done;
}

TransformOutcome nudgeValues(CEdEnvelope& envelope, const SelectionRange& range, const KindRange& kind,
                             int step, NodeList& clipboard)
{
    // Only the sign of step counts: zero or less raises the level or rate, more than zero lowers
    // it.
    const int c = step <= 0 ? 1 : -1;
    return reworkRange(envelope, range, kind, clipboard, [&](NodeList& nodes) {
        for (CEdEnvNode& n : nodes) {
            std::int64_t v = n.value;
            if (kind.flicker) {
                // A flicker nudge is 0.1 Hz, worked out on the rate and turned back into a period.
                // 500 ms is 2 Hz; raised to 2.1 Hz it becomes 476 ms, lowered to 1.9 Hz it becomes
                // 526 ms.
                std::int64_t g = truncated(1000.0 / (c * 0.1 + 1000.0 / static_cast<double>(v)));
                // Truncation can swallow a small change: 60 ms lowered by 0.1 Hz gives 60.36,
                // which is 60 again. The period then moves by 1 ms, here to 61, so that a nudge
                // still has an effect.
                if (g == v)
                    g = v - c;
                v = g;
            } else {
                v += c;
            }
            n.value = withinKind(v, kind);
        }
        return true;
    });
}

TransformOutcome nudgeTimes(CEdEnvelope& envelope, const SelectionRange& range, const KindRange& kind,
                            int step, NodeList& clipboard)
{
    // A positive step moves nodes earlier, 10 ms for each unit: step 5 shifts by -50 ms.
    const std::int64_t shift = -10 * std::int64_t{step};
    return reworkRange(envelope, range, kind, clipboard, [&](NodeList& nodes) {
        // Fewer than three entries means only the two end points, so there is nothing to move. A
        // shift longer than the range is refused as well.
        if (nodes.size() < 3 || std::llabs(10 * std::int64_t{step}) > std::int64_t{range.end} - range.start)
            return false;
        // The end points stay where they are, so the range still begins and ends at its old
        // values.
        for (std::size_t i = 1; i + 1 < nodes.size(); ++i)
            nodes[i].time = clamp32(nodes[i].time + shift);
        // With range 1000 to 2000 and a shift of -50, a node at 1040 would reach 990 and is
        // dropped, while one at 1050 lands on 1000 and stays.
        std::erase_if(nodes, [&](const CEdEnvNode& n) { return n.time < range.start || n.time > range.end; });
        return true;
    });
}

TransformOutcome invertRange(CEdEnvelope& envelope, const SelectionRange& range, const KindRange& kind,
                             NodeList& clipboard)
{
    return reworkRange(envelope, range, kind, clipboard, [&](NodeList& nodes) {
        for (CEdEnvNode& n : nodes) {
            // Flicker is mirrored as a rate between 1 and 20 Hz, so the new rate is 21 minus the
            // old: 50 ms becomes 1000 ms, and 100 ms (10 Hz) becomes 11 Hz, or 90 ms. Truncation
            // means that a second inversion need not give the first period back. A level of 200
            // becomes 55.
            const std::int64_t v =
                kind.flicker ? truncated(1000.0 / (1000.0 / 50.0 -
                                                   (1000.0 / static_cast<double>(n.value) - 1000.0 / 1000.0)))
                             : 255 + 0 - std::int64_t{n.value};
            n.value = withinKind(v, kind);
        }
        return true;
    });
}

TransformOutcome reverseRange(CEdEnvelope& envelope, const SelectionRange& range, const KindRange& kind,
                              NodeList& clipboard)
{
    return reworkRange(envelope, range, kind, clipboard, [&](NodeList& nodes) {
        const std::int64_t first = nodes.front().time;
        const std::int64_t last = nodes.back().time;
        // Mirrors each time within the range: in 1000 to 4000, a node at 1500 goes to 3500.
        for (CEdEnvNode& n : nodes)
            n.time = static_cast<std::int32_t>(std::clamp<std::int64_t>(first + last - n.time, first, last));
        // Mirroring leaves the list running backwards. pasteNodes reads its offset and extent from
        // front and back, so these two must be exchanged, or the paste would be shifted by the
        // length of the range. The inner nodes may stay in descending order.
        std::swap(nodes.front(), nodes.back());
        return true;
    });
}

TransformOutcome randomizeRange(CEdEnvelope& envelope, const SelectionRange& range, const KindRange& kind,
                                int grainSeconds, EditorRandom& random, NodeList& clipboard)
{
    if (!grainFits(range, grainSeconds))
        return TransformOutcome::GrainTooLarge;
    const std::int64_t grain = std::int64_t{grainSeconds} * 1000;
    regenerateRange(envelope, range, kind, clipboard,
                    [&](const CEdEnvNode&, const CEdEnvNode&, NodeList& nodes) {
                        // Starts one grain after S and stops before E, so the end values are kept.
                        // A range of 0 to 10000 with a 3 s grain gets nodes at 3000, 6000 and
                        // 9000.
                        for (std::int64_t t = range.start + grain; t < range.end; t += grain) {
                            const int r = random.next();
                            // The draw 0 to 32767 is spread over low to high, and high comes only
                            // from 32767 itself. A draw of 16383 gives level 127 or period 524;
                            // for flicker it is the period that is spread evenly, not the rate.
                            const std::int64_t v =
                                kind.low + truncated(r * static_cast<double>(kind.high - kind.low) / 32767.0);
                            nodes.push_back({static_cast<std::int32_t>(t), clamp32(v)});
                        }
                    });
    return TransformOutcome::Done;
}

// Each bit of level is kept or flipped at random, the high bits rarely and the low bits often, so
// most steps are small with an occasional jump. level must lie within 0 to 127 for each bit to
// come out as 0 or 1; the result then lies there too.
std::int64_t nextFractalLevel(std::int64_t level, EditorRandom& random)
{
    std::int64_t remaining = level;
    std::int64_t result = 0;
    std::int64_t threshold = 78125;
    for (std::int64_t b = 64; b >= 1; b /= 2) {
        std::int64_t bit = remaining / b;
        if (bit == 1)
            remaining -= b;
        // Two separate statements fix the order of the draws, which a single expression would
        // leave open, so a run can be repeated.
        const std::int64_t r1 = random.next();
        const std::int64_t r2 = random.next();
        const std::int64_t r = (r1 % 32) * 65536 + r2;
        // r is at most 31 * 65536 + 32767 = 2064383. The threshold doubles from 78125 for bit 64
        // to 2500000 for bit 2 and 5000000 for bit 1, so those last two bits flip in every call.
        if (r < threshold)
            bit = 1 - bit;
        result += bit * b;
        threshold *= 2;
    }
    return result;
}

TransformOutcome fractalizeRange(CEdEnvelope& envelope, const SelectionRange& range, const KindRange& kind,
                                 int grainSeconds, EditorRandom& random, NodeList& clipboard)
{
    if (!grainFits(range, grainSeconds))
        return TransformOutcome::GrainTooLarge;
    const std::int64_t grain = std::int64_t{grainSeconds} * 1000;
    regenerateRange(
        envelope, range, kind, clipboard, [&](const CEdEnvNode& first, const CEdEnvNode&, NodeList& nodes) {
            const std::int64_t span = kind.high - kind.low;
            // Scales the value at S to the 0 to 127 that nextFractalLevel needs: level 255 gives
            // 127, level 128 gives 63.
            std::int64_t level = (std::int64_t{first.value} - kind.low) * 127 / span;
            for (std::int64_t t = range.start + grain; t < range.end; t += grain) {
                // level is carried from grain to grain in its own scale, so the rounding of the
                // stored values does not build up.
                level = nextFractalLevel(level, random);
                // Dividing by 128 keeps the result below high: 127 gives level 253 or period 992.
                const std::int64_t v =
                    kind.low + truncated(static_cast<double>(level) * static_cast<double>(span) / 128.0);
                nodes.push_back({static_cast<std::int32_t>(t), clamp32(v)});
            }
        });
    return TransformOutcome::Done;
}

TransformOutcome randomWalkRange(CEdEnvelope& envelope, const SelectionRange& range, const KindRange& kind,
                                 int grainSeconds, EditorRandom& random, NodeList& clipboard)
{
    if (!grainFits(range, grainSeconds))
        return TransformOutcome::WalkGrainTooLarge;
    const std::int64_t grain = std::int64_t{grainSeconds} * 1000;
    regenerateRange(envelope, range, kind, clipboard,
                    [&](const CEdEnvNode& first, const CEdEnvNode& last, NodeList& nodes) {
                        std::int64_t g = first.value;
                        std::int64_t t = range.start;
                        // n counts the steps left, the one to E included, and makes one node for
                        // each whole grain. When the grain divides the range exactly, the last
                        // made node falls on E, and the end node follows it in the list.
                        for (std::int64_t n = (std::int64_t{range.end} - range.start) / grain + 1; n >= 2;
                             --n) {
                            const int r1 = random.next();
                            const int r2 = random.next();
                            // o is the even step that would reach VE in the n steps left. u is a
                            // random step of up to a tenth of the way to one of the limits, chosen
                            // by whether r1 is odd.
                            const std::int64_t o = (std::int64_t{last.value} - g) / n;
                            const std::int64_t d = (r1 % 2 != 0) ? kind.high - g : kind.low - g;
                            std::int64_t u = truncated(((r2 / 32767.0) * static_cast<double>(d)) * 0.1);
                            // Turns the random step to the side of the drift, so that the walk
                            // does not move away from VE.
                            if ((u < 0 && o > 0) || (u > 0 && o < 0))
                                u = -u;
                            // Takes the mean of u and o. With g 100, VE 200 and n 4, o is 25; an
                            // odd r1 and an r2 of 32767 give u = 15, so g becomes 120.
                            g = g + u + (o - u) / 2;
                            g = std::clamp<std::int64_t>(g, kind.low, kind.high);
                            t += grain;
                            nodes.push_back({clamp32(t), static_cast<std::int32_t>(g)});
                        }
                    });
    return TransformOutcome::Done;
}

int GraphMapping::timeToX(std::int32_t t) const
{
    if (t < viewStart)
        return 8;
    if (t > viewEnd)
        return width - 16;
    // Only a time equal to both ends gets this far with an empty view, and the division below
    // would be 0 / 0.
    if (viewEnd == viewStart)
        return 8;
    const double q = (static_cast<double>(t) - viewStart) / (static_cast<double>(viewEnd) - viewStart);
    // The plot has a margin of 8 pixels on each side. With width 216 and a view of 0 to 10000,
    // time 2500 lies at 8 + 50 = 58, and xToTime takes 58 back to 2500.
    return 8 + static_cast<int>(truncated(q * (width - 16)));
}

std::int32_t GraphMapping::xToTime(int x) const
{
    if (x < 8)
        return viewStart;
    if (x > width - 9)
        return viewEnd;
    // The two tests above leave x only when width is at least 17, so the divisor is never 0.
    const double q = (static_cast<double>(x) - 8) / (width - 16);
    return clamp32(viewStart + truncated(q * (static_cast<double>(viewEnd) - viewStart)));
}

int GraphMapping::valueToY(std::int32_t v, bool flicker, std::int32_t topValue,
                           std::int32_t bottomValue) const
{
    const int span = height - 17;
    std::int64_t y = 0;
    if (flicker) {
        // The row grows with the logarithm of the period above 50 ms, so short periods lie at the
        // top: with height 318, a period of 60 gives 8 + 100 = 108. topValue and bottomValue play
        // no part here.
        const double above = static_cast<double>(v) - 50.0;
        y = above <= 1.0 ? 8 : 8 + truncated(std::log10(above) / 3.0 * span);
    } else {
        const double q =
            (static_cast<double>(v) - bottomValue) / (static_cast<double>(topValue) - bottomValue);
        // Rows count downwards: bottomValue lands on height - 9 and topValue on 8.
        y = height - truncated(q * span) - 9;
    }
    // The inner max keeps the upper bound from falling below 8 in a very low window, since clamp
    // needs its bounds in order.
    return static_cast<int>(std::clamp<std::int64_t>(y, 8, std::max(8, height - 9)));
}

Rgb offColour(Rgb on, std::int32_t contrast)
{
    const auto dim = [&](int c) {
        return static_cast<int>(
            std::max<std::int64_t>(0, truncated(c * (255.0 - static_cast<double>(contrast)) / 255.0)));
    };
    return {dim(on.r), dim(on.g), dim(on.b)};
}

std::optional<std::int32_t> readValueText(std::string_view text, bool flicker)
{
    if (text.empty())
        return std::nullopt;
    // strtod and strtoll need a terminating null, which a string_view does not promise, hence the
    // copy.
    const std::string s(text);
    if (flicker) {
        const double x = std::strtod(s.c_str(), nullptr);
        // strtod also returns 0 for text that is no number, so such text counts as no value for
        // flicker. "2.5" gives 400, and "0.5" gives 2000, held to 1000.
        if (x == 0.0 || std::isnan(x))
            return std::nullopt;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(truncated(1000.0 / x), 50, 1000));
    }
    // Reading stops at the first character that is no digit, so "12abc" gives 12; a number too big
    // for long long saturates and is then held to 255.
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(v, 0, 255));
}

std::string valueText(std::int32_t value, bool flicker)
{
    char text[64];
    // Three decimals do not always identify the period: 700 shows as 1.429, which readValueText
    // turns into 699.
    if (flicker)
        std::snprintf(text, sizeof text, "%.3f", 1000.0 / static_cast<double>(value));
    else
        std::snprintf(text, sizeof text, "%d", value);
    return text;
}

} // namespace glimra::editor
