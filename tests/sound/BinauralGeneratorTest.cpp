/*
 * Checks the tone tables of COscillator and the way BinauralGenerator chooses, switches and mixes
 * them into stereo frames. A generator is used in a fixed order: buildBank fills the tables for
 * one root, selectPair or followPeriod picks a pair, and renderOnAudioThread then copies samples
 * out and moves the positions on. Pair p uses oscillator 2p for the left channel and 2p + 1 for
 * the right. The positions are the state that rendering and switching share, so the last test runs
 * both at once on two threads.
 */
#include "sound/BinauralGenerator.h"

#include "sound/COscillator.h"
#include "sound/VolumeService.h"

#include <atomic>
#include <cstdint>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using glimra::sound::BinauralGenerator;
using glimra::sound::COscillator;
using glimra::sound::VolumeService;

TEST(Oscillator, theLowerToneOfMiddleCHoldsFiveWholeCyclesStartingOneStepIn)
{
    COscillator osc;
    osc.build(261.63f - 0.1f, 44100);
    // The period is a whole number of samples, taken from the frequency cut to whole hertz: 44100
    // / 261 gives 168. The length follows the exact cycle instead: 44100 / 261.53 is about 168.62,
    // and five of those make 843.1, stored as 843.
    EXPECT_EQ(osc.period(), 168);
    EXPECT_EQ(osc.length(), 843);
    EXPECT_EQ(osc.samples()[0], 1433);
    EXPECT_EQ(osc.samples()[1], 2862);
    EXPECT_EQ(osc.samples()[2], 4274);
    EXPECT_EQ(osc.samples()[3], 5663);
    EXPECT_EQ(osc.position(), 0);
}

TEST(Oscillator, theUpperToneOfMiddleCHoldsElevenWholeCycles)
{
    COscillator osc;
    osc.build(261.63f + 0.1f, 44100);
    EXPECT_EQ(osc.period(), 168);
    // One cycle of 261.73 Hz is about 168.49 samples, and eleven make 1853.4. The two tones of a
    // pair therefore loop at different lengths, each with its own position.
    EXPECT_EQ(osc.length(), 1853);
}

TEST(Oscillator, playingWrapsAtTheLengthSoTheLoopRepeatsExactly)
{
    COscillator osc;
    osc.build(261.53f, 44100);
    std::vector<std::int16_t> played;
    // Two samples more than the table holds, so the last two come from after the wrap and the
    // position ends at 2.
    for (int i = 0; i < osc.length() + 2; ++i)
        played.push_back(osc.next());
    EXPECT_EQ(played[static_cast<std::size_t>(osc.length())], played[0]);
    EXPECT_EQ(played[static_cast<std::size_t>(osc.length()) + 1], played[1]);
    EXPECT_EQ(osc.position(), 2);
}

TEST(Oscillator, everyToneOfEveryRootLoopsOverAtLeastOneWholeCycleWithoutClipping)
{
    // The switch between pairs places a position within one cycle, so no table may be
    // shorter than its period.
    for (int octave = -2; octave <= 2; ++octave) {
        for (int note = 0; note < 12; ++note) {
            // A new generator for each of the 60 roots, so no table can pass on what an earlier
            // root left behind.
            BinauralGenerator gen;
            gen.buildBank(octave, note);
            for (int i = 0; i < 2 * BinauralGenerator::kPairCount; ++i) {
                const COscillator& osc = gen.oscillator(i);
                ASSERT_GE(osc.length(), osc.period())
                    << "octave " << octave << " note " << note << " osc " << i;
                ASSERT_LE(osc.length(), COscillator::kCapacity);
                ASSERT_GT(osc.period(), 0);
            }
        }
    }
}

