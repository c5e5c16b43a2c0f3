/*
 * Replays queued node calls on an envelope: one holding just its two end nodes gets a merged,
 * time-sorted list in one step, any other gets the calls singly in queue order.
 */
#include "EnvelopeNodeQueue.h"

#include <algorithm>
#include <utility>

namespace glimra::midiimport {

void EnvelopeNodeQueue::applyTo(model::CEnvelope& envelope)
{
    const std::int32_t duration = envelope.duration();
    const bool endsOnly = envelope.nodeCount() == 2 && envelope.node(0).time == 0 &&
                          envelope.node(1).time == duration && duration > 0;
    if (!endsOnly) {
        for (const Call& call : m_calls)
            envelope.addNode(call.time, call.value);
    } else {
        // Stability matters: the duplicate check below keeps the last call at a time, which must
        // be the last one queued.
        if (!m_ordered)
            std::stable_sort(m_calls.begin(), m_calls.end(),
                             [](const Call& a, const Call& b) { return a.time < b.time; });
        std::vector<model::CEnvNode> nodes;
        nodes.reserve(m_calls.size() + 2);
        nodes.push_back(envelope.node(0));
        const model::CEnvNode last = envelope.node(1);
        // With duration 1000, calls (0,5), (400,7), (400,9), (1000,3) leave 0:5, 400:9, 1000:3 and
        // then the old last node.
        for (std::size_t i = 0; i < m_calls.size(); ++i) {
            const Call& call = m_calls[i];
            if (call.time < 0 || call.time > duration)
                continue; // Add node refuses it
            if (i + 1 < m_calls.size() && m_calls[i + 1].time == call.time)
                continue; // a later call at this time replaces it
            if (call.time == 0)
                nodes.front().value = call.value;
            else
                nodes.emplace_back(call.time, call.value);
        }
        nodes.push_back(last);
        envelope.setNodes(std::move(nodes));
    }
    m_calls.clear();
    // clear() keeps the capacity; this asks for it back before applyNodes builds the next
    // envelope's list.
    m_calls.shrink_to_fit();
    m_ordered = true;
}

} // namespace glimra::midiimport
