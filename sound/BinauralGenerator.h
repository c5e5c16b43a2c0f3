#pragma once

#include "sound/AudioSource.h"
#include "sound/COscillator.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace glimra::sound {

class VolumeService;

//! The binaural beat tone: sixteen pairs of looping oscillators around one carrier, the
//! left channel below and the right above it, and the switch between pairs that follows a
//! pattern's flicker period. Tables are built on the user interface thread before a stream
//! runs; the audio thread only reads them, and learns of a new pair through one atomic.
class BinauralGenerator : public AudioSource
{
public:
    static constexpr int kPairCount = 16;
    static constexpr int kSampleRate = 44100; // Hz
    static constexpr int kChannels = 2;       // left, right
    static constexpr int kFramesPerBuffer = 512;

    //! Half the beat of each pair, in Hz: the left tone is the carrier minus it, the right
    //! tone the carrier plus it.
    static const std::array<float, kPairCount> kBeatOffsets;

    //! The carrier in Hz for a root octave (-2 to 2; anything else is octave 0) and a root
    //! note (0 to 11, C to B; values outside are held to that range). Single precision, as
    //! the tables' pitches are defined by it.
    static float carrierFrequency(std::int32_t rootOctave, std::int32_t rootNote);
    //! The pair whose beat matches a flicker period in whole ms; slower flicker, lower beat.
    static int pairForPeriod(std::int32_t periodMs);

    //! `volume` (borrowed, may be null for full scale) supplies the wave gain read by the
    //! audio thread.
    explicit BinauralGenerator(const VolumeService* volume = nullptr);

    //! Rebuilds all 32 tables for a root and records it as built. User interface thread,
    //! only while no stream is running on this generator. Leaves no pair current.
    void buildBank(std::int32_t rootOctave, std::int32_t rootNote);
    //! Whether the bank has been built for this root.
    bool isBuiltFor(std::int32_t rootOctave, std::int32_t rootNote) const;
    //! -1 until the bank is first built.
    std::int32_t builtNote() const { return m_builtNote; }

    //! Makes `pair` (0 to 15) current with both oscillators at the start of their tables;
    //! -1 makes the output silent. User interface thread, while no stream is running.
    void selectPair(int pair);
    //! Switches to the pair for a flicker period (ms), keeping each channel's place within
    //! its cycle, as the audio thread stored it at the end of its last buffer. Returns whether
    //! the pair changed. User interface thread; safe while the audio thread plays, which may
    //! finish a few frames on the old pair.
    bool followPeriod(std::int32_t periodMs);

    //! Index of the pair being played, -1 for none. Any thread.
    int currentPair() const { return m_pair.load(std::memory_order_acquire); }
    const COscillator& oscillator(int index) const { return m_bank[static_cast<std::size_t>(index)]; }
    COscillator& oscillator(int index) { return m_bank[static_cast<std::size_t>(index)]; }

    //! Writes `frames` stereo frames (left, right) of the current pair, scaled by the wave
    //! volume; silence while no pair is current. Audio thread, or any one thread offline.
    RenderResult renderOnAudioThread(std::int16_t* out, std::size_t frames) override;

private:
    std::array<COscillator, 2 * kPairCount> m_bank;
    std::int32_t m_builtOctave = 0;
    std::int32_t m_builtNote = -1;
    // Left is oscillator 2 * pair, right 2 * pair + 1: one value names both, so the audio
    // thread can never see the left of one pair with the right of another.
    std::atomic<int> m_pair{-1};
    const VolumeService* m_volume;
};

} // namespace glimra::sound
