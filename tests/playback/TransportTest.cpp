#include "playback/Transport.h"

#include "PlaybackFixtures.h"
#include "playback/ManualTimerService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

using namespace glimra;
using namespace glimra::playback;
using glimra::test::flatDisplay;
using glimra::test::flatProgram;
using glimra::test::RecordingHost;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::Return;

namespace {

class MockSound : public TransportSound
{
public:
    MOCK_METHOD(bool, StartSound, (), (override));
    MOCK_METHOD(bool, PauseSound, (), (override));
    MOCK_METHOD(bool, ResumeSound, (), (override));
    MOCK_METHOD(bool, StopSound, (), (override));
    MOCK_METHOD(bool, isPrepared, (), (const, override));
    MOCK_METHOD(bool, restartOggAt, (std::int32_t), (override));
    MOCK_METHOD(bool, restartMidiAt, (std::int32_t), (override));
};

//! Sound whose output reports a latency; every operation succeeds, and the program times the
//! sources restart at after a jump are kept.
class LateSound final : public TransportSound
{
public:
    explicit LateSound(std::int32_t latency) : latencyMs(latency) {}
    bool StartSound() override { return true; }
    bool PauseSound() override { return true; }
    bool ResumeSound() override { return true; }
    bool StopSound() override { return true; }
    bool isPrepared() const override { return true; }
    bool restartOggAt(std::int32_t programMs) override
    {
        restarts.push_back(programMs);
        return true;
    }
    bool restartMidiAt(std::int32_t programMs) override
    {
        restarts.push_back(programMs);
        return true;
    }
    std::int32_t outputLatencyMs() const override { return latencyMs; }

    std::int32_t latencyMs;
    std::vector<std::int32_t> restarts;
};

struct Rig
{
    explicit Rig(std::unique_ptr<model::CDisplay> d) : display(std::move(d)), transport(timers, host)
    {
        transport.setDisplay(display.get());
    }
    //! What the transport's engine knows of the display and of its pattern index now.
    DisplayState displayState() const { return transport.engine().displayState(*display); }
    PatternState state(std::size_t index) const
    {
        return transport.engine().patternState(display->program(index));
    }
    std::unique_ptr<model::CDisplay> display;
    ManualTimerService timers;
    RecordingHost host;
    Transport transport;
};

// Patterns of the given durations, flickering at 500 ms.
std::unique_ptr<model::CDisplay> displayOfDurations(std::initializer_list<std::int32_t> durations,
                                                    int muted = 0)
{
    auto display = std::make_unique<model::CDisplay>();
    for (const std::int32_t d : durations)
        display->appendProgram(flatProgram(d, 500, 0, display->programCount() < std::size_t(muted) ? 1 : 0));
    return display;
}

} // namespace

TEST(Transport, theStopIsPostedWhenAllPatternsButOneHaveRunOut)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<model::CDisplay> display;
        std::uint64_t postedBy; // virtual ms by which the one stop is posted; 0 for never
        std::uint64_t notYetAt;
    };
    Case cases[] = {
        {"one pattern", displayOfDurations({1000}), 1500, 1000},
        {"three patterns", displayOfDurations({1000, 2000, 3000}), 2500, 2000},
        {"two of three muted", displayOfDurations({1000, 2000, 3000}, 2), 0, 0},
    };
    for (Case& c : cases) {
        Rig rig(std::move(c.display));
        rig.transport.start();
        if (c.postedBy != 0) {
            rig.timers.advanceTo(c.notYetAt);
            EXPECT_EQ(rig.host.stops.load(), 0) << c.name;
            rig.timers.advanceTo(c.postedBy);
            EXPECT_EQ(rig.host.stops.load(), 1) << c.name;
        }
        // Every pattern has run out: the count began afresh at the posted stop, so the ends
        // that came after it post no second one.
        rig.timers.advanceTo(10000);
        EXPECT_EQ(rig.host.stops.load(), c.postedBy != 0 ? 1 : 0) << c.name;
        EXPECT_EQ(rig.timers.armedCount(), 1u) << c.name; // only the repaint; the host stops
    }
}

TEST(Transport, repaintTicksAskForRepaintsWithoutErasingWhileTheViewLives)
{
    Rig rig(flatDisplay(1, 60000, 500));
    rig.transport.setRefreshInterval(10);
    rig.transport.start();
    rig.timers.advance(100);
    EXPECT_EQ(rig.host.repaints.load(), 10);
    EXPECT_EQ(rig.host.erasingRepaints.load(), 0);
    {
        glimra::test::GuardWordScope gone(kGuardGone);
        rig.timers.advance(100);
    }
    EXPECT_EQ(rig.host.repaints.load(), 10);
}

