#pragma once

#include "TimerService.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace glimra::playback {

//! The timer service of a running program: one worker thread that sleeps until the earliest
//! deadline on the steady clock and runs the callbacks that are due, one at a time. Deadlines
//! are kept in nanoseconds, so a periodic timer stays on its grid instead of drifting by the
//! time its callbacks take. A timer armed from inside a callback counts its delay from that
//! callback's deadline rather than from the moment it is armed, so that a chain of one-shots
//! (a pattern's flicker steps) keeps to its schedule too, unless the callback ran later than
//! the new delay: then the chain starts again from now rather than firing at once.
//! Timers live in a fixed table made at construction: arming allocates nothing, and a full
//! table refuses with 0.
class RealTimerService final : public TimerService
{
public:
    static constexpr std::size_t kDefaultCapacity = 64;
    static constexpr std::size_t kMaxCapacity = 255;

    //! Starts the worker thread. capacity (1 to kMaxCapacity) is the number of timers that
    //! can be armed at once.
    explicit RealTimerService(std::size_t capacity = kDefaultCapacity);
    //! Stops the worker; armed timers never fire. Must not be called from a callback.
    ~RealTimerService() override;
    RealTimerService(const RealTimerService&) = delete;
    RealTimerService& operator=(const RealTimerService&) = delete;

    std::uint32_t now() const override;
    TimerId oneShot(std::uint32_t delayMs, TimerCallback callback, void* user) override;
    TimerId periodic(std::uint32_t periodMs, TimerCallback callback, void* user) override;
    bool kill(TimerId id) override;
    bool beginPeriod(std::uint32_t periodMs) override;
    void endPeriod(std::uint32_t periodMs) override;
    std::uint32_t smallestPeriod() const override { return 1; }

    //! Number of timers armed now; any thread.
    std::size_t armedCount() const;

private:
    using Clock = std::chrono::steady_clock;

    struct Slot
    {
        TimerId id = 0; // 0 while free
        TimerCallback callback = nullptr;
        void* user = nullptr;
        Clock::duration period{}; // zero for a one-shot
        Clock::time_point deadline{};
        std::uint64_t order = 0; // arming order, breaks ties between equal deadlines
        std::uint32_t generation = 0;
        std::size_t heapPos = 0;
    };

    TimerId arm(Clock::duration delay, Clock::duration period, TimerCallback callback, void* user);
    void run();
    std::size_t slotOf(TimerId id) const;
    void release(std::size_t slot);

    bool earlier(std::size_t a, std::size_t b) const;
    void heapPush(std::size_t slot);
    void heapRemove(std::size_t slot);
    void siftUp(std::size_t pos);
    void siftDown(std::size_t pos);
    void heapSet(std::size_t pos, std::size_t slot);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;         // the earliest deadline changed, or shutting down
    std::condition_variable m_callbackDone; // m_runningId went back to 0
    std::vector<Slot> m_slots;
    std::vector<std::size_t> m_free; // free slot indices
    std::vector<std::size_t> m_heap; // slot indices, earliest deadline first
    std::uint64_t m_nextOrder = 0;
    TimerId m_runningId = 0;               // the timer whose callback is running now
    Clock::time_point m_runningDeadline{}; // the deadline it was called for
    bool m_stopping = false;
    std::thread::id m_workerId;
    std::thread m_worker;
};

} // namespace glimra::playback
