#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

namespace glimra::model {

//! The value on the straight line from node a to node b at time t, truncated toward zero.
//! Works for any node type with time and value fields; the program's envelopes and the
//! editor's share it, so that both give the same value at every time.
template <class Node> std::int32_t interpolateNodes(const Node& a, const Node& b, std::int32_t t)
{
    if (a.time == b.time) // no line between two nodes at one time
        return a.value;
    const double q = (static_cast<double>(t) - a.time) / (static_cast<double>(b.time) - a.time);
    double d = q * (static_cast<double>(b.value) - a.value);
    // Only damaged envelopes extrapolate this far; keep the conversion defined.
    d = std::clamp(d, -4294967296.0, 4294967296.0);
    const auto sum = static_cast<std::int64_t>(a.value) + static_cast<std::int64_t>(std::trunc(d));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum));
}

//! The value of an envelope of the given nodes and duration at time t (ms): 0 outside 0 to
//! duration and 0 with no nodes at all; one node holds its value everywhere; otherwise the
//! line through the pair of nodes around t. ordered says that the nodes' times never
//! decrease, which lets the pair be searched for instead of walked to; both give the same
//! value for ordered nodes.
template <class Node>
std::int32_t envelopeValueAt(std::span<const Node> nodes, std::int32_t duration, std::int32_t t, bool ordered)
{
    if (t < 0 || t > duration || nodes.empty())
        return 0;
    if (t == duration)
        return nodes.back().value;
    if (t == 0 || nodes.size() == 1)
        return nodes.front().value;
    if (!ordered) {
        for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
            const Node& a = nodes[i];
            const Node& b = nodes[i + 1];
            if (t == a.time)
                return a.value;
            if (t == b.time)
                return b.value;
            if (t < b.time)
                return interpolateNodes(a, b, t);
        }
        return interpolateNodes(nodes[nodes.size() - 2], nodes.back(), t);
    }
    // With ordered times, the walk stops at the first pair whose second node is not before
    // t: every earlier pair lies wholly before t.
    const auto b = std::lower_bound(nodes.begin() + 1, nodes.end(), t,
                                    [](const Node& n, std::int32_t x) { return n.time < x; });
    if (b == nodes.end())
        return interpolateNodes(nodes[nodes.size() - 2], nodes.back(), t);
    const Node& a = *(b - 1);
    if (t == a.time)
        return a.value;
    if (t == b->time)
        return b->value;
    return interpolateNodes(a, *b, t);
}

} // namespace glimra::model
