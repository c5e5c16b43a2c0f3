#include "BinauralGenerator.h"

#include "sound/VolumeService.h"

#include <algorithm>

namespace glimra::sound {

const std::array<float, BinauralGenerator::kPairCount> BinauralGenerator::kBeatOffsets = {
    0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f, 5.0f};

float BinauralGenerator::carrierFrequency(std::int32_t rootOctave, std::int32_t rootNote)
{
    float f = 261.63f;
    switch (rootOctave) {
    case -2:
        f = 65.4075f;
        break;
    case -1:
        f = 130.815f;
        break;
    case 1:
        f = 523.26f;
        break;
    case 2:
        f = 1046.52f;
        break;
    default:
        break;
    }
    // A damaged file may hold any note; beyond B the tones would climb past what the
    // tables can hold (and past half the sample rate), so the note stays within C to B.
    const std::int32_t semitones = std::clamp(rootNote, 0, 11);
    for (std::int32_t i = 0; i < semitones; ++i)
        f = f * 1.0594631f;
    return f;
}

int BinauralGenerator::pairForPeriod(std::int32_t periodMs)
{
    static constexpr std::array<std::int32_t, kPairCount - 1> kAbove = {
        999, 800, 666, 570, 500, 400, 333, 250, 200, 166, 142, 125, 100, 83, 66};
    for (int i = 0; i < kPairCount - 1; ++i) {
        if (periodMs > kAbove[static_cast<std::size_t>(i)])
            return i;
    }
    return kPairCount - 1;
}

BinauralGenerator::BinauralGenerator(const VolumeService* volume) : m_volume(volume) {}

void BinauralGenerator::buildBank(std::int32_t rootOctave, std::int32_t rootNote)
{
    m_pair.store(-1, std::memory_order_release);
    m_builtOctave = rootOctave;
    m_builtNote = rootNote;
    const float carrier = carrierFrequency(rootOctave, rootNote);
    for (int i = 0; i < kPairCount; ++i) {
        const float offset = kBeatOffsets[static_cast<std::size_t>(i)];
        const float left = carrier - offset;
        const float right = carrier + offset;
        m_bank[static_cast<std::size_t>(2 * i)].build(left, kSampleRate);
        m_bank[static_cast<std::size_t>(2 * i + 1)].build(right, kSampleRate);
    }
}

bool BinauralGenerator::isBuiltFor(std::int32_t rootOctave, std::int32_t rootNote) const
{
    return m_builtOctave == rootOctave && m_builtNote == rootNote;
}

void BinauralGenerator::selectPair(int pair)
{
    if (pair < 0 || pair >= kPairCount) {
        m_pair.store(-1, std::memory_order_release);
        return;
    }
    oscillator(2 * pair).setPosition(0);
    oscillator(2 * pair + 1).setPosition(0);
    m_pair.store(pair, std::memory_order_release);
}

namespace {

// The same place within the cycle on another oscillator: the old position's offset into
// its cycle as a fraction, applied to the new oscillator's cycle.
std::int32_t samePlaceInCycle(const COscillator& from, const COscillator& to)
{
    if (from.period() <= 0)
        return 0;
    const double fraction = static_cast<double>(from.position() % from.period()) / from.period();
    return static_cast<std::int32_t>(to.period() * fraction);
}

} // namespace

bool BinauralGenerator::followPeriod(std::int32_t periodMs)
{
    const int pair = pairForPeriod(periodMs);
    const int old = m_pair.load(std::memory_order_acquire);
    if (pair == old)
        return false;
    COscillator& left = oscillator(2 * pair);
    COscillator& right = oscillator(2 * pair + 1);
    if (old < 0) {
        left.setPosition(0);
        right.setPosition(0);
    } else {
        left.setPosition(samePlaceInCycle(oscillator(2 * old), left));
        right.setPosition(samePlaceInCycle(oscillator(2 * old + 1), right));
    }
    // The positions are in place before the audio thread can see the new pair.
    m_pair.store(pair, std::memory_order_release);
    return true;
}

RenderResult BinauralGenerator::renderOnAudioThread(std::int16_t* out, std::size_t frames)
{
    const std::int32_t gain = m_volume ? m_volume->waveGain() : VolumeService::kUnityGain;
    std::size_t i = 0;
    while (i < frames) {
        // Read per frame, so that a switch of pair is heard from the next frame on.
        const int pair = m_pair.load(std::memory_order_acquire);
        if (pair < 0) {
            out[2 * i] = 0;
            out[2 * i + 1] = 0;
            ++i;
            continue;
        }
        // The pair's positions stay in locals while it plays and go back to its oscillators
        // when it stops playing: at a switch, whose new positions were set before the new
        // pair was stored, or at the end of the buffer, where followPeriod() finds them.
        COscillator::Player left(m_bank[static_cast<std::size_t>(2 * pair)]);
        COscillator::Player right(m_bank[static_cast<std::size_t>(2 * pair + 1)]);
        do {
            out[2 * i] = VolumeService::scale(left.next(), gain);
            out[2 * i + 1] = VolumeService::scale(right.next(), gain);
            ++i;
        } while (i < frames && m_pair.load(std::memory_order_acquire) == pair);
        left.finish();
        right.finish();
    }
    return RenderResult::Continue;
}

} // namespace glimra::sound