TEST(BinauralGenerator, carrierFollowsTheRootOctaveAndNote)
{
    struct Case
    {
        int octave;
        int note;
        float hz;
    };
    // The two arguments treat values out of range differently: octave 3 falls back to octave 0
    // (261.63 Hz) and not to octave 2, while note 12 is held at 11 (493.88 Hz).
    const Case cases[] = {
        {0, 0, 261.63f},  {-2, 0, 65.4075f}, {-1, 0, 130.815f}, {1, 0, 523.26f},
        {2, 0, 1046.52f}, {3, 0, 261.63f},   {-3, 0, 261.63f},  {100, 0, 261.63f}, // outside -2..2: octave 0
        {0, 9, 440.0f},   {1, 11, 987.77f},                                        // A4, B5
        {0, 12, 493.88f}, {0, -4, 261.63f},                                        // held to C..B
    };
    for (const Case& c : cases)
        EXPECT_NEAR(BinauralGenerator::carrierFrequency(c.octave, c.note), c.hz, 0.02f)
            << c.octave << " " << c.note;
    // Pair 0 of middle C plays 261.53 Hz left and 261.73 Hz right.
    const float carrier = BinauralGenerator::carrierFrequency(0, 0);
    EXPECT_FLOAT_EQ(carrier - BinauralGenerator::kBeatOffsets[0], 261.53f);
    EXPECT_FLOAT_EQ(carrier + BinauralGenerator::kBeatOffsets[0], 261.73f);
}

TEST(BinauralGenerator, pairForAFlickerPeriodTakesTheFirstRowThatMatches)
{
    struct Case
    {
        std::int32_t period;
        int pair;
    };
    // Both sides of each boundary are listed, because a period equal to a limit is easily put in
    // the wrong row: 801 still gives pair 1, 800 already gives pair 2. Everything from 66 down,
    // zero and negative periods included, ends in pair 15.
    const Case cases[] = {
        {60000, 0}, {1000, 0}, {999, 1},  {801, 1},  {800, 2},  {667, 2},  {666, 3},   {571, 3},  {570, 4},
        {501, 4},   {500, 5},  {401, 5},  {400, 6},  {334, 6},  {333, 7},  {251, 7},   {250, 8},  {201, 8},
        {200, 9},   {167, 9},  {166, 10}, {143, 10}, {142, 11}, {126, 11}, {125, 12},  {101, 12}, {100, 13},
        {84, 13},   {83, 14},  {67, 14},  {66, 15},  {1, 15},   {0, 15},   {-250, 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BinauralGenerator::pairForPeriod(c.period), c.pair) << "period " << c.period;
}

TEST(BinauralGenerator, renderPlaysTheCurrentPairLeftThenRight)
{
    BinauralGenerator gen;
    gen.buildBank(0, 0);
    // Filled with 99 so that the zeros expected below must have been written by the render:
    // without a pair it still has to overwrite the whole buffer.
    std::vector<std::int16_t> out(8, 99);
    gen.renderOnAudioThread(out.data(), 4);
    EXPECT_EQ(out, std::vector<std::int16_t>(8, 0)) << "silent until a pair is chosen";

    gen.selectPair(5);
    gen.renderOnAudioThread(out.data(), 4);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(out[2 * i], gen.oscillator(10).samples()[i]);
        EXPECT_EQ(out[2 * i + 1], gen.oscillator(11).samples()[i]);
    }
    EXPECT_EQ(gen.oscillator(10).position(), 4);
    EXPECT_EQ(gen.oscillator(11).position(), 4);
}

TEST(BinauralGenerator, switchingPairsKeepsEachChannelsPlaceInItsCycle)
{
    BinauralGenerator gen;
    gen.buildBank(0, 0);
    gen.selectPair(0);
    const COscillator& oldLeft = gen.oscillator(0); // period 168
    const COscillator& oldRight = gen.oscillator(1);
    std::vector<std::int16_t> out(2 * 600);
    gen.renderOnAudioThread(out.data(), 600); // 3 cycles and 96 samples in: 96/168 of a cycle
    ASSERT_EQ(oldLeft.position(), 600);
    ASSERT_EQ(oldRight.position(), 600);

    EXPECT_TRUE(gen.followPeriod(50)); // pair 15: carrier -/+ 5 Hz
    EXPECT_EQ(gen.currentPair(), 15);
    const COscillator& newLeft = gen.oscillator(30);
    const COscillator& newRight = gen.oscillator(31);
    // 600 samples are 3 * 168 + 96, so the left tone is 96/168 through its cycle. The new left
    // period is 44100 / 256 = 172, which puts the new position at 98 after truncation. Whole
    // cycles already played are dropped, which keeps the position within the first cycle of the
    // new table.
    EXPECT_EQ(newLeft.position(), static_cast<std::int32_t>(newLeft.period() * (96.0 / 168.0)));
    EXPECT_EQ(newRight.position(), static_cast<std::int32_t>(newRight.period() * (96.0 / oldRight.period())));
    // The old pair keeps its positions: a callback still on it plays valid samples.
    EXPECT_EQ(oldLeft.position(), 600);

    // Periods 50 and 60 both belong to pair 15, so followPeriod returns false and leaves the
    // positions alone.
    EXPECT_FALSE(gen.followPeriod(60)) << "the same pair changes nothing";
    EXPECT_EQ(newLeft.position(), static_cast<std::int32_t>(newLeft.period() * (96.0 / 168.0)));
}

