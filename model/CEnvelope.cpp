#include "CEnvelope.h"

#include "Archive.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace glimra::model {

const ClassInfo CEnvNode::kClass{"CEnvNode", 1, [] { return std::unique_ptr<CObject>(new CEnvNode); }};
const ClassInfo CEnvelope::kClass{"CEnvelope", 1, [] { return std::unique_ptr<CObject>(new CEnvelope); }};

void CEnvNode::serialize(Archive& ar)
{
    ar.io(time);
    ar.io(value);
}

void CEnvelope::serialize(Archive& ar)
{
    ar.io(m_name);
    ar.io(m_duration);
    ar.ioValueArray(m_nodes);
    if (!ar.isStoring())
        updateOrdered();
}

void CEnvelope::setNodes(std::vector<CEnvNode> nodes)
{
    m_nodes = std::move(nodes);
    updateOrdered();
}

void CEnvelope::updateOrdered()
{
    m_ordered = std::is_sorted(m_nodes.begin(), m_nodes.end(),
                               [](const CEnvNode& a, const CEnvNode& b) { return a.time < b.time; });
}

bool CEnvelope::addNode(std::int32_t time, std::int32_t value)
{
    if (time < 0 || time > m_duration)
        return false;
    if (m_nodes.empty() || time > m_nodes.back().time) {
        m_nodes.emplace_back(time, value);
        return true;
    }
    // Among every node but the last: the first at this time is replaced, or the new node
    // goes before the first later one; failing both, it goes just before the last node.
    const auto last = m_nodes.end() - 1;
    auto at = last;
    if (m_ordered) {
        at = std::lower_bound(m_nodes.begin(), last, time,
                              [](const CEnvNode& n, std::int32_t t) { return n.time < t; });
    } else {
        at = std::find_if(m_nodes.begin(), last, [time](const CEnvNode& n) { return n.time >= time; });
    }
    if (at != last && at->time == time) {
        *at = CEnvNode(time, value);
        return true;
    }
    m_nodes.insert(at, CEnvNode(time, value));
    // Inserting before a later node, or before the last one, keeps the order whenever the
    // nodes were ordered; in an unordered list the new node may still break it.
    if (!m_ordered)
        updateOrdered();
    return true;
}

std::int32_t interpolate(const CEnvNode& a, const CEnvNode& b, std::int32_t t)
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

std::int32_t CEnvelope::valueAt(std::int32_t t) const
{
    if (t < 0 || t > m_duration || m_nodes.empty())
        return 0;
    if (t == m_duration)
        return m_nodes.back().value;
    if (t == 0)
        return m_nodes.front().value;
    if (m_nodes.size() == 1)
        return m_nodes.front().value;
    return m_ordered ? valueBySearch(t) : valueByWalk(t);
}

std::int32_t CEnvelope::valueByWalk(std::int32_t t) const
{
    for (std::size_t i = 0; i + 1 < m_nodes.size(); ++i) {
        const CEnvNode& a = m_nodes[i];
        const CEnvNode& b = m_nodes[i + 1];
        if (t == a.time)
            return a.value;
        if (t == b.time)
            return b.value;
        if (t < b.time)
            return interpolate(a, b, t);
    }
    return interpolate(m_nodes[m_nodes.size() - 2], m_nodes.back(), t);
}

std::int32_t CEnvelope::valueBySearch(std::int32_t t) const
{
    // With ordered times, the walk stops at the first pair whose second node is not
    // before t: every earlier pair lies wholly before t.
    const auto b = std::lower_bound(m_nodes.begin() + 1, m_nodes.end(), t,
                                    [](const CEnvNode& n, std::int32_t x) { return n.time < x; });
    if (b == m_nodes.end())
        return interpolate(m_nodes[m_nodes.size() - 2], m_nodes.back(), t);
    const CEnvNode& a = *(b - 1);
    if (t == a.time)
        return a.value;
    if (t == b->time)
        return b->value;
    return interpolate(a, *b, t);
}

} // namespace glimra::model
