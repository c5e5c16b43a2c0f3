#include "PlaybackFixtures.h"
#include "playback/FlickerEngine.h"
#include "playback/RealTimerService.h"
#include "playback/Transport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <thread>

using namespace glimra;
using namespace glimra::playback;

namespace {

// Patterns of a few ms flicker that run out within a fraction of a second, so that steps,
// ends of pattern and posted stops all meet the operations of the user interface thread.
std::unique_ptr<model::CDisplay> busyDisplay(std::mt19937& rng)
{
    auto display = std::make_unique<model::CDisplay>();
    const int count = 2 + static_cast<int>(rng() % 5);
    for (int i = 0; i < count; ++i) {
        const auto duration = static_cast<std::int32_t>(20 + rng() % 400);
        const auto period = static_cast<std::int32_t>(3 + rng() % 7);
        display->appendProgram(test::flatProgram(duration, period, static_cast<std::int32_t>(rng() % 2),
                                                 rng() % 8 == 0 ? 1 : 0));
    }
    return display;
}

void expectNothingArmed(const RealTimerService& timers, const FlickerEngine& engine,
                        const model::CDisplay& display)
{
    EXPECT_EQ(timers.armedCount(), 0u);
    for (const auto& program : display.programs) {
        EXPECT_EQ(engine.patternState(*program).timerId, 0u);
        EXPECT_FALSE(engine.patternState(*program).running);
    }
}

// Runs its callbacks on a real service, each first through a gate that is open unless the test
// closes it, and counts those that have passed: a test can hold the timer thread's steps back,
// and knows when one is in flight.
class GatedTimers final : public TimerService
{
public:
    explicit GatedTimers(TimerService& real) : m_real(real) {}

    std::uint32_t now() const override { return m_real.now(); }
    TimerId oneShot(std::uint32_t delayMs, TimerCallback callback, void* user) override
    {
        return m_real.oneShot(delayMs, &GatedTimers::pass, target(callback, user));
    }
    TimerId periodic(std::uint32_t periodMs, TimerCallback callback, void* user) override
    {
        return m_real.periodic(periodMs, &GatedTimers::pass, target(callback, user));
    }
    bool kill(TimerId id) override { return m_real.kill(id); }
    bool beginPeriod(std::uint32_t periodMs) override { return m_real.beginPeriod(periodMs); }
    void endPeriod(std::uint32_t periodMs) override { m_real.endPeriod(periodMs); }
    std::uint32_t smallestPeriod() const override { return m_real.smallestPeriod(); }

    void setOpen(bool open)
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = open;
        }
        m_changed.notify_all();
    }
    //! Returns once count callbacks have passed the gate, or sooner once orWhen is true (its
    //! setter calls wake).
    void waitPassed(int count, const std::atomic<bool>* orWhen = nullptr)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_passed >= count || (orWhen != nullptr && orWhen->load()); });
    }
    void wake()
    {
        std::lock_guard lock(m_mutex); // a waiter between its look and its sleep still hears it
        m_changed.notify_all();
    }

private:
    struct Target
    {
        GatedTimers* self;
        TimerCallback callback;
        void* user;
    };

    Target* target(TimerCallback callback, void* user)
    {
        std::lock_guard lock(m_mutex);
        return &m_targets.emplace_back(Target{this, callback, user});
    }
    static void pass(TimerId id, void* user)
    {
        const Target& to = *static_cast<Target*>(user);
        GatedTimers& self = *to.self;
        {
            std::unique_lock lock(self.m_mutex);
            self.m_changed.wait(lock, [&] { return self.m_open; });
            ++self.m_passed;
        }
        self.m_changed.notify_all();
        to.callback(id, to.user);
    }

    TimerService& m_real;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = true;
    int m_passed = 0;
    std::deque<Target> m_targets; // stays at one address each: the real service's user values
};

// Holds the program's lock from inside its start: the start tells the observer of its first
// phase with the lock still held, and waits there until the test lets it go.
class HeldStart final : public FlickerObserver
{
public:
    void phaseShown(const model::CProgram&, bool) override
    {
        if (std::this_thread::get_id() != m_starter)
            return;
        std::unique_lock lock(m_mutex);
        m_holding = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
    }
    void patternEnded(const model::CProgram&) override {}

    //! Starts program on a thread of its own, which keeps the program's lock until release.
    void startHeld(FlickerEngine& engine, const model::CProgram& program)
    {
        m_thread = std::thread([this, &engine, &program] {
            m_starter = std::this_thread::get_id();
            started.store(engine.programStart(program));
        });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_holding; });
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    std::atomic<bool> started{false};

private:
    std::atomic<std::thread::id> m_starter;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_released = false;
};

} // namespace