TEST(Transport, afterResumeTheRepaintRunsEveryFortyMillisecondsUntilTheNextStart)
{
    Rig rig(flatDisplay(2, 60000, 500));
    rig.transport.setRefreshInterval(15);
    rig.transport.start();
    EXPECT_EQ(rig.timers.intervalOf(rig.transport.repaintTimer()), 15u);
    rig.transport.pause();
    EXPECT_EQ(rig.transport.repaintTimer(), 0u);
    rig.transport.resume();
    EXPECT_EQ(rig.timers.intervalOf(rig.transport.repaintTimer()), 40u);
    rig.transport.stop();
    rig.transport.start();
    EXPECT_EQ(rig.timers.intervalOf(rig.transport.repaintTimer()), 15u);

    rig.transport.setRefreshInterval(0); // a broken setting plays with the default
    rig.transport.start();
    EXPECT_EQ(rig.timers.intervalOf(rig.transport.repaintTimer()), 10u);
}

TEST(Transport, resumingWhilePlayingLeavesOneRepaintTimer)
{
    Rig rig(flatDisplay(1, 60000, 500));
    rig.transport.start();
    rig.transport.resume();
    EXPECT_EQ(rig.timers.armedCount(), 2u); // the pattern's step and one repaint
    rig.transport.stop();
    EXPECT_EQ(rig.timers.armedCount(), 0u);
}

TEST(Transport, playWhilePausedResumesAndPlayWhilePlayingRestarts)
{
    Rig rig(flatDisplay(1, 60000, 500));
    MockSound sound;
    rig.transport.setSound(&sound);
    {
        InSequence order;
        EXPECT_CALL(sound, StopSound());
        EXPECT_CALL(sound, StartSound());
        EXPECT_CALL(sound, PauseSound());
        EXPECT_CALL(sound, ResumeSound());
        EXPECT_CALL(sound, StopSound());
        EXPECT_CALL(sound, StartSound());
    }
    rig.transport.start();
    rig.timers.advance(3000);
    rig.transport.pause();
    rig.timers.advance(2000);
    rig.transport.start();
    EXPECT_TRUE(rig.transport.isPlaying());
    EXPECT_FALSE(rig.transport.isPaused());
    EXPECT_EQ(rig.transport.elapsedProgramTime(), 3000);
    rig.timers.advance(1000);
    rig.transport.start();
    EXPECT_EQ(rig.transport.elapsedProgramTime(), 0);
    rig.transport.setSound(nullptr);
}

TEST(Transport, theLightIsHeldBackByTheSoundsOutputLatencyAtEveryStartResumeAndJump)
{
    using Phases = std::vector<std::pair<std::uint64_t, bool>>;
    for (const std::int32_t latency : {0, 120}) {
        SCOPED_TRACE(latency);
        // Less half the repaint period, as a flip is drawn at the tick after it: 10 ms from a
        // start, 40 ms from a resume.
        const std::uint64_t late = latency > 0 ? static_cast<std::uint64_t>(latency) - 5 : 0;
        const std::uint64_t lateResumed = latency > 0 ? static_cast<std::uint64_t>(latency) - 20 : 0;
        // Flickering at 600 ms from an off phase: on from 400 ms of program time, off from 800.
        auto display = flatDisplay(1, 60000, 600);
        display->soundOptions = model::kSoundOgg | model::kSoundMidi;
        Rig rig(std::move(display));
        glimra::test::PhaseLog log(rig.timers);
        rig.transport.engine().setObserver(&log);
        LateSound sound(latency);
        rig.transport.setSound(&sound);
        const model::CProgram& pattern = rig.display->program(0);

        rig.transport.start();
        rig.timers.advance(late / 2);
        EXPECT_EQ(rig.transport.elapsedProgramTime(), 0) << "the start is still held back";
        EXPECT_EQ(rig.displayState().starting, latency > 0) << "drawn stopped until the sound is heard";
        rig.timers.advanceTo(late);
        EXPECT_FALSE(rig.displayState().starting);
        rig.timers.advanceTo(late + 900);
        EXPECT_EQ(log.phasesOf(pattern), (Phases{{0, false}, {late + 400, true}, {late + 800, false}}));
        EXPECT_EQ(rig.transport.elapsedProgramTime(), 900);

        // The program time of the pause is shown again one latency after the resume.
        rig.transport.pause();
        EXPECT_EQ(rig.transport.pausedProgramTime(), 900);
        rig.timers.advance(5000);
        const std::uint64_t resumed = rig.timers.time();
        rig.transport.resume();
        rig.timers.advance(lateResumed + 100);
        EXPECT_EQ(rig.transport.elapsedProgramTime(), 1000);
        rig.timers.advance(300); // the off phase of the pause runs its 400 ms again
        EXPECT_EQ(log.phasesOf(pattern).back(), (std::pair{resumed + lateResumed + 400, true}));

        // A jump restarts the sound at the new time, which the light reaches one latency later.
        rig.transport.jumpTo(30);
        EXPECT_EQ(sound.restarts, (std::vector<std::int32_t>{30000, 30000}));
        rig.timers.advance(lateResumed);
        EXPECT_EQ(rig.transport.elapsedProgramTime(), 30000);

        // A pause before a held-back start was reached has shown nothing yet.
        rig.transport.stop();
        rig.transport.start();
        rig.timers.advance(late / 2);
        rig.transport.pause();
        EXPECT_EQ(rig.transport.pausedProgramTime(), 0);
        EXPECT_FALSE(rig.displayState().starting) << "a paused display shows its colours";
        rig.transport.resume();
        rig.timers.advance(lateResumed);
        EXPECT_EQ(rig.transport.elapsedProgramTime(), 0);
        rig.transport.setSound(nullptr);
        rig.transport.engine().setObserver(nullptr);
    }
}

