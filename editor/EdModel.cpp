/*
 * Implements the edits on envelopes and cell patterns. Setting a node and cutting off the end of
 * an envelope find their place by binary search, so they depend on the nodes being sorted by time.
 * Sampling passes the same node list to the model's shared envelope function.
 */
#include "EdModel.h"

#include "model/EnvelopeValue.h"

#include <algorithm>
#include <span>

namespace glimra::editor {

namespace {

// Needs nodes sorted by time. Returns end when every node is earlier, so the caller must rule that
// out before dereferencing.
auto firstNotBefore(std::vector<CEdEnvNode>& nodes, std::int32_t time)
{
    return std::lower_bound(nodes.begin(), nodes.end(), time,
                            [](const CEdEnvNode& n, std::int32_t t) { return n.time < t; });
}

} // namespace

bool CEdEnvelope::setNode(std::int32_t time, std::int32_t value)
{
    if (time < 0 || time > m_duration)
        return false;
    // Besides making appending cheap, this guarantees that the search below finds a node: from
    // here on the last node is at or after the time.
    if (m_nodes.empty() || time > m_nodes.back().time) {
        m_nodes.push_back({time, value});
        return true;
    }
    // The times increase strictly, so the first node not before the time is the first that
    // equals it or the first later one.
    const auto at = firstNotBefore(m_nodes, time);
    if (at->time == time)
        *at = {time, value};
    else
        m_nodes.insert(at, {time, value});
    return true;
}

std::int32_t CEdEnvelope::valueAt(std::int32_t t) const
{
    return model::envelopeValueAt(std::span<const CEdEnvNode>(m_nodes), m_duration, t, true);
}

void CEdEnvelope::removeNodesBetween(std::int32_t after, std::int32_t before)
{
    std::erase_if(m_nodes, [&](const CEdEnvNode& n) { return n.time > after && n.time < before; });
}

bool CEdEnvelope::removeNodesAfter(std::int32_t time, CEdEnvNode* lastRemoved)
{
    // upper_bound keeps a node exactly at time: with nodes at 0, 500 and 900, cutting at 500
    // removes only 900. When nothing is later, lastRemoved is left untouched.
    const auto from = std::upper_bound(m_nodes.begin(), m_nodes.end(), time,
                                       [](std::int32_t t, const CEdEnvNode& n) { return t < n.time; });
    if (from == m_nodes.end())
        return false;
    if (lastRemoved != nullptr)
        *lastRemoved = m_nodes.back();
    m_nodes.erase(from, m_nodes.end());
    return true;
}

void CEdEnvelope::moveLastNodeTo(std::int32_t time)
{
    if (!m_nodes.empty())
        m_nodes.back().time = time;
}

void CEdPattern::addCell(std::int32_t column, std::int32_t row)
{
    // Duplicates are not filtered: adding the same position twice stores two cells, and totalCells
    // counts both.
    cells.push_back({column, row});
    bounds[0] = std::min(bounds[0], column);
    bounds[1] = std::min(bounds[1], row);
    bounds[2] = std::max(bounds[2], column);
    bounds[3] = std::max(bounds[3], row);
}

std::size_t CEdDisplay::totalCells() const
{
    std::size_t n = 0;
    for (const auto& p : m_patterns)
        n += p->pattern.cells.size();
    return n;
}

} // namespace glimra::editor
