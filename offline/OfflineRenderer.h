#pragma once

#include "offline/RenderSink.h"
#include "report/Report.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace glimra::model {
class CDisplay;
}

namespace glimra::offline {

//! Renders a program's sound without a device, as playback would play it from program time
//! 0, at full volume: the wave output source its sound options choose (the binaural beat,
//! following the sound pattern, or the Ogg Vorbis music from its start) mixed with its MIDI
//! file on FluidSynth. The program itself runs meanwhile on virtual time (the flicker engine
//! on a manual timer service, driven by the transport), so that:
//! - the binaural beat is re-chosen from the sound pattern's current flicker period at
//!   program times 900, 1 800, 2 700 ms and so on, after the flicker steps due at or before
//!   that time, taking effect at the frame time x rate / 1 000;
//! - when the program runs out and stops itself, all sound ends at that moment.
//! The Ogg music plays once and then falls silent; the MIDI file falls silent once it has
//! played to its end, as the sequencer is stopped at the end of the piece.
//!
//! Output is always stereo: 44 100 Hz for the binaural beat, for MIDI alone and for no sound
//! at all; the Ogg file's own rate for Ogg music (a mono file on both channels), with the
//! MIDI file rendered at that rate too.
//!
//! Single-threaded: every call comes from one thread.
class OfflineRenderer
{
public:
    static constexpr int kChannels = 2;
    static constexpr std::uint32_t kDefaultRate = 44100; // Hz
    //! The binaural follow timer's interval, as in playback.
    static constexpr std::uint32_t kFollowIntervalMs = 900;
    //! Frames handed to the sink at a time.
    static constexpr std::size_t kBlockFrames = 4096;

    //! Finds the SoundFont for MIDI; an empty path for none.
    using SoundFontFinder = std::function<std::filesystem::path()>;

    //! `display` is borrowed and must outlive the renderer; it plays on a flicker engine of the
    //! renderer's own during render(). `findSoundFont` defaults to
    //! MidiSynthSource::findSoundFont().
    explicit OfflineRenderer(model::CDisplay& display, SoundFontFinder findSoundFont = {});
    ~OfflineRenderer();
    OfflineRenderer(const OfflineRenderer&) = delete;
    OfflineRenderer& operator=(const OfflineRenderer&) = delete;

    //! Opens what the program's sound options choose, as sound control prepares it: the
    //! wave output source first, then MIDI. False when a source cannot be prepared; failures()
    //! then holds the report (the causes sound control and the MIDI player report, or one of
    //! the renderer's own where playback would fail without a message). A missing or unusable
    //! SoundFont is not a failure: MIDI is left out, as in playback, and notices() says so.
    bool prepare();
    const std::vector<report::Report>& failures() const { return m_failures; }
    const std::vector<report::Report>& notices() const { return m_notices; }

    //! Whether the MIDI file sounds in the render. Valid after a successful prepare().
    bool playsMidi() const;
    std::uint32_t sampleRate() const { return m_rate; }
    //! The frame at `ms` ms of program time: ms x rate / 1 000, truncated.
    std::uint64_t frameAtMs(std::uint64_t ms) const { return ms * m_rate / 1000; }

    //! Renders `frames` stereo frames from program time 0 into `sink`, in blocks of at most
    //! kBlockFrames. Call once after a successful prepare(). False when the sink refuses.
    bool render(std::uint64_t frames, RenderSink& sink);
    //! The program time in ms at which the program stopped itself during render(), if it did.
    std::optional<std::uint64_t> stoppedAtMs() const { return m_stoppedAtMs; }

private:
    class VirtualView;
    struct Sources;

    bool prepareBinaural();
    bool prepareOgg();
    bool prepareMidi();
    void renderBlock(std::int16_t* out, std::size_t frames);
    //! The beat follows the sound pattern's current flicker period (ms).
    void follow(std::int32_t period);

    model::CDisplay& m_display;
    SoundFontFinder m_findSoundFont;
    std::vector<report::Report> m_failures;
    std::vector<report::Report> m_notices;
    std::uint32_t m_rate = kDefaultRate;
    std::unique_ptr<Sources> m_sources;
    std::optional<std::uint64_t> m_stoppedAtMs;
};

} // namespace glimra::offline