TEST(Transport, theLightTracksTheSoundsDriftWhilePlayingAndOnlyThen)
{
    auto display = flatDisplay(1, 600000, 600);
    Rig rig(std::move(display));
    LateSound sound(120);
    rig.transport.setSound(&sound);

    EXPECT_FALSE(rig.transport.trackSoundDrift()) << "nothing plays yet";
    // The light is held back by how far its program time 0 lies after the start.
    const std::uint32_t startedAt = rig.timers.now();
    const auto heldBack = [&] { return static_cast<std::int32_t>(rig.displayState().startTime - startedAt); };
    rig.transport.start();
    ASSERT_EQ(heldBack(), 115) << "less half the repaint period of 10 ms";
    rig.timers.advance(10115);
    ASSERT_EQ(rig.transport.elapsedProgramTime(), 10000);

    struct Step
    {
        std::int32_t latency; // what the sound reports now
        std::int32_t held;    // what the light is held back by afterwards
        std::int32_t elapsed; // the program time then
    };
    const Step steps[] = {
        {120, 115, 10000}, // no drift: the light stays
        {121, 116, 9999},  // the device fell 1 ms behind the clock: so does the light
        {100, 95, 10020},  // then 21 ms ahead of it
        {-40, -45, 10160}, // far enough ahead to read below 0
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.latency);
        sound.latencyMs = step.latency;
        EXPECT_TRUE(rig.transport.trackSoundDrift());
        EXPECT_EQ(heldBack(), step.held);
        EXPECT_EQ(rig.transport.elapsedProgramTime(), step.elapsed);
    }

    // A jump keeps the light behind the sound's latency of now, drift included.
    rig.transport.jumpTo(20);
    EXPECT_EQ(rig.transport.elapsedProgramTime(), 20045);

    // Paused or stopped, the light is left alone and the caller may stop asking.
    rig.transport.pause();
    sound.latencyMs = 300;
    EXPECT_FALSE(rig.transport.trackSoundDrift());
    EXPECT_EQ(rig.transport.pausedProgramTime(), 20045);
    rig.transport.stop();
    EXPECT_FALSE(rig.transport.trackSoundDrift());
    rig.transport.setSound(nullptr);
}

TEST(Transport, withoutARepaintTimerItShowsTheMessageAndStops)
{
    Rig rig(flatDisplay(3, 60000, 500));
    rig.timers.setRefusal([](std::uint64_t, bool periodic, std::uint32_t) { return periodic; });
    rig.transport.start();
    ASSERT_EQ(rig.host.messages.size(), 1u);
    EXPECT_EQ(rig.host.messages[0], "Unable to get a timer. Please reduce the number\nof patterns in the "
                                    "program, or turn off one of\nthe sound options");
    EXPECT_FALSE(rig.transport.isPlaying());
    EXPECT_EQ(rig.timers.armedCount(), 0u);
    EXPECT_EQ(rig.timers.periodBegins(), rig.timers.periodEnds());
}

TEST(Transport, aDisplayStartThatFailsPartWayStillRepaints)
{
    Rig rig(flatDisplay(3, 60000, 500));
    rig.timers.refuseNth(2);
    rig.transport.start();
    EXPECT_FALSE(rig.transport.isPlaying());
    EXPECT_NE(rig.transport.repaintTimer(), 0u);
    EXPECT_TRUE(rig.host.messages.empty());
    EXPECT_TRUE(rig.state(0).running);
}

