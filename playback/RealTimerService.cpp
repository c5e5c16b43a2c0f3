#include "RealTimerService.h"

#include <algorithm>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace glimra::playback {

namespace {

// Ids carry the slot (plus 1) in the low byte and the slot's generation above it, so a stale
// id never names the timer that later took the same slot, and no id is 0.
constexpr unsigned kSlotBits = 8;
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;

// Low among real-time priorities: above every ordinary thread, below the system's own.
constexpr int kRealTimePriority = 10;

} // namespace

RealTimerService::RealTimerService(std::size_t capacity)
{
    capacity = std::clamp<std::size_t>(capacity, 1, kMaxCapacity);
    m_slots.resize(capacity);
    m_heap.reserve(capacity);
    m_free.reserve(capacity);
    for (std::size_t i = capacity; i-- > 0;)
        m_free.push_back(i);
    std::unique_lock lock(m_mutex);
    m_worker = std::thread([this] { run(); });
    m_workerId = m_worker.get_id();
}

RealTimerService::~RealTimerService()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

std::uint32_t RealTimerService::now() const
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
}

TimerId RealTimerService::oneShot(std::uint32_t delayMs, TimerCallback callback, void* user)
{
    return arm(std::chrono::milliseconds(delayMs), Clock::duration::zero(), callback, user);
}

TimerId RealTimerService::periodic(std::uint32_t periodMs, TimerCallback callback, void* user)
{
    // A period of 0 would keep the worker busy with one timer for ever.
    if (periodMs == 0)
        return 0;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(periodMs));
    return arm(period, period, callback, user);
}

TimerId RealTimerService::arm(Clock::duration delay, Clock::duration period, TimerCallback callback,
                              void* user)
{
    if (callback == nullptr)
        return 0;
    const auto current = Clock::now();
    std::unique_lock lock(m_mutex);
    if (m_stopping || m_free.empty())
        return 0;
    // Only callbacks run on the worker: one that arms the next link of its chain counts from
    // its own deadline, so the time it took to wake and run is not added to every link.
    auto deadline = current + delay;
    if (std::this_thread::get_id() == m_workerId && m_runningId != 0) {
        deadline = m_runningDeadline + delay;
        if (deadline < current)
            deadline = current + delay;
    }
    const std::size_t slot = m_free.back();
    m_free.pop_back();
    Slot& s = m_slots[slot];
    s.generation = (s.generation + 1) & (~0u >> kSlotBits);
    s.id = (s.generation << kSlotBits) | static_cast<std::uint32_t>(slot + 1);
    s.callback = callback;
    s.user = user;
    s.period = period;
    s.deadline = deadline;
    s.order = m_nextOrder++;
    heapPush(slot);
    const bool earliest = m_heap.front() == slot;
    const TimerId id = s.id;
    lock.unlock();
    if (earliest)
        m_wake.notify_one();
    return id;
}

bool RealTimerService::kill(TimerId id)
{
    if (id == 0)
        return false;
    std::unique_lock lock(m_mutex);
    bool armed = false;
    const std::size_t slot = slotOf(id);
    if (slot < m_slots.size() && m_slots[slot].id == id) {
        heapRemove(slot);
        release(slot);
        armed = true;
    }
    // From the worker itself the running callback is the caller: waiting would never end.
    if (std::this_thread::get_id() != m_workerId)
        m_callbackDone.wait(lock, [&] { return m_runningId != id; });
    return armed;
}

bool RealTimerService::beginPeriod(std::uint32_t periodMs)
{
    // The worker always sleeps to the exact deadline (its timer slack is lowered to 1 us), so
    // there is no system-wide resolution to raise, and none to give back at the end.
    return periodMs >= smallestPeriod();
}

void RealTimerService::endPeriod(std::uint32_t) {}

std::size_t RealTimerService::armedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_heap.size();
}

void RealTimerService::run()
{
#ifdef __linux__
    // The default slack of 50 us lets the kernel wake us late to batch wake-ups; a flicker
    // phase of a few ms cannot afford it.
    prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
    // Where the user may have it, a real-time priority keeps busy programs from delaying
    // the flicker; else a higher share of the processor, else nothing. The worker only
    // sleeps or runs short callbacks, so it cannot starve the rest of the system.
    sched_param param{};
    param.sched_priority = kRealTimePriority;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -10);
#endif
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_heap.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const std::size_t slot = m_heap.front();
        Slot& s = m_slots[slot];
        const auto current = Clock::now();
        if (s.deadline > current) {
            m_wake.wait_until(lock, s.deadline);
            continue;
        }
        const TimerId id = s.id;
        const TimerCallback callback = s.callback;
        void* const user = s.user;
        m_runningDeadline = s.deadline;
        heapRemove(slot);
        if (s.period > Clock::duration::zero()) {
            // The next tick stays on the grid of the first deadline; ticks that are already
            // past are dropped rather than fired in a burst.
            s.deadline += s.period;
            if (s.deadline <= current)
                s.deadline += s.period * ((current - s.deadline) / s.period + 1);
            s.order = m_nextOrder++;
            heapPush(slot);
        } else {
            release(slot);
        }
        m_runningId = id;
        lock.unlock();
        callback(id, user);
        lock.lock();
        m_runningId = 0;
        m_callbackDone.notify_all();
    }
}

std::size_t RealTimerService::slotOf(TimerId id) const
{
    return static_cast<std::size_t>(id & kSlotMask) - 1;
}

void RealTimerService::release(std::size_t slot)
{
    m_slots[slot].id = 0;
    m_slots[slot].callback = nullptr;
    m_slots[slot].user = nullptr;
    m_free.push_back(slot);
}

bool RealTimerService::earlier(std::size_t a, std::size_t b) const
{
    const Slot& x = m_slots[a];
    const Slot& y = m_slots[b];
    return x.deadline != y.deadline ? x.deadline < y.deadline : x.order < y.order;
}

void RealTimerService::heapSet(std::size_t pos, std::size_t slot)
{
    m_heap[pos] = slot;
    m_slots[slot].heapPos = pos;
}

void RealTimerService::heapPush(std::size_t slot)
{
    m_heap.push_back(slot);
    m_slots[slot].heapPos = m_heap.size() - 1;
    siftUp(m_heap.size() - 1);
}

void RealTimerService::heapRemove(std::size_t slot)
{
    const std::size_t pos = m_slots[slot].heapPos;
    const std::size_t last = m_heap.back();
    m_heap.pop_back();
    if (pos == m_heap.size())
        return;
    heapSet(pos, last);
    siftUp(pos);
    siftDown(m_slots[last].heapPos);
}

void RealTimerService::siftUp(std::size_t pos)
{
    while (pos > 0) {
        const std::size_t parent = (pos - 1) / 2;
        if (!earlier(m_heap[pos], m_heap[parent]))
            break;
        const std::size_t slot = m_heap[pos];
        heapSet(pos, m_heap[parent]);
        heapSet(parent, slot);
        pos = parent;
    }
}

void RealTimerService::siftDown(std::size_t pos)
{
    for (;;) {
        std::size_t best = pos;
        for (const std::size_t child : {2 * pos + 1, 2 * pos + 2})
            if (child < m_heap.size() && earlier(m_heap[child], m_heap[best]))
                best = child;
        if (best == pos)
            return;
        const std::size_t slot = m_heap[pos];
        heapSet(pos, m_heap[best]);
        heapSet(best, slot);
        pos = best;
    }
}

} // namespace glimra::playback
