#pragma once

#include "TimerService.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace glimra::playback {

//! A timer service on virtual time, for tests and offline runs. Time moves only through
//! advance and advanceTo, which run every callback that falls due on the way, in deadline
//! order (equal deadlines in arming order) with now() reading the callback's deadline.
//! Callbacks may arm and kill timers. Single-threaded: every call comes from one thread.
class ManualTimerService final : public TimerService
{
public:
    //! Decides whether an arming request is refused: its number (1 for the first arming
    //! since the service was made), whether it is periodic, and its delay or period in ms.
    using Refusal = std::function<bool(std::uint64_t armNumber, bool periodic, std::uint32_t ms)>;

    //! startMs is the clock's first reading; a value near 2^32 tests the clock's wrap.
    explicit ManualTimerService(std::uint64_t startMs = 0) : m_now(startMs) {}

    std::uint32_t now() const override { return static_cast<std::uint32_t>(m_now); }
    TimerId oneShot(std::uint32_t delayMs, TimerCallback callback, void* user) override;
    TimerId periodic(std::uint32_t periodMs, TimerCallback callback, void* user) override;
    bool kill(TimerId id) override;
    bool beginPeriod(std::uint32_t periodMs) override;
    void endPeriod(std::uint32_t periodMs) override;
    std::uint32_t smallestPeriod() const override { return 1; }

    //! Moves the clock forward by ms, running what falls due.
    void advance(std::uint64_t ms) { advanceTo(m_now + ms); }
    //! Moves the clock to the absolute virtual time t (never backwards), running what falls due.
    void advanceTo(std::uint64_t t);
    //! The unwrapped virtual time in ms.
    std::uint64_t time() const { return m_now; }

    //! Refuses the n-th arming counted from the service's creation (1-based).
    void refuseNth(std::uint64_t n);
    //! Refuses every arming for which refusal returns true; an empty function refuses none.
    void setRefusal(Refusal refusal) { m_refusal = std::move(refusal); }

    bool isArmed(TimerId id) const;
    std::size_t armedCount() const { return m_timers.size(); }
    //! The delay or period id was armed with; 0 for an unknown id.
    std::uint32_t intervalOf(TimerId id) const;

    int periodBegins() const { return m_periodBegins; }
    int periodEnds() const { return m_periodEnds; }

private:
    struct Timer
    {
        TimerId id;
        TimerCallback callback;
        void* user;
        std::uint32_t interval;
        bool periodic;
        std::uint64_t deadline;
        std::uint64_t order;
    };

    TimerId arm(std::uint32_t ms, bool periodic, TimerCallback callback, void* user);
    const Timer* find(TimerId id) const;

    std::uint64_t m_now;
    std::vector<Timer> m_timers;
    TimerId m_nextId = 1;
    std::uint64_t m_nextOrder = 0;
    std::uint64_t m_armCount = 0;
    Refusal m_refusal;
    int m_periodBegins = 0;
    int m_periodEnds = 0;
};

} // namespace glimra::playback