TEST(BinauralGenerator, rebuildingForAnotherRootChangesThePitchOfEveryPair)
{
    BinauralGenerator gen;
    EXPECT_EQ(gen.builtNote(), -1);
    gen.buildBank(0, 0);
    EXPECT_TRUE(gen.isBuiltFor(0, 0));
    // Kept as a number before the second build, which gives the same oscillator a new period: 84
    // in place of 168.
    const std::int32_t middleC = gen.oscillator(0).period();
    gen.buildBank(1, 0);
    EXPECT_TRUE(gen.isBuiltFor(1, 0));
    EXPECT_FALSE(gen.isBuiltFor(0, 0));
    EXPECT_EQ(gen.oscillator(0).period(), 44100 / static_cast<int>(523.26f - 0.1f));
    EXPECT_LT(gen.oscillator(0).period(), middleC);
    // Building chooses no pair, so a generator that was only built stays silent.
    EXPECT_EQ(gen.currentPair(), -1);
}

TEST(BinauralGenerator, theWaveVolumeScalesTheTone)
{
    VolumeService volume;
    BinauralGenerator gen(&volume);
    gen.buildBank(0, 0);
    std::vector<std::int16_t> full(2 * 100);
    gen.selectPair(0);
    gen.renderOnAudioThread(full.data(), 100);

    std::vector<std::int16_t> out(2 * 100);
    volume.setValue(VolumeService::Line::Wave, 32768);
    // Selecting the pair again puts both channels back at the start of their tables. Without that,
    // this render would go on from frame 100 and could not be compared with full sample by sample.
    gen.selectPair(0);
    gen.renderOnAudioThread(out.data(), 100);
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out[i], full[i] / 2, 1) << i;

    volume.setValue(VolumeService::Line::Wave, 0);
    gen.selectPair(0);
    gen.renderOnAudioThread(out.data(), 100);
    EXPECT_EQ(out, std::vector<std::int16_t>(out.size(), 0));
}

TEST(BinauralGenerator, followingWhileTheAudioThreadPlaysKeepsEveryPositionInsideItsTable)
{
    BinauralGenerator gen;
    gen.buildBank(-2, 0); // the longest tables
    gen.selectPair(0);
    std::atomic<bool> done{false};
    std::atomic<long> rendered{0};
    std::thread audio([&] {
        std::vector<std::int16_t> out(2 * BinauralGenerator::kFramesPerBuffer);
        while (!done.load()) {
            gen.renderOnAudioThread(out.data(), BinauralGenerator::kFramesPerBuffer);
            rendered.fetch_add(1);
        }
    });
    // Neighbours in this list, and the last and first entries, belong to different pairs (0, 15,
    // 7, 13, 2, 10, 15, 5), so after the first call each one makes a real switch.
    const std::int32_t periods[] = {1000, 50, 300, 90, 700, 150, 60, 450};
    // Goes on past 4000 switches until 50 buffers are rendered; otherwise a slowly starting audio
    // thread could miss the switching altogether.
    for (int i = 0; i < 4000 || rendered.load() < 50; ++i)
        gen.followPeriod(periods[i % 8]);
    done = true;
    // The positions are read only after the join, when the audio thread can no longer move them.
    audio.join();
    for (int i = 0; i < 2 * BinauralGenerator::kPairCount; ++i) {
        const COscillator& osc = gen.oscillator(i);
        EXPECT_GE(osc.position(), 0);
        EXPECT_LT(osc.position(), osc.length());
    }
}
