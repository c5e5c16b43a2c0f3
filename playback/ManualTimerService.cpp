/*
 * Keeps the armed timers in an unsorted vector and fires them on the thread that moves the clock.
 * Both arming calls go through arm, which gives a timer its deadline and order number. advanceTo
 * picks the smallest pair afresh on each pass, so it sees what callbacks armed or killed.
 */
#include "ManualTimerService.h"

#include <algorithm>

namespace glimra::playback {

TimerId ManualTimerService::oneShot(std::uint32_t delayMs, TimerCallback callback, void* user)
{
    return arm(delayMs, false, callback, user);
}

TimerId ManualTimerService::periodic(std::uint32_t periodMs, TimerCallback callback, void* user)
{
    return arm(periodMs, true, callback, user);
}

TimerId ManualTimerService::arm(std::uint32_t ms, bool periodic, TimerCallback callback, void* user)
{
    // Counted before the checks, so a refused or invalid request still uses up a number.
    const std::uint64_t number = ++m_armCount;
    // A period of 0 would leave the deadline in place, and advanceTo could fire it without end.
    if (callback == nullptr || (periodic && ms == 0))
        return 0;
    if (m_refusal && m_refusal(number, periodic, ms))
        return 0;
    const TimerId id = m_nextId++;
    m_timers.push_back({id, callback, user, ms, periodic, m_now + ms, m_nextOrder++});
    return id;
}

bool ManualTimerService::kill(TimerId id)
{
    const auto it =
        std::find_if(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    return true;
}

bool ManualTimerService::beginPeriod(std::uint32_t periodMs)
{
    if (periodMs < smallestPeriod())
        return false;
    ++m_periodBegins;
    return true;
}

void ManualTimerService::endPeriod(std::uint32_t)
{
    ++m_periodEnds;
}

void ManualTimerService::advanceTo(std::uint64_t t)
{
    for (;;) {
        const auto due =
            std::min_element(m_timers.begin(), m_timers.end(), [](const Timer& a, const Timer& b) {
                return a.deadline != b.deadline ? a.deadline < b.deadline : a.order < b.order;
            });
        if (due == m_timers.end() || due->deadline > t)
            break;
        m_now = std::max(m_now, due->deadline);
        // Copied, and rescheduled or erased before the call, because a callback that arms or kills
        // timers can invalidate due. A period of 10 armed at 0 fires at 10 and 20 in
        // advanceTo(25), leaving deadline 30.
        const Timer fired = *due;
        if (fired.periodic) {
            due->deadline += fired.interval;
            due->order = m_nextOrder++;
        } else {
            m_timers.erase(due);
        }
        fired.callback(fired.id, fired.user);
    }
    m_now = std::max(m_now, t);
}

void ManualTimerService::refuseNth(std::uint64_t n)
{
    // Replaces any earlier refusal; n = 0 matches nothing, as numbers start at 1.
    m_refusal = [n](std::uint64_t number, bool, std::uint32_t) { return number == n; };
}

const ManualTimerService::Timer* ManualTimerService::find(TimerId id) const
{
    const auto it =
        std::find_if(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
    // The pointer holds only until m_timers next changes.
    return it == m_timers.end() ? nullptr : &*it;
}

bool ManualTimerService::isArmed(TimerId id) const
{
    return find(id) != nullptr;
}

std::uint32_t ManualTimerService::intervalOf(TimerId id) const
{
    const Timer* t = find(id);
    return t ? t->interval : 0;
}

} // namespace glimra::playback
