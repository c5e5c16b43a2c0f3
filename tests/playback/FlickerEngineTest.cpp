/*
 * Drives the flicker engine on a virtual clock and compares the phases it shows, the times it
 * shows them and the timers it holds with worked-out values. A Rig joins a manual timer service,
 * the engine and a log that observes it; advancing the service fires the due timers, whose steps
 * show phases that the log stamps with the virtual time. Tests start patterns singly or through a
 * display, then pause, resume, shift, stop or forget them. Timers can be refused on request, so
 * the failure paths run as predictably as the rest. Programs are owned by the tests, and the
 * engine is told to forget one before it is freed while its timer could still fire.
 */
#include "playback/FlickerEngine.h"

#include "PlaybackFixtures.h"
#include "model/ProgramFile.h"
#include "playback/ManualTimerService.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

using namespace glimra;
using namespace glimra::playback;
using glimra::test::flatDisplay;
using glimra::test::flatProgram;
using glimra::test::PhaseLog;

namespace {

using Phases = std::vector<std::pair<bool, std::uint64_t>>; // (on, how long it was shown)

// The first count phases of a log, each with the time until the next one began.
Phases phaseLengths(const std::vector<std::pair<std::uint64_t, bool>>& log, std::size_t count)
{
    // A phase is measured by the start of the next, so count lengths need count + 1 entries. A
    // shorter log gives a shorter result and the comparison fails. Writing i + 1 < size() rather
    // than i < size() - 1 keeps an empty log from wrapping round.
    Phases out;
    for (std::size_t i = 0; i + 1 < log.size() && out.size() < count; ++i)
        out.emplace_back(log[i].second, log[i + 1].first - log[i].first);
    return out;
}

// Stops each pattern that runs out, as the view does, and remembers which ones did.
struct EndRecorder final : PatternEndListener
{
    // Registers itself for its own lifetime. Declared after the Rig, it is destroyed first, so the
    // engine is still there when the destructor takes the listener away.
    explicit EndRecorder(FlickerEngine& e) : engine(e) { engine.setListener(this); }
    ~EndRecorder() { engine.setListener(nullptr); }
    void endOfPattern(const model::CProgram& program) override
    {
        ended.push_back(&program);
        // Calls back into the engine from inside its own notification, so the engine has to bear a
        // pattern being stopped while it reports the end.
        engine.programStop(program);
    }
    FlickerEngine& engine;
    std::vector<const model::CProgram*> ended;
};

struct Rig
{
    explicit Rig(std::uint64_t clock = 0) : timers(clock), engine(timers), log(timers)
    {
        engine.setObserver(&log);
    }
    //! What the engine knows of program now.
    PatternState state(const model::CProgram& program) const { return engine.patternState(program); }
    PatternState state(const model::CDisplay& display, std::size_t index) const
    {
        return engine.patternState(display.program(index));
    }
    // The order of these members matters: engine and log are both built from timers, so timers
    // must come first and be destroyed last.
    ManualTimerService timers;
    FlickerEngine engine;
    PhaseLog log;
};

} // namespace

