/*
 * Checks the conversion between ticks, milliseconds, microseconds and sample frames against values
 * worked out by hand, then the reading of MIDI file bytes into a sequence. The map tests build
 * their tempo lists directly. The sequence tests assemble files with SmfBuilder, read them, and
 * check the merged events, the end of the piece and the tempo map that results.
 */
#include "sound/MidiTempoMap.h"

#include "midifile/SmfBuilder.h"
#include "sound/MidiSequence.h"

#include <gtest/gtest.h>

using glimra::sound::MidiSequence;
using glimra::sound::MidiTempoMap;
using glimra::test::SmfBuilder;

namespace {

// 96 ticks per quarter: 120 bpm for 960 ticks (5 000 ms), 150 bpm for 960 more (4 000 ms),
// then 80 bpm (7.8125 ms a tick).
MidiTempoMap threeTempos()
{
    // Listed out of tick order on purpose: the map has to sort the changes itself.
    return MidiTempoMap(96, {{1920, 750000}, {0, 500000}, {960, 400000}});
}

} // namespace

TEST(MidiTempoMap, ticksAndMillisecondsFollowEachTempoChange)
{
    const MidiTempoMap map = threeTempos();
    struct Case
    {
        std::uint32_t tick;
        std::uint64_t ms;
    };
    // Tick 2348 is 428 ticks into the last tempo: 9000 + 428 * 7.8125 = 12343.75 ms, cut to 12343.
    for (const Case c : {Case{0, 0}, Case{96, 500}, Case{960, 5000}, Case{1440, 7000}, Case{1920, 9000},
                         Case{2048, 10000}, Case{2348, 12343}}) {
        EXPECT_EQ(map.millisecondsAt(c.tick), c.ms) << "tick " << c.tick;
    }
    // 12 345 ms lies 3 345 ms into the last tempo: 428.16 of its ticks.
    EXPECT_EQ(map.tickAtMs(12345), 2348u);
    EXPECT_EQ(map.tickAtMs(5000), 960u);
    // Tick 960 begins at exactly 5000 ms, so one millisecond earlier tick 959 is still playing.
    EXPECT_EQ(map.tickAtMs(4999), 959u);
    EXPECT_EQ(map.tickAtMs(0), 0u);
}

TEST(MidiTempoMap, theTickAtATimeIsTheLastTickThatHasBegunByThen)
{
    // Odd tempos and division, so that no tick falls on a whole millisecond by chance.
    const MidiTempoMap map(37, {{0, 611111}, {50, 333333}, {51, 999999}, {400, 123457}});
    // The last change, at tick 400, falls near 10.3 s, so 20 s covers every tempo, including the
    // one that lasts a single tick.
    for (std::uint64_t ms = 0; ms < 20000; ms += 7) {
        const std::uint32_t tick = map.tickAtMs(ms);
        // Together the two bounds allow just one answer: this tick has begun and the next has not.
        ASSERT_LE(map.microsecondsAt(tick), ms * 1000) << ms << " ms";
        ASSERT_GT(map.microsecondsAt(tick + 1), ms * 1000) << ms << " ms";
    }
}

TEST(MidiTempoMap, framesFallOnTheFirstSampleAtOrAfterTheTick)
{
    const MidiTempoMap map = threeTempos();
    EXPECT_EQ(map.frameAt(960, 44100), 5u * 44100);
    // Tick 2348 is at 12 343.75 ms: frame 544 359.375 rounds up.
    EXPECT_EQ(map.frameAt(2348, 44100), 544360u);
    // At half the rate the exact frame is 272179.6875, again rounded up.
    EXPECT_EQ(map.frameAt(2348, 22050), 272180u);
}

TEST(MidiTempoMap, theLastOfSeveralChangesAtOneTickHoldsAndAZeroTempoCannotStopTime)
{
    const MidiTempoMap same(96, {{0, 1000000}, {0, 250000}});
    EXPECT_EQ(same.millisecondsAt(96), 250u);
    const MidiTempoMap zero(96, {{0, 0}});
    // A zero tempo counts as 1 us a quarter note, so 1 ms spans 1000 quarters, or 96000 ticks.
    EXPECT_EQ(zero.microsecondsAt(96), 1u);
    EXPECT_EQ(zero.tickAtMs(1), 96000u);
    EXPECT_EQ(MidiTempoMap().millisecondsAt(96), 500u); // 120 bpm until a tempo is set
}

TEST(MidiSequence, mergesTracksInTimeOrderAndEndsAtTheLastEndOfTrack)
{
    SmfBuilder smf(1, 96);
    // This track ends at tick 10, but its tempo governs the other tracks too.
    smf.track().tempo(0, 250000).end(10);
    smf.track().noteOn(0, 0, 60, 100).noteOff(96, 0, 60).end(96);
    smf.track().event(48, {0xC1, 5}).event(50, {0xF0, 0x03, 0x7E, 0x7F, 0xF7}).end(384);
    MidiSequence sequence;
    ASSERT_TRUE(sequence.read(smf.bytes())) << sequence.error();

    std::vector<std::pair<std::uint32_t, int>> order;
    for (const auto& e : sequence.events())
        order.emplace_back(e.tick, e.status);
    EXPECT_EQ(order,
              (std::vector<std::pair<std::uint32_t, int>>{{0, 0x90}, {48, 0xC1}, {50, 0xF0}, {96, 0x80}}));
    // The length byte 0x03 and the closing 0xF7 are not part of the stored bytes.
    const auto sysex = sequence.sysexBytes(sequence.events()[2]);
    EXPECT_EQ(std::vector<std::uint8_t>(sysex.begin(), sysex.end()), (std::vector<std::uint8_t>{0x7E, 0x7F}));
    EXPECT_EQ(sequence.endTick(), 384u);
    // 384 ticks are four quarters of 250 ms each.
    EXPECT_EQ(sequence.lengthMs(), 1000u);
}

TEST(MidiSequence, aDamagedFileLeavesNothingToPlay)
{
    SmfBuilder smf(0, 96);
    smf.track().noteOn(0, 0, 60, 100).raw({0x00, 0xFF, 0x51}); // a tempo cut short
    MidiSequence sequence;
    EXPECT_FALSE(sequence.read(smf.bytes()));
    EXPECT_FALSE(sequence.error().empty());
    // The note before the damage was well formed, yet it is dropped too.
    EXPECT_TRUE(sequence.events().empty());
    EXPECT_EQ(sequence.endTick(), 0u);
}

TEST(MidiSequence, aFileThatSetsNoTempoPlaysAt120BeatsAMinute)
{
    SmfBuilder smf(1, 480);
    smf.track().text(0, "no tempo anywhere").end(0);
    smf.track().noteOn(0, 0, 60, 100).noteOff(960, 0, 60).end(1440);
    MidiSequence sequence;
    ASSERT_TRUE(sequence.read(smf.bytes())) << sequence.error();
    ASSERT_EQ(sequence.events().size(), 2u);
    // 500 000 us a quarter note at 480 ticks a quarter.
    EXPECT_EQ(sequence.tempoMap().microsecondsAt(960), 1000000u);
    EXPECT_EQ(sequence.tempoMap().frameAt(960, 44100), 44100u);
    EXPECT_EQ(sequence.tempoMap().tickAtMs(1500), 1440u);
    // The length runs to the end of track at tick 1440, three quarters of 500 ms, not to the last
    // note off at 960.
    EXPECT_EQ(sequence.lengthMs(), 1500u);
}
