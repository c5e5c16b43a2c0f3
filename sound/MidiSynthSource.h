#pragma once

#include "sound/AudioSource.h"
#include "sound/PeakLimiter.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace glimra::sound {

class MidiSequence;
class VolumeService;

//! A MIDI file played on FluidSynth: our own event scheduler walks a MidiSequence in sample
//! frames and sends each event to the synthesizer just before the frame it falls on, and the
//! synthesizer renders into the buffers of an output stream (or of an offline render),
//! through a peak limiter.
//!
//! The user interface thread opens, positions and silences the synthesizer only while no
//! stream renders from it (stopped, aborted or closed), as with the Ogg source; the audio
//! thread alone touches it while a stream runs. Rendering allocates nothing and locks
//! nothing: FluidSynth is created without its own API lock, the scratch buffer is sized on
//! open, and the end of the piece is told through an atomic and a listener.
class MidiSynthSource : public AudioSource
{
public:
    static constexpr int kChannels = 2; // the synthesizer renders stereo
    //! Frames rendered in one piece between event checks; events fall on exact frames within.
    static constexpr std::size_t kChunkFrames = 512;
    //! How long sounds may ring on after the last event before the piece counts as ended
    //! anyway (a note whose note-off the file lacks would ring for ever).
    static constexpr std::uint32_t kTailLimitMs = 2000;
    //! The synthesizer's output gain. FluidSynth's own default (0.2) leaves a General MIDI
    //! melody 27 dB and more below the binaural tone at full volume, too quiet to be heard
    //! beside it; this puts a single voice at full MIDI volume some 11 dB below the tone (the
    //! mean power of its sounding 400 ms blocks, with TimGM6mb), and the limiter below keeps
    //! the densest passages from clipping.
    static constexpr double kSynthGain = 1.25;
    //! The limiter after the synthesizer: its ceiling as a fraction of full scale (-1 dBFS)
    //! and how fast its gain comes back, in ms.
    static constexpr float kLimiterCeiling = 0.891f;
    static constexpr float kLimiterReleaseMs = 150.0f;

    //! Told when the piece has ended: every event played and the sound died away.
    class EndListener
    {
    public:
        //! Called once per play, on the audio thread (or the offline renderer's thread), with
        //! the number given to beginPlay(). Must not allocate, lock or block.
        virtual void pieceEndedOnAudioThread(std::uint64_t play) = 0;

    protected:
        ~EndListener() = default;
    };

    //! The General MIDI SoundFont to play with: default.sf2 in `installFolder`, else the first
    //! (by name) *.sf2 there, else the system's default-GM.sf2 or default.sf2 and the two
    //! SoundFonts Debian packages install. Empty when there is none. Any thread.
    static std::filesystem::path findSoundFont(const std::filesystem::path& installFolder);
    //! The same in the program's installation folder.
    static std::filesystem::path findSoundFont();

    //! Whether the synthesizer can render at `sampleRate` Hz. Any thread.
    static bool supportsRate(std::uint32_t sampleRate);

    //! `volume` (borrowed, may be null for full scale) supplies the MIDI gain.
    explicit MidiSynthSource(const VolumeService* volume = nullptr);
    ~MidiSynthSource() override;
    MidiSynthSource(const MidiSynthSource&) = delete;
    MidiSynthSource& operator=(const MidiSynthSource&) = delete;

    //! Creates the synthesizer at `sampleRate` Hz (see supportsRate()) and loads `soundFont`.
    //! False with error() saying why. UI thread, while no stream renders from it.
    bool open(const std::filesystem::path& soundFont, std::uint32_t sampleRate);
    bool isOpen() const { return m_synth != nullptr; }
    std::uint32_t sampleRate() const { return m_sampleRate; }
    const std::string& error() const { return m_error; }

    //! The piece to play (borrowed; it must stay unchanged and alive while set), positioned
    //! at its start; null plays nothing. UI thread, while no stream renders from it.
    void setSequence(const MidiSequence* sequence);
    const MidiSequence* sequence() const { return m_sequence; }
    //! Positions the piece at `ms` milliseconds from its start: every sound stops, the
    //! synthesizer is reset, the controllers, programs and system-exclusive messages before
    //! that point are sent again (notes are not), and playing goes on with the first event at
    //! or after the tick playing at `ms`. False, changing nothing, without a piece or when
    //! `ms` lies beyond its end. UI thread, while no stream renders from it.
    bool seekToMs(std::uint64_t ms);
    //! Back to the start, with every sound stopped and the synthesizer reset. UI thread.
    void rewind();
    //! Stops every sound at once. UI thread, while no stream renders from it.
    void silence();
    //! The next buffers are play number `play`; its end will be told once. UI thread, before
    //! the stream starts.
    void beginPlay(std::uint64_t play);
    //! `listener` is borrowed; null for none. UI thread, while no stream renders from it.
    void setEndListener(EndListener* listener) { m_listener = listener; }

    //! The piece has ended since the last positioning or beginPlay(). Any thread.
    bool hasEnded() const { return m_ended.load(std::memory_order_acquire); }
    //! The tick the last positioning went to (0 after rewind). UI thread.
    std::uint32_t positionTick() const { return m_positionTick; }
    //! Index of the next event to play in the sequence's list. UI thread, stream at rest.
    std::size_t nextEvent() const { return m_cursor; }
    //! Frames rendered since the start of the piece (counting from the positioned time).
    std::uint64_t frame() const { return m_frame; }
    //! Voices of the synthesizer now sounding. UI thread, stream at rest.
    int activeVoices() const;

    //! Writes `frames` stereo frames, scaled by the MIDI volume. Audio thread, or one thread
    //! offline. Silence when not open.
    RenderResult renderOnAudioThread(std::int16_t* out, std::size_t frames) override;
    //! Adds `frames` stereo frames to `out`, saturating, at full scale: the offline mix.
    //! Offline thread.
    void mixInto(std::int16_t* out, std::size_t frames);

private:
    void close();
    void renderChunk(std::size_t frames);
    void dispatch(std::size_t index);
    void checkEnd();
    void reset();
    void settle();

    //! Blocks rendered and dropped between the two resets of reset().
    static constexpr int kEffectDrainBlocks = 4;

    void* m_settings = nullptr; // fluid_settings_t
    void* m_synth = nullptr;    // fluid_synth_t
    std::uint32_t m_sampleRate = 0;
    const VolumeService* m_volume;
    std::string m_error;

    const MidiSequence* m_sequence = nullptr;
    std::vector<std::uint64_t> m_eventFrames; // frame of each event at m_sampleRate
    std::uint64_t m_endFrame = 0;
    std::vector<float> m_scratch; // kChunkFrames interleaved stereo frames
    PeakLimiter m_limiter{kLimiterCeiling, kLimiterReleaseMs, 44100.0};
    std::size_t m_blockFrames = 64; // FluidSynth's own block
    std::size_t m_blockOffset = 0;  // frames handed out of the block FluidSynth holds

    // Audio thread while a stream runs; UI thread while it rests.
    std::size_t m_cursor = 0;
    std::uint64_t m_frame = 0;
    std::uint32_t m_positionTick = 0;
    std::uint64_t m_play = 0;
    bool m_endTold = false;
    EndListener* m_listener = nullptr;
    std::atomic<bool> m_ended{false};
};

} // namespace glimra::sound