TEST(PlaybackRace, aStopOrDestroyThatMeetsAStepInFlightLeavesNothingArmed)
{
    // The start holds the program's lock while the step due meanwhile and the stop (or the
    // forgetting before the destruction) both set out for it, the step first or the stop
    // first; then it lets them go.
    for (const bool stepWaitsFirst : {false, true}) {
        for (const bool destroy : {false, true}) {
            for (int trial = 0; trial < 5; ++trial) {
                RealTimerService real;
                GatedTimers timers(real);
                FlickerEngine engine(timers);
                HeldStart hold;
                engine.setObserver(&hold);
                timers.setOpen(stepWaitsFirst);
                auto program = test::flatProgram(60000, 30); // first phase 20 ms
                hold.startHeld(engine, *program);
                if (stepWaitsFirst)
                    timers.waitPassed(1);
                std::atomic<bool> asked{false};
                std::atomic<bool> returned{false};
                std::thread ui([&] {
                    asked.store(true);
                    asked.notify_all();
                    if (destroy) {
                        engine.forgetProgram(*program);
                        program.reset();
                    } else {
                        engine.programStop(*program);
                    }
                    returned.store(true);
                    timers.wake();
                });
                asked.wait(false);
                if (!stepWaitsFirst) {
                    timers.setOpen(true);
                    timers.waitPassed(1, &returned);
                }
                EXPECT_FALSE(returned.load()) << "the stop came back while the program was held";
                hold.release();
                ui.join();
                ASSERT_TRUE(hold.started.load());
                // Once the stop has returned no step of the program runs or is armed.
                EXPECT_EQ(real.armedCount(), 0u) << stepWaitsFirst << destroy << trial;
                if (program) {
                    EXPECT_EQ(engine.patternState(*program).timerId, 0u);
                    EXPECT_FALSE(engine.patternState(*program).running);
                }
                engine.setObserver(nullptr);
            }
        }
    }
}

namespace {

// Holds the first step that runs on the timer thread, with the program locked, until the test
// has set out to stop or destroy the program, and notes whether that had already come back
// by the end of the step.
class SlowStep final : public FlickerObserver
{
public:
    void phaseShown(const model::CProgram&, bool) override
    {
        if (std::this_thread::get_id() == m_caller || m_held.exchange(true))
            return;
        inStep.store(true);
        inStep.notify_all();
        asked.wait(false);
        doneDuringStep.store(done.load());
        finished.store(true);
        finished.notify_all();
    }
    void patternEnded(const model::CProgram&) override {}

    std::atomic<bool> inStep{false};
    std::atomic<bool> asked{false};
    std::atomic<bool> done{false};
    std::atomic<bool> doneDuringStep{false};
    std::atomic<bool> finished{false};

private:
    std::thread::id m_caller = std::this_thread::get_id();
    std::atomic<bool> m_held{false};
};

} // namespace

TEST(PlaybackRace, aStopOrDestroyWaitsForTheStepInFlight)
{
    // Whether a stop that does not wait would come back before the step looks is up to the
    // scheduler, so each way is tried a number of times.
    for (int trial = 0; trial < 20; ++trial) {
        const bool destroy = trial % 2 == 1;
        RealTimerService timers;
        FlickerEngine engine(timers);
        SlowStep slow;
        engine.setObserver(&slow);
        auto program = test::flatProgram(60000, 30);
        ASSERT_TRUE(engine.programStart(*program));
        slow.inStep.wait(false);
        slow.asked.store(true);
        slow.asked.notify_all();
        if (destroy) {
            engine.forgetProgram(*program);
            program.reset();
        } else {
            engine.programStop(*program);
        }
        slow.done.store(true);
        slow.finished.wait(false);
        EXPECT_FALSE(slow.doneDuringStep.load()) << destroy << trial;
        EXPECT_EQ(timers.armedCount(), 0u) << destroy << trial;
        engine.setObserver(nullptr);
    }
}

TEST(PlaybackRace, startPauseResumeStopAndDestroyMeetTheTimerThreadSafely)
{
    RealTimerService timers;
    test::RecordingHost host;
    std::mt19937 rng(20240611);
    auto display = busyDisplay(rng);
    {
        Transport transport(timers, host);
        transport.setDisplay(display.get());
        // Runs on until the patterns have also run out and been repainted now and then, so that
        // the posted stops and the repaints met the operations too.
        constexpr int kOperations = 2000;
        int stopsSeen = 0;
        for (int operations = 0;
             operations < kOperations || host.stops.load() == 0 || host.repaints.load() == 0; ++operations) {
            if (host.stops.load() != stopsSeen) { // the posted stop, as the view runs it
                stopsSeen = host.stops.load();
                transport.stop();
            }
            switch (rng() % 9) {
            case 0:
            case 1:
                transport.start();
                break;
            case 2:
                transport.pause();
                break;
            case 3:
                transport.resume();
                break;
            case 4:
                transport.stop();
                expectNothingArmed(timers, transport.engine(), *display);
                break;
            case 5:
                transport.jumpTo(static_cast<std::int32_t>(rng() % 2));
                break;
            case 6: // the editor drops a pattern while it plays
                if (display->programCount() > 1) {
                    const auto dropped = static_cast<std::ptrdiff_t>(rng() % display->programCount());
                    transport.forgetProgram(*display->programs[static_cast<std::size_t>(dropped)]);
                    display->programs.erase(display->programs.begin() + dropped);
                }
                break;
            case 7: { // the whole program is replaced while it plays
                auto next = busyDisplay(rng);
                transport.setDisplay(next.get());
                display = std::move(next);
                break;
            }
            case 8:
                transport.elapsedProgramTime();
                break;
            }
            // A random pause lets the timer thread's steps and ends fall between operations.
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 1500));
        }
        transport.stop();
        expectNothingArmed(timers, transport.engine(), *display);
    }
    display.reset();
}

