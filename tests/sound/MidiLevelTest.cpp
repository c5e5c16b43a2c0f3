// How loud MIDI plays beside the binaural tone, on rendered output: the synthesizer's own
// level against the tone at full wave volume, and the ceiling that dense passages keep.

#include "MidiTestSupport.h"
#include "sound/BinauralGenerator.h"
#include "sound/MidiSequence.h"
#include "sound/MidiSynthSource.h"
#include "sound/PeakLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

using namespace glimra;
using glimra::sound::BinauralGenerator;
using glimra::sound::MidiSequence;
using glimra::sound::MidiSynthSource;
using glimra::sound::PeakLimiter;
using glimra::test::SmfBuilder;

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::size_t kBlockFrames = kRate * 400 / 1000; // 400 ms

//! The mean power, in dB of full scale, of the 400 ms blocks of interleaved stereo samples
//! whose own power lies above -70 dBFS: the level of what is heard, pauses left out.
double heardLevelDb(const std::vector<std::int16_t>& samples)
{
    const std::size_t frames = samples.size() / 2;
    double sum = 0.0;
    int counted = 0;
    for (std::size_t from = 0; from + kBlockFrames <= frames; from += kBlockFrames) {
        double power = 0.0;
        for (std::size_t i = 2 * from; i < 2 * (from + kBlockFrames); ++i) {
            const double s = samples[i] / 32768.0;
            power += s * s;
        }
        power /= 2.0 * kBlockFrames;
        if (10.0 * std::log10(power + 1e-30) > -70.0) {
            sum += power;
            ++counted;
        }
    }
    return counted > 0 ? 10.0 * std::log10(sum / counted) : -200.0;
}

int peakOf(const std::vector<std::int16_t>& samples)
{
    int peak = 0;
    for (const std::int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

std::uint8_t byte(int value)
{
    return static_cast<std::uint8_t>(value);
}

//! Every channel at full MIDI volume and expression, with the instrument given.
void fullVolume(glimra::test::SmfTrack& track, int channel, int program)
{
    track.event(0, {byte(0xB0 | channel), 7, 127})
        .event(0, {byte(0xB0 | channel), 11, 127})
        .event(0, {byte(0xC0 | channel), byte(program)});
}

//! A flute alone at velocity 100: eight notes of half a second (120 bpm, 96 ticks a quarter).
std::string fluteMelody()
{
    SmfBuilder smf(0, 96);
    auto& track = smf.track();
    fullVolume(track, 0, 73);
    const int notes[] = {72, 74, 76, 77, 79, 77, 76, 74};
    std::uint32_t tick = 0;
    for (const int note : notes) {
        track.noteOn(tick, 0, note, 100).noteOff(tick + 90, 0, note);
        tick += 96;
    }
    track.end(tick);
    return smf.bytes();
}

//! Fifteen instruments striking four-note chords at velocity 127 on every beat, with the
//! drums, for four seconds: as dense as General MIDI gets.
std::string densePassage()
{
    SmfBuilder smf(0, 96);
    auto& track = smf.track();
    const int programs[] = {0, 1, 4, 16, 19, 24, 29, 30, 33, 48, 52, 56, 61, 62, 81, 0};
    for (int channel = 0; channel < 16; ++channel)
        fullVolume(track, channel, programs[channel]);
    for (std::uint32_t tick = 0; tick < 768; tick += 96) {
        for (int channel = 0; channel < 16; ++channel) {
            const int root = channel == 9 ? 35 : 36 + 3 * channel;
            for (const int step : {0, 4, 7, 12})
                track.noteOn(tick, channel, channel == 9 ? root + step / 2 : root + step, 127);
        }
        for (int channel = 0; channel < 16; ++channel) {
            const int root = channel == 9 ? 35 : 36 + 3 * channel;
            for (const int step : {0, 4, 7, 12})
                track.noteOff(tick + 90, channel, channel == 9 ? root + step / 2 : root + step);
        }
    }
    track.end(768);
    return smf.bytes();
}

//! The piece rendered by the synthesizer alone at full MIDI volume, with its ringing out.
std::vector<std::int16_t> renderMidi(const std::string& bytes, double seconds)
{
    MidiSequence sequence;
    EXPECT_TRUE(sequence.read(bytes)) << sequence.error();
    MidiSynthSource synth;
    EXPECT_TRUE(synth.open(test::systemSoundFont(), kRate)) << synth.error();
    synth.setSequence(&sequence);
    std::vector<std::int16_t> out(static_cast<std::size_t>(seconds * kRate) * 2);
    synth.renderOnAudioThread(out.data(), out.size() / 2);
    return out;
}

//! The binaural tone at full wave volume, as a program starts it.
std::vector<std::int16_t> renderTone(double seconds)
{
    BinauralGenerator tone;
    tone.buildBank(0, 0);
    tone.selectPair(BinauralGenerator::pairForPeriod(100));
    std::vector<std::int16_t> out(static_cast<std::size_t>(seconds * kRate) * 2);
    tone.renderOnAudioThread(out.data(), out.size() / 2);
    return out;
}

} // namespace

TEST(MidiLevel, aMelodyIsHeardBesideTheBinauralToneAndADensePassageNeverClips)
{
    if (test::systemSoundFont().empty())
        GTEST_SKIP() << "no General MIDI SoundFont installed (timgm6mb-soundfont)";
    const double tone = heardLevelDb(renderTone(4.0));
    const double melody = heardLevelDb(renderMidi(fluteMelody(), 4.8));
    const std::vector<std::int16_t> dense = renderMidi(densePassage(), 5.0);
    EXPECT_GE(melody, tone - 15.0) << "the melody (" << melody << " dBFS) is lost under the tone (" << tone
                                   << " dBFS)";
    EXPECT_LT(peakOf(dense), 32767) << "the dense passage clips";
    // The passage is loud, not squeezed to nothing on its way under the ceiling.
    EXPECT_GT(heardLevelDb(dense), melody);
}

TEST(PeakLimiter, passesQuietSoundUnchangedHoldsLoudSoundBelowTheCeilingAndRecovers)
{
    PeakLimiter limiter(0.9f, 100.0f, kRate);
    std::vector<float> quiet(2 * 1000);
    for (std::size_t i = 0; i < quiet.size(); ++i)
        quiet[i] = 0.5f * std::sin(0.01f * static_cast<float>(i));
    std::vector<float> passed = quiet;
    limiter.process(passed.data(), passed.size() / 2);
    EXPECT_EQ(passed, quiet);

    std::vector<float> loud(2 * kRate / 10);
    for (std::size_t i = 0; i < loud.size(); ++i)
        loud[i] = (i % 2 == 0 ? 3.0f : -2.0f) * std::sin(0.05f * static_cast<float>(i / 2));
    limiter.process(loud.data(), loud.size() / 2);
    float highest = 0.0f;
    for (const float s : loud)
        highest = std::max(highest, std::fabs(s));
    EXPECT_LE(highest, 0.9001f);
    EXPECT_GT(highest, 0.85f);

    // Half a second of silence later the gain is almost back to unity.
    std::vector<float> silence(2 * kRate / 2, 0.0f);
    limiter.process(silence.data(), silence.size() / 2);
    EXPECT_GT(limiter.gain(), 0.99f);
}
