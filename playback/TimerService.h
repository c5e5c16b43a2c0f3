#pragma once

#include <cstdint>

namespace glimra::playback {

//! Names one armed timer; 0 means "no timer could be had".
using TimerId = std::uint32_t;

//! A timer callback: the id it was armed under and the caller's user value. Runs on a
//! thread of the timer service, never on the user interface thread.
using TimerCallback = void (*)(TimerId id, void* user);

//! Millisecond one-shot and periodic timers on a worker thread, and a millisecond clock.
//! Every operation may be called from any thread, callbacks included.
class TimerService
{
public:
    virtual ~TimerService() = default;

    //! Milliseconds of a steady clock, wrapping at 2^32; only differences mean anything.
    virtual std::uint32_t now() const = 0;

    //! Calls callback(id, user) once, about delayMs ms from now; the id is gone afterwards.
    //! Returns 0 when no timer could be had. user is borrowed and must outlive the timer.
    virtual TimerId oneShot(std::uint32_t delayMs, TimerCallback callback, void* user) = 0;

    //! Calls callback(id, user) every periodMs ms until killed. Returns 0 when no timer could
    //! be had (also for a period of 0). user is borrowed and must outlive the timer.
    virtual TimerId periodic(std::uint32_t periodMs, TimerCallback callback, void* user) = 0;

    //! No callback of id starts after this returns. Called from any thread other than the
    //! service's own, it also waits until a callback of id that is running has returned;
    //! called from inside a callback it does not wait. Returns whether id was still armed.
    virtual bool kill(TimerId id) = 0;

    //! Asks for timer resolution of periodMs ms until the matching endPeriod; returns whether
    //! the request was granted.
    virtual bool beginPeriod(std::uint32_t periodMs) = 0;
    //! Releases one granted beginPeriod(periodMs).
    virtual void endPeriod(std::uint32_t periodMs) = 0;
    //! The smallest timer period the service supports, in ms.
    virtual std::uint32_t smallestPeriod() const = 0;
};

} // namespace glimra::playback
