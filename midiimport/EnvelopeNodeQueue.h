#pragma once

#include "model/CEnvelope.h"

#include <cstdint>
#include <vector>

namespace glimra::midiimport {

//! Collects the Add node calls meant for one envelope and makes them at the end, all at once.
//!
//! The conversion adds nodes in the order of the MIDI file's note events, which is not time
//! order where two tracks play one channel or several channels share the last pattern. Add
//! node then inserts inside the envelope, moving every later node, and a large file costs
//! time quadratic in its notes. For an envelope that holds just its nodes at 0 and at its
//! duration D, the result of Add node calls at times within 0 to D does not depend on the
//! order of calls at different times: the last node is never touched, every other node keeps
//! a time of its own (a call at 0 replaces the first node; the first call at D goes in before
//! the last node and later ones replace it), and the last call at a time sets that time's
//! value. So the calls are sorted by time, keeping their order at each time, and the nodes
//! that Add node would leave are built in one pass. Any other envelope gets the calls through
//! Add node one by one.
class EnvelopeNodeQueue
{
public:
    void reserve(std::size_t calls) { m_calls.reserve(calls); }

    void add(std::int32_t time, std::int32_t value)
    {
        if (!m_calls.empty() && time < m_calls.back().time)
            m_ordered = false;
        m_calls.push_back({time, value});
    }

    //! Makes the calls on envelope, with the result of Add node called in the order the calls
    //! were queued, and empties the queue.
    void applyTo(model::CEnvelope& envelope);

private:
    struct Call
    {
        std::int32_t time;
        std::int32_t value;
    };
    std::vector<Call> m_calls;
    bool m_ordered = true;
};

} // namespace glimra::midiimport
