/*
 * Stamps phase changes with the steady clock and queues them in a fixed ring, from which one
 * consumer takes them to be formatted as text. The callbacks turn a program into its list index
 * and push an event. Each ring cell's sequence says whose turn it is: equal to the position means
 * free to write, one more means ready to read.
 */
#include "TraceRecorder.h"

#include "model/CDisplay.h"

#include <algorithm>
#include <cstdio>

namespace glimra::playback {

std::string formatTraceEvent(const TraceEvent& event, std::chrono::steady_clock::time_point origin)
{
    const double ms = std::chrono::duration<double, std::milli>(event.time - origin).count();
    char line[64];
    switch (event.kind) {
    case TraceEvent::Kind::Stop:
        std::snprintf(line, sizeof line, "%.3f stop", ms);
        break;
    case TraceEvent::Kind::On:
    case TraceEvent::Kind::Off:
    case TraceEvent::Kind::End: {
        const char* what = event.kind == TraceEvent::Kind::On    ? "on"
                           : event.kind == TraceEvent::Kind::Off ? "off"
                                                                 : "end";
        std::snprintf(line, sizeof line, "%.3f %d %s", ms, static_cast<int>(event.pattern), what);
        break;
    }
    }
    return line;
}

TraceRecorder::TraceRecorder(const model::CDisplay& display, std::size_t capacity)
{
    // Two cells at least: in a ring of one, a published cell's sequence would equal the next write
    // position and look free. A capacity of 5 gives 8.
    std::size_t size = 2;
    while (size < capacity)
        size *= 2;
    m_cells = std::make_unique<Cell[]>(size);
    m_mask = size - 1;
    for (std::size_t i = 0; i < size; ++i)
        m_cells[i].sequence.store(i, std::memory_order_relaxed);
    for (std::size_t i = 0; i < display.programCount(); ++i)
        m_index.emplace_back(&display.program(i), static_cast<std::int32_t>(i));
    std::sort(m_index.begin(), m_index.end());
}

std::int32_t TraceRecorder::indexOf(const model::CProgram& program) const
{
    const auto it =
        std::lower_bound(m_index.begin(), m_index.end(), &program,
                         [](const auto& entry, const model::CProgram* p) { return entry.first < p; });
    // A program that was not in the list at construction gets -1.
    return it != m_index.end() && it->first == &program ? it->second : -1;
}

void TraceRecorder::phaseShown(const model::CProgram& program, bool on)
{
    push(on ? TraceEvent::Kind::On : TraceEvent::Kind::Off, indexOf(program));
}

void TraceRecorder::patternEnded(const model::CProgram& program)
{
    push(TraceEvent::Kind::End, indexOf(program));
}

void TraceRecorder::recordStop()
{
    push(TraceEvent::Kind::Stop, -1);
}

void TraceRecorder::push(TraceEvent::Kind kind, std::int32_t pattern)
{
    // Taken before a cell is claimed, so events pushed by several threads at once may be queued
    // slightly out of time order.
    const auto time = std::chrono::steady_clock::now();
    // A bounded queue after D. Vyukov: a producer claims a cell by moving the head past it,
    // and publishes the event by advancing the cell's sequence.
    std::size_t pos = m_head.load(std::memory_order_relaxed);
    Cell* cell = nullptr;
    for (;;) {
        cell = &m_cells[pos & m_mask];
        const std::size_t sequence = cell->sequence.load(std::memory_order_acquire);
        const auto diff = static_cast<std::ptrdiff_t>(sequence - pos);
        // With 8 cells, position 8 reuses cell 0: its sequence is 1 while the first event is
        // unread (difference -7, full) and 8 once it is taken.
        if (diff == 0) {
            // On failure pos receives the current head, and the loop tries that cell.
            if (m_head.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
                break;
        } else if (diff < 0) {
            m_dropped.fetch_add(1, std::memory_order_relaxed);
            return;
        } else {
            pos = m_head.load(std::memory_order_relaxed);
        }
    }
    cell->event = TraceEvent{kind, pattern, time};
    cell->sequence.store(pos + 1, std::memory_order_release);
}

bool TraceRecorder::pop(TraceEvent& event)
{
    Cell& cell = m_cells[m_tail & m_mask];
    // Also false while the oldest cell is claimed but unpublished, even if later ones are ready.
    if (cell.sequence.load(std::memory_order_acquire) != m_tail + 1)
        return false;
    event = cell.event;
    // Frees the cell for the next lap, so the event must be copied out first.
    cell.sequence.store(m_tail + m_mask + 1, std::memory_order_release);
    ++m_tail;
    return true;
}

} // namespace glimra::playback
