#pragma once

#include "FlickerEngine.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace glimra::model {
class CDisplay;
class CProgram;
} // namespace glimra::model

namespace glimra::playback {

//! One event of a traced display.
struct TraceEvent
{
    enum class Kind : std::uint8_t
    {
        On,   // the pattern shows its on phase
        Off,  // the pattern shows its off phase
        End,  // the pattern's time ran out
        Stop, // the view would stop the program
    };
    Kind kind = Kind::Stop;
    std::int32_t pattern = -1; // index in the display's pattern list; -1 for Stop
    std::chrono::steady_clock::time_point time;
};

//! "T PATTERN on|off|end" or "T stop", T the ms from origin to the event with three decimals.
std::string formatTraceEvent(const TraceEvent& event, std::chrono::steady_clock::time_point origin);

//! Records a display's phase changes as they happen, for printing elsewhere. The engine calls
//! it on the timer thread: recording takes the steady clock and writes into a ring made at
//! construction, without locks or allocation. One consumer thread takes the events out in
//! the order they were recorded; when the ring is full, new events are dropped and counted.
class TraceRecorder final : public FlickerObserver
{
public:
    //! display is read here only, to number its patterns; capacity is rounded up to a power
    //! of two.
    explicit TraceRecorder(const model::CDisplay& display, std::size_t capacity = 1u << 16);

    //! Timer thread (or the thread that starts or resumes the display).
    void phaseShown(const model::CProgram& program, bool on) override;
    //! Timer thread.
    void patternEnded(const model::CProgram& program) override;
    //! Records a Stop event; any thread.
    void recordStop();

    //! Takes the oldest recorded event into event; false when there is none. One consumer.
    bool pop(TraceEvent& event);
    //! Events lost to a full ring; any thread.
    std::uint64_t dropped() const { return m_dropped.load(std::memory_order_relaxed); }

private:
    struct Cell
    {
        std::atomic<std::size_t> sequence{0};
        TraceEvent event;
    };

    void push(TraceEvent::Kind kind, std::int32_t pattern);
    std::int32_t indexOf(const model::CProgram& program) const;

    std::vector<std::pair<const model::CProgram*, std::int32_t>> m_index; // sorted by address
    std::unique_ptr<Cell[]> m_cells;
    std::size_t m_mask;
    alignas(64) std::atomic<std::size_t> m_head{0}; // next cell to write
    alignas(64) std::size_t m_tail = 0;             // next cell to read; consumer only
    std::atomic<std::uint64_t> m_dropped{0};
};

} // namespace glimra::playback