// The on phase is P / 3 and the off phase 2P / 3, in 32-bit unsigned arithmetic with the remainder
// dropped: 500 gives 166 and 1000 / 3 = 333. The lowest int32 is 2^31 as unsigned, its double
// wraps to 0, and so the off phase is 0.
TEST(FlickerEngine, phaseLengthTakesThePeriodAsUnsigned)
{
    struct Case
    {
        std::int32_t period;
        bool on;
        std::uint32_t length;
    };
    const Case cases[] = {
        {500, false, 333},
        {500, true, 166},
        {0, false, 0},
        {2, false, 1},
        {2, true, 0},
        {-1, true, 1431655765},  // 4294967295 / 3
        {-1, false, 1431655764}, // 4294967294 / 3: 2P wraps
        {std::numeric_limits<std::int32_t>::max(), false, 1431655764},
        {std::numeric_limits<std::int32_t>::min(), false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(phaseLength(c.period, c.on), c.length) << c.period << (c.on ? " on" : " off");
}

TEST(FlickerEngine, aFiveHundredMillisecondPatternAlternatesItsPhasesAsTheRuleSays)
{
    struct Case
    {
        std::int32_t reverse;
        std::uint64_t clock;
        Phases expected;
    };
    // After the first phase, each one lasts as long as phaseLength gives for the phase just left.
    // Off starts with 333; the on phase after it takes the off length, 333; the next off phase
    // takes the on length, 166. With reverse 1 the pattern starts on, so 166 comes first and again
    // for the off phase that follows.
    const Phases forward = {{false, 333}, {true, 333}, {false, 166}, {true, 333}, {false, 166}, {true, 333}};
    const Case cases[] = {
        {0, 0, forward},
        {1, 0, {{true, 166}, {false, 166}, {true, 333}, {false, 166}, {true, 333}}},
        {0, (std::uint64_t{1} << 32) - 700, forward}, // the millisecond clock wraps on the way
    };
    for (const Case& c : cases) {
        Rig rig(c.clock);
        auto program = flatProgram(60000, 500, c.reverse);
        ASSERT_TRUE(rig.engine.programStart(*program));
        rig.timers.advance(3000);
        EXPECT_EQ(phaseLengths(rig.log.phasesOf(*program), c.expected.size()), c.expected) << c.reverse;
        EXPECT_EQ(rig.state(*program).period, 500);
        // One running pattern holds one timer at a time, however many steps it has made.
        EXPECT_EQ(rig.timers.armedCount(), 1u);
    }
}

TEST(FlickerEngine, aStepAtTheDurationStillArmsAndTheNextOneEndsThePattern)
{
    Rig rig;
    EndRecorder owner(rig.engine);
    auto program = flatProgram(1000, 300); // phases 200, 200, 100, 200, 100, ...: a step at 1000
    ASSERT_TRUE(rig.engine.programStart(*program));
    rig.timers.advance(5000);

    const auto phases = rig.log.phasesOf(*program);
    ASSERT_FALSE(phases.empty());
    // Steps fall at 200, 400, 500, 700, 800 and 1000. At 1000 the elapsed time equals the duration
    // without exceeding it, so a last off phase of 100 ms is shown and the end comes at 1100.
    EXPECT_EQ(phases.back().first, 1000u);
    EXPECT_EQ(rig.log.endsOf(*program), std::vector<std::uint64_t>{1100});
    EXPECT_EQ(owner.ended, std::vector<const model::CProgram*>{program.get()});
    EXPECT_EQ(rig.timers.armedCount(), 0u);
    EXPECT_FALSE(rig.state(*program).running);
}

TEST(FlickerEngine, pauseAndResumeContinueSamplingAtThePausedTimeFromTheFirstPhase)
{
    Rig rig;
    auto display = std::make_unique<model::CDisplay>();
    auto ramp = flatProgram(60000, 500);
    ramp->envelope(model::kRed).setNodes({{0, 0}, {60000, 240}}); // red = t / 250
    display->appendProgram(std::move(ramp));
    auto& program = display->program(0);
    ASSERT_TRUE(rig.engine.displayStart(*display));

    rig.timers.advance(10000); // the on phase that began at 9 814 is showing
    ASSERT_TRUE(rig.state(program).on);
    ASSERT_TRUE(rig.engine.displayPause(*display));
    EXPECT_EQ(rig.engine.elapsedProgramTime(*display), 10000);
    EXPECT_EQ(rig.timers.armedCount(), 0u);
    rig.timers.advance(5000);
    EXPECT_EQ(rig.engine.elapsedProgramTime(*display), 10000);

    const std::uint32_t startBefore = rig.state(program).startTime;
    // Drops the phases from before the pause, so the lengths below are measured from the resume
    // on.
    rig.log.entries.clear();
    ASSERT_TRUE(rig.engine.displayResume(*display));
    // The start time moves on by the length of the pause, which keeps now minus start at 10000:
    // 15000 - 5000. Red is therefore sampled where it stopped, at 10000 / 250 = 40.
    EXPECT_EQ(rig.state(program).startTime, startBefore + 5000);
    EXPECT_EQ(rig.engine.elapsedProgramTime(*display), 10000);
    EXPECT_EQ(rig.state(program).red, 40);
    EXPECT_FALSE(rig.state(program).paused);
    // Back to the first phase (off), lasting as long as the phase after an on phase.
    rig.timers.advance(600);
    // The 600 ms cover both phases (166 + 333 = 499), so a third has begun and the second can be
    // measured.
    const Phases expected = {{false, 166}, {true, 333}};
    EXPECT_EQ(phaseLengths(rig.log.phasesOf(program), 2), expected);
}

// Resume moves the start by the time since pauseTime. If the second pause wrote 2000 over 1000,
// the second between them would count as program time. Display and pattern each keep a pause time,
// and both are checked.
TEST(FlickerEngine, aSecondPauseKeepsThePauseTimeOfTheFirst)
{
    Rig rig;
    auto display = flatDisplay(2, 60000, 500);
    ASSERT_TRUE(rig.engine.displayStart(*display));
    rig.timers.advance(1000);
    ASSERT_TRUE(rig.engine.displayPause(*display));
    rig.timers.advance(1000);
    ASSERT_TRUE(rig.engine.displayPause(*display));
    EXPECT_EQ(rig.engine.displayState(*display).pauseTime, 1000u);
    EXPECT_EQ(rig.state(*display, 0).pauseTime, 1000u);
}

// Mute values 1 and 2 are both nonzero, yet only 1 silences, so a plain truth test on the field
// would change behaviour. The display counts as playing even though one of its patterns was
// skipped.
TEST(FlickerEngine, mutedPatternsAreNeverStartedAndOnlyMuteOneMutes)
{
    Rig rig;
    auto display = std::make_unique<model::CDisplay>();
    display->appendProgram(flatProgram(60000, 500, 0, 1));
    display->appendProgram(flatProgram(60000, 500, 0, 2));
    ASSERT_TRUE(rig.engine.displayStart(*display));
    EXPECT_TRUE(rig.engine.displayState(*display).playing);
    rig.timers.advance(2000);
    EXPECT_FALSE(rig.state(*display, 0).running);
    EXPECT_TRUE(rig.log.phasesOf(display->program(0)).empty());
    EXPECT_EQ(rig.state(*display, 0).red, 0); // never sampled
    EXPECT_TRUE(rig.state(*display, 1).running);
    EXPECT_FALSE(rig.log.phasesOf(display->program(1)).empty());
}

TEST(FlickerEngine, aRefusedTimerPartWayThroughDisplayStartLeavesEarlierPatternsRunning)
{
    Rig rig;
    auto display = flatDisplay(3, 60000, 500);
    // Each pattern asks for one timer at its start, so the second request belongs to pattern 1.
    // Pattern 2 is not tried after the refusal, and pattern 0 is not rolled back.
    rig.timers.refuseNth(2);
    EXPECT_FALSE(rig.engine.displayStart(*display));
    EXPECT_FALSE(rig.engine.displayState(*display).playing);
    EXPECT_TRUE(rig.state(*display, 0).running);
    EXPECT_FALSE(rig.state(*display, 1).running);
    EXPECT_FALSE(rig.state(*display, 2).running);
    rig.timers.advance(1000);
    EXPECT_EQ(rig.log.phasesOf(display->program(0)).size(), 4u); // 0, 333, 666, 832
    EXPECT_TRUE(rig.log.phasesOf(display->program(2)).empty());

    // The display does not count as playing, yet stopping it must still kill the timer of pattern
    // 0 and balance the timer period requests.
    rig.engine.displayStop(*display);
    EXPECT_EQ(rig.timers.armedCount(), 0u);
    EXPECT_EQ(rig.timers.periodBegins(), rig.timers.periodEnds());
}

TEST(FlickerEngine, aTimerRefusedInsideAStepEndsTheChainSilently)
{
    Rig rig;
    auto program = flatProgram(60000, 500);
    // Requests come at 0, 333 and 666. The third is refused, but its phase has been shown, hence
    // three log entries. The pattern stays marked as running with timer id 0, and no end is
    // reported.
    rig.timers.refuseNth(3); // the start and the first step get theirs
    ASSERT_TRUE(rig.engine.programStart(*program));
    rig.timers.advance(5000);
    EXPECT_EQ(rig.log.phasesOf(*program).size(), 3u);
    EXPECT_TRUE(rig.state(*program).running);
    EXPECT_EQ(rig.state(*program).timerId, 0u);
    EXPECT_EQ(rig.timers.armedCount(), 0u);
}

TEST(FlickerEngine, displayPauseLeavesAnEndedPatternIdleAndResumeDoesNotRestartIt)
{
    Rig rig;
    EndRecorder owner(rig.engine);
    auto display = std::make_unique<model::CDisplay>();
    display->appendProgram(flatProgram(1000, 300));
    display->appendProgram(flatProgram(60000, 500));
    ASSERT_TRUE(rig.engine.displayStart(*display));
    // The first pattern ended at 1100 and was stopped by the recorder; the second is still
    // flickering.
    rig.timers.advance(2000);
    ASSERT_EQ(owner.ended.size(), 1u);

    ASSERT_TRUE(rig.engine.displayPause(*display));
    // Pause marks running patterns only, and resume takes up only those marked. Marking an ended
    // pattern would bring it back to life at the resume, which the single armed timer below rules
    // out.
    EXPECT_FALSE(rig.state(*display, 0).paused);
    EXPECT_TRUE(rig.state(*display, 1).paused);
    ASSERT_TRUE(rig.engine.displayResume(*display));
    EXPECT_FALSE(rig.state(*display, 0).running);
    EXPECT_TRUE(rig.state(*display, 1).running);
    EXPECT_EQ(rig.timers.armedCount(), 1u);
}

TEST(FlickerEngine, startingTwiceRequestsTheTimerPeriodTwiceButStopReleasesItOnce)
{
    Rig rig;
    auto display = flatDisplay(1, 60000, 500);
    rig.engine.displayStart(*display);
    rig.engine.displayStart(*display);
    rig.engine.displayStop(*display);
    rig.engine.displayStop(*display);
    EXPECT_EQ(rig.timers.periodBegins(), 2);
    EXPECT_EQ(rig.timers.periodEnds(), 1);
    // The second start did not leave the first one's timer behind: one pattern, two starts, and
    // nothing armed after the stop.
    EXPECT_EQ(rig.timers.armedCount(), 0u);
    EXPECT_EQ(rig.engine.displayState(*display).startTime, 0u);
}

// The clock starts at 5000 to show that elapsed time is counted from the start of play and not
// from the clock's zero. The 700 ms of pause are left out: 1234 + 66 = 1300. Before play and after
// a stop the answer is 0.
TEST(FlickerEngine, elapsedProgramTimeFollowsPlayPauseAndStop)
{
    Rig rig(5000);
    auto display = flatDisplay(1, 60000, 500);
    EXPECT_EQ(rig.engine.elapsedProgramTime(*display), 0);
    rig.engine.displayStart(*display);
    rig.timers.advance(1234);
    EXPECT_EQ(rig.engine.elapsedProgramTime(*display), 1234);
    rig.engine.displayPause(*display);
    rig.timers.advance(700);
    EXPECT_EQ(rig.engine.elapsedProgramTime(*display), 1234);
    rig.engine.displayResume(*display);
    rig.timers.advance(66);
    EXPECT_EQ(rig.engine.elapsedProgramTime(*display), 1300);
    rig.engine.displayStop(*display);
    EXPECT_EQ(rig.engine.elapsedProgramTime(*display), 0);
}

// A positive shift sets the program time back and a negative one moves it ahead: at 1500, +30
// gives 1470 and -100 gives 1600. The phase already showing keeps its timer, so the flip at 800
// stays; the next off phase absorbs the shift, becoming 230 or 100 ms instead of 200.
TEST(FlickerEngine, aShiftMovesThePlayingLightFromTheNextPhaseAndCarriesWhatAPhaseCannotTake)
{
    using Flips = std::vector<std::pair<std::uint64_t, bool>>;
    struct Case
    {
        std::int32_t shift;
        Flips expected; // the flips after the shift, made at 500 ms in an on phase (400 to 800)
        std::int32_t elapsedAt1500;
    };
    // Flickering at 600 ms from an off phase: off 400 ms, on 400, off 200, on 400, and so on.
    const Case cases[] = {
        {+30, {{800, false}, {1030, true}, {1430, false}, {1630, true}}, 1470},
        {-100, {{800, false}, {900, true}, {1300, false}, {1500, true}}, 1600},
        // Sooner than the phases can take: three 1 ms phases carry the rest, the parity stays.
        {-1000, {{800, false}, {801, true}, {802, false}, {803, true}, {1000, false}, {1200, true}}, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        Rig rig;
        auto display = flatDisplay(1, 60000, 600);
        ASSERT_TRUE(rig.engine.displayStart(*display));
        rig.timers.advance(500);
        rig.engine.displayShift(*display, c.shift);
        rig.timers.advanceTo(1500);
        EXPECT_EQ(rig.engine.elapsedProgramTime(*display), c.elapsedAt1500);
        // Goes past 1500 because the last expected flip of the first case comes at 1630.
        rig.timers.advanceTo(1700);
        Flips after;
        for (const auto& flip : rig.log.phasesOf(display->program(0)))
            if (flip.first > 500 && after.size() < c.expected.size())
                after.push_back(flip);
        EXPECT_EQ(after, c.expected);
    }

    // A paused display keeps its program time: the resume holds the light back anew.
    Rig rig;
    auto display = flatDisplay(1, 60000, 600);
    rig.engine.displayStart(*display);
    rig.timers.advance(500);
    rig.engine.displayPause(*display);
    rig.engine.displayShift(*display, 50);
    // The shift of 50 neither moves the paused time nor stretches the phases after the resume: the
    // on phase comes at 500 + 200 = 700, not 750.
    EXPECT_EQ(rig.engine.elapsedProgramTime(*display), 500);
    rig.engine.displayResume(*display);
    rig.timers.advance(300); // off from the resume, on 200 ms later (the rule of resume)
    EXPECT_EQ(rig.log.phasesOf(display->program(0)).back(), (std::pair<std::uint64_t, bool>{700, true}));
}

// Programs the builders never make: the engine runs them without fault or timer storm.
TEST(FlickerEngine, aProgramWithoutCellPatternFlickersAndEndsLikeAnyOther)
{
    Rig rig;
    EndRecorder owner(rig.engine);
    auto program = flatProgram(1000, 300);
    program->pattern.reset();
    ASSERT_TRUE(rig.engine.programStart(*program));
    rig.timers.advance(2000);
    // The same seven phases as with a cell pattern: at 0, 200, 400, 500, 700, 800 and 1000.
    EXPECT_EQ(rig.log.phasesOf(*program).size(), 7u);
    EXPECT_EQ(owner.ended.size(), 1u);
}

TEST(FlickerEngine, envelopesWithoutNodesFlickerAtTheOneMillisecondFloor)
{
    Rig rig;
    EndRecorder owner(rig.engine);
    model::CProgram program("Empty", 200);
    ASSERT_TRUE(rig.engine.programStart(program));
    EXPECT_EQ(rig.state(program).period, 0);
    // A period of 0 gives phases of 0 ms, which the engine raises to 1; without that floor the
    // steps would follow each other with no time passing.
    EXPECT_EQ(rig.state(program).phaseLength, 1u);
    rig.timers.advance(100);
    EXPECT_EQ(rig.log.phasesOf(program).size(), 101u); // one step a millisecond, no more
    EXPECT_EQ(rig.timers.armedCount(), 1u);
    rig.timers.advance(1000);
    // The step at 200 equals the duration and still arms; the one at 201 exceeds it and ends the
    // pattern.
    EXPECT_EQ(rig.log.endsOf(program), std::vector<std::uint64_t>{201});
}

// The value of a lone node holds for times after it too. A period of -1 is read as unsigned, which
// makes the first off phase 1431655764 ms, more than 16 days, so the pattern shows one phase and
// stays there.
TEST(FlickerEngine, aSingleNodeHoldsItsPeriodAndANegativePeriodHoldsThePhase)
{
    Rig rig;
    auto single = flatProgram(60000, 0);
    single->envelope(model::kFlicker).setNodes({{0, 300}});
    auto negative = flatProgram(60000, -1);
    ASSERT_TRUE(rig.engine.programStart(*single));
    ASSERT_TRUE(rig.engine.programStart(*negative));
    rig.timers.advance(1000);
    const Phases expected = {{false, 200}, {true, 200}, {false, 100}, {true, 200}};
    EXPECT_EQ(phaseLengths(rig.log.phasesOf(*single), 4), expected);
    EXPECT_EQ(rig.state(*single).period, 300);
    EXPECT_EQ(rig.log.phasesOf(*negative).size(), 1u);
    EXPECT_EQ(rig.timers.intervalOf(rig.state(*negative).timerId), 1431655764u);
}

TEST(FlickerEngine, forgettingARunningProgramOrItsDisplayKillsTheirTimers)
{
    Rig rig;
    auto display = flatDisplay(3, 60000, 500);
    ASSERT_TRUE(rig.engine.displayStart(*display));
    // The engine must forget a program while the object still exists, since its timer would
    // otherwise step freed memory. Afterwards the erase moves the third program to index 1, with
    // its own timer untouched.
    rig.engine.forgetProgram(display->program(1)); // an editor rebuild drops one
    display->programs.erase(display->programs.begin() + 1);
    EXPECT_EQ(rig.timers.armedCount(), 2u);
    rig.timers.advance(1000);
    rig.engine.forgetDisplay(*display);
    display.reset();
    EXPECT_EQ(rig.timers.armedCount(), 0u);
    // Both objects are gone here: a timer left behind would step a destroyed program.
    rig.timers.advance(1000);
}

TEST(FlickerEngine, aProgramThatReplacesAnotherTakesItsValuesAndPhaseButNotItsTimerNorPeriod)
{
    Rig rig;
    auto display = flatDisplay(1, 60000, 300);
    ASSERT_TRUE(rig.engine.displayStart(*display));
    rig.timers.advance(250);
    // A copy, taken before forgetProgram drops the state it comes from. At 250 ms the pattern is
    // in its on phase, so the carried phase differs from the default.
    const PatternState old = rig.state(*display, 0);
    ASSERT_NE(old.timerId, 0u);
    rig.engine.forgetProgram(display->program(0));
    display->programs[0] = flatProgram(60000, 300);
    // Muted, so the later displayStart skips it and the carried values can be seen to survive, not
    // being sampled anew.
    display->program(0).mute = 1;

    rig.engine.carryState(display->program(0), old);

    PatternState carried = rig.state(*display, 0);
    // The old timer was killed along with the old program, so its id is not taken over. The
    // replacement waits as paused, not as running.
    EXPECT_EQ(carried.timerId, 0u);
    EXPECT_EQ(carried.period, 0);
    EXPECT_FALSE(carried.running);
    EXPECT_TRUE(carried.paused);
    EXPECT_EQ(carried.phaseLength, old.phaseLength);
    EXPECT_EQ(std::tie(carried.red, carried.green, carried.blue, carried.contrast),
              std::tie(old.red, old.green, old.blue, old.contrast));
    EXPECT_EQ(std::tie(carried.startTime, carried.pauseTime, carried.on),
              std::tie(old.startTime, old.pauseTime, old.on));
    EXPECT_EQ(rig.timers.armedCount(), 0u);
    // A stop makes it idle; muted, it keeps its values through the next start.
    rig.engine.displayStop(*display);
    ASSERT_TRUE(rig.engine.displayStart(*display));
    carried = rig.state(*display, 0);
    EXPECT_FALSE(carried.running);
    EXPECT_FALSE(carried.paused);
    EXPECT_EQ(carried.red, old.red);
    EXPECT_EQ(carried.on, old.on);
    rig.engine.forgetDisplay(*display);
}

TEST(FlickerEngine, aStepDoesNothingOnceTheGuardWordIsGone)
{
    Rig rig;
    auto program = flatProgram(60000, 500);
    ASSERT_TRUE(rig.engine.programStart(*program));
    {
        // The guard word is set through a free function and not per engine, so the scope puts the
        // live value back before other tests run. The step due at 333 fires within it, shows
        // nothing and arms no successor, which leaves the first phase as the only one.
        glimra::test::GuardWordScope gone(kGuardGone);
        rig.timers.advance(1000);
    }
    EXPECT_EQ(rig.log.phasesOf(*program).size(), 1u);
    EXPECT_EQ(rig.timers.armedCount(), 0u);
    EXPECT_FALSE(rig.state(*program).on);
}

// Run state is held by the engine and does not travel with the program's bytes. Reverse 1 and a
// period of 77 make the original's state differ from the defaults, so the off phase and period 0
// of the copy mean something.
TEST(FlickerEngine, aProgramReadBackFromItsBytesComesWithDefaultRunState)
{
    Rig rig;
    model::CDisplay display;
    auto program = std::make_unique<model::CProgram>("Solo", 30000);
    program->reverse = 1;
    program->envelope(model::kFlicker).setNodes({{0, 77}});
    display.appendProgram(std::move(program));
    ASSERT_TRUE(rig.engine.programStart(display.program(0)));
    ASSERT_TRUE(rig.state(display, 0).on);
    ASSERT_EQ(rig.state(display, 0).period, 77);

    auto back = model::readProgramBytes(model::programBytes(display));
    const model::CProgram& p = back->program(0);
    EXPECT_FALSE(rig.state(p).on);
    EXPECT_EQ(rig.state(p).period, 0);
    // The display is destroyed before the rig, being declared later, so its running program is
    // forgotten first.
    rig.engine.forgetProgram(display.program(0));
}

TEST(FlickerEngine, theChangeCountGrowsWithEveryChangeAFrameShowsAndOnlyThen)
{
    Rig rig;
    auto display = flatDisplay(2, 60000, 300); // phases of 200 and 100 ms
    // Asks only that the count rises, not by how much: a single advance may step both patterns.
    const auto grows = [&](const char* what, auto operation) {
        const std::uint64_t before = rig.engine.changeCount();
        operation();
        EXPECT_GT(rig.engine.changeCount(), before) << what;
    };
    const auto staysAt = [&](const char* what, auto operation) {
        const std::uint64_t before = rig.engine.changeCount();
        operation();
        EXPECT_EQ(rig.engine.changeCount(), before) << what;
    };
    grows("start", [&] { rig.engine.displayStart(*display); });
    staysAt("no step due", [&] { rig.timers.advance(150); });
    grows("a step", [&] { rig.timers.advance(60); });
    grows("pause", [&] { rig.engine.displayPause(*display); });
    staysAt("paused", [&] { rig.timers.advance(1000); });
    // The envelopes are flat, so the colours at 30000 are the same as before; the jump itself is
    // what counts as a change.
    grows("a jump while paused", [&] { rig.engine.sampleAt(*display, 30000); });
    grows("resume", [&] { rig.engine.displayResume(*display); });
    grows("stop", [&] { rig.engine.displayStop(*display); });
    staysAt("stopped", [&] { rig.timers.advance(1000); });
}