TEST(Transport, jumpingWhilePlayingMovesTheClockAndRestartsTheSoundThere)
{
    auto display = flatDisplay(2, 60000, 500);
    display->soundOptions = model::kSoundOgg | model::kSoundMidi;
    display->program(0).envelope(model::kRed).setNodes({{0, 0}, {60000, 240}});
    Rig rig(std::move(display));
    ::testing::NiceMock<MockSound> sound;
    rig.transport.setSound(&sound);
    rig.transport.start();
    rig.timers.advance(1000);

    const auto atJumpTime = [&](std::int32_t ms) {
        EXPECT_EQ(ms, 30000);
        return true;
    };
    EXPECT_CALL(sound, isPrepared()).WillOnce(Return(true));
    EXPECT_CALL(sound, restartOggAt(30000)).WillOnce(Invoke(atJumpTime));
    EXPECT_CALL(sound, restartMidiAt(30000)).WillOnce(Invoke(atJumpTime));
    rig.transport.jumpTo(30);
    EXPECT_EQ(rig.transport.elapsedProgramTime(), 30000);
    EXPECT_EQ(rig.state(1).startTime, rig.displayState().startTime);

    // The running pattern keeps its timer; its next step samples the new time.
    rig.timers.advance(400);
    EXPECT_GE(rig.state(0).red, 120);
    testing::Mock::VerifyAndClearExpectations(&sound);
    rig.transport.setSound(nullptr);
}

TEST(Transport, jumpingWhilePausedShowsTheNewValuesAndResumesFromThere)
{
    auto display = flatDisplay(1, 60000, 500);
    display->program(0).envelope(model::kRed).setNodes({{0, 0}, {60000, 240}});
    display->program(0).envelope(model::kFlicker).setNodes({{0, 500}, {60000, 200}});
    Rig rig(std::move(display));
    rig.transport.start();
    rig.timers.advance(5000);
    rig.transport.pause();
    const bool onAtPause = rig.state(0).on;

    rig.transport.jumpTo(30);
    EXPECT_TRUE(rig.transport.isPaused());
    EXPECT_EQ(rig.state(0).red, 120);
    EXPECT_EQ(rig.state(0).period, 350);
    EXPECT_EQ(rig.state(0).on, onAtPause);
    EXPECT_EQ(rig.host.repaints.load(), 501); // 5 s of ticks at 10 ms, then the jump's
    EXPECT_EQ(rig.transport.elapsedProgramTime(), 30000);

    rig.timers.advance(3000);
    rig.transport.start();
    EXPECT_EQ(rig.transport.elapsedProgramTime(), 30000);
    EXPECT_EQ(rig.state(0).red, 120);
}

TEST(Transport, jumpingWhileStoppedDoesNothing)
{
    Rig rig(flatDisplay(1, 60000, 500));
    rig.timers.advance(1000);
    rig.transport.jumpTo(30);
    EXPECT_EQ(rig.displayState().startTime, 0u);
    EXPECT_EQ(rig.state(0).startTime, 0u);
    EXPECT_EQ(rig.transport.elapsedProgramTime(), 0);
}

TEST(Transport, settingAnotherDisplayForgetsThePreviousOneSoThatItMayBeDestroyed)
{
    Rig rig(flatDisplay(2, 60000, 500));
    rig.transport.start();
    rig.timers.advance(1000);
    ASSERT_EQ(rig.state(0).red, 200);

    auto previous = std::move(rig.display);
    rig.display = flatDisplay(1, 60000, 500);
    rig.transport.setDisplay(rig.display.get());
    EXPECT_EQ(rig.timers.armedCount(), 1u); // the repaint only: the patterns' timers are gone
    EXPECT_EQ(rig.timers.periodBegins(), rig.timers.periodEnds());
    const FlickerEngine& engine = rig.transport.engine();
    EXPECT_FALSE(engine.displayState(*previous).playing);
    for (const auto& program : previous->programs) {
        EXPECT_FALSE(engine.patternState(*program).running);
        EXPECT_EQ(engine.patternState(*program).red, 0); // its run record is released
    }
    previous.reset();
    rig.timers.advance(1000);
    EXPECT_EQ(rig.host.stops.load(), 0);
}

TEST(Transport, everyOperationFailsWithoutADisplay)
{
    ManualTimerService timers;
    RecordingHost host;
    Transport transport(timers, host);
    EXPECT_FALSE(transport.start());
    EXPECT_FALSE(transport.pause());
    EXPECT_FALSE(transport.resume());
    EXPECT_FALSE(transport.stop());
    transport.jumpTo(3);
    EXPECT_EQ(timers.armedCount(), 0u);
}