namespace {

// Holds a pattern's end notice on the timer thread until the test lets it go, then stops the
// program as the transport does and counts the end.
class EndGate final : public PatternEndListener
{
public:
    explicit EndGate(FlickerEngine& engine) : m_engine(engine) {}

    void endOfPattern(const model::CProgram& program) override
    {
        std::unique_lock lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        lock.unlock();
        m_engine.programStop(program);
        ends.fetch_add(1);
    }

    void waitEntered()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_entered; });
    }

    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

    std::atomic<int> ends{0};

private:
    FlickerEngine& m_engine;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
};

} // namespace

TEST(PlaybackRace, aPauseThatMeetsAPatternsEndLeavesItIdle)
{
    // The pattern's time runs out at its first step; its end notice is held while a pause on
    // another thread takes the program's timer and waits in the kill for the notice. The
    // notice's stop then comes after the pause: the ended pattern must end up idle, so that
    // resume neither runs it again nor counts its end twice.
    RealTimerService timers;
    FlickerEngine engine(timers);
    EndGate gate(engine);
    engine.setListener(&gate);
    auto program = test::flatProgram(1, 6); // first phase 4 ms, after the pattern's end
    ASSERT_TRUE(engine.programStart(*program));
    gate.waitEntered();
    ASSERT_TRUE(engine.patternState(*program).running);

    std::thread ui([&] { engine.programPause(*program); });
    // The pause has taken the pending timer (the notice's own) and now waits for the notice.
    while (engine.patternState(*program).timerId != 0)
        std::this_thread::yield();
    gate.open();
    ui.join();

    EXPECT_FALSE(engine.patternState(*program).paused);
    EXPECT_FALSE(engine.patternState(*program).running);
    ASSERT_TRUE(engine.programResume(*program));
    EXPECT_FALSE(engine.patternState(*program).running);
    EXPECT_EQ(timers.armedCount(), 0u);
    EXPECT_EQ(gate.ends.load(), 1);
    engine.setListener(nullptr);
}

namespace {

// Arms on a real service, but hands back the id of a one-shot of the chosen delay only once
// its callback has begun: the arming thread stores that id as late as it ever could.
class LateArming final : public TimerService
{
public:
    LateArming(TimerService& real, std::uint32_t lateDelayMs) : m_real(real), m_lateDelay(lateDelayMs) {}

    std::uint32_t now() const override { return m_real.now(); }
    TimerId oneShot(std::uint32_t delayMs, TimerCallback callback, void* user) override
    {
        if (delayMs != m_lateDelay)
            return m_real.oneShot(delayMs, callback, user);
        m_callback = callback;
        m_user = user;
        m_begun = false;
        m_ended = false;
        const TimerId id = m_real.oneShot(delayMs, &LateArming::begin, this);
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_begun; });
        return id;
    }
    TimerId periodic(std::uint32_t periodMs, TimerCallback callback, void* user) override
    {
        return m_real.periodic(periodMs, callback, user);
    }
    bool kill(TimerId id) override { return m_real.kill(id); }
    bool beginPeriod(std::uint32_t periodMs) override { return m_real.beginPeriod(periodMs); }
    void endPeriod(std::uint32_t periodMs) override { m_real.endPeriod(periodMs); }
    std::uint32_t smallestPeriod() const override { return m_real.smallestPeriod(); }

    //! Returns once the callback of the late one-shot has run.
    void waitEnded()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_ended; });
    }

private:
    static void begin(TimerId id, void* user)
    {
        auto* self = static_cast<LateArming*>(user);
        {
            std::lock_guard lock(self->m_mutex);
            self->m_begun = true;
        }
        self->m_changed.notify_all();
        self->m_callback(id, self->m_user);
        {
            std::lock_guard lock(self->m_mutex);
            self->m_ended = true;
        }
        self->m_changed.notify_all();
    }

    TimerService& m_real;
    std::uint32_t m_lateDelay;
    TimerCallback m_callback = nullptr;
    void* m_user = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_begun = false;
    bool m_ended = false;
};

} // namespace

TEST(PlaybackRace, aHeldBackStartEndsEvenWhenItsTimerFiresBeforeItsIdIsStored)
{
    // A hold of a few ms can run out while the starting thread is still between arming the
    // timer and keeping its id; the display must still leave its grey starting state.
    constexpr std::uint32_t kHoldMs = 3;
    RealTimerService real;
    LateArming timers(real, kHoldMs);
    FlickerEngine engine(timers);
    auto display = test::flatDisplay(1, 60000, 600); // first step after 400 ms, well after the hold
    ASSERT_TRUE(engine.displayStart(*display, kHoldMs));
    timers.waitEnded();
    EXPECT_FALSE(engine.displayState(*display).starting);
    EXPECT_TRUE(engine.displayState(*display).coloured());
    engine.displayStop(*display);
}
