#include "CEnvelope.h"

#include "Archive.h"
#include "EnvelopeValue.h"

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

std::int32_t CEnvelope::valueAt(std::int32_t t) const
{
    return envelopeValueAt(std::span<const CEnvNode>(m_nodes), m_duration, t, m_ordered);
}

} // namespace glimra::model
