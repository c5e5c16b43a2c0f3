/*
 * Renders a program's sound to a sink by running the program on virtual time. prepare() opens the
 * wave source, settles the output rate, then opens MIDI at that rate; render() relies on the state
 * this leaves in Sources. render() alternates between advancing the manual timers by one follow
 * interval and producing that interval's frames through renderBlock(), which writes the wave
 * source and mixes MIDI over it. VirtualView tells render() when the program has stopped itself,
 * after which the sink gets silence up to the requested length.
 */
#include "offline/OfflineRenderer.h"

#include "model/CDisplay.h"
#include "model/InstallFolder.h"
#include "playback/ManualTimerService.h"
#include "playback/Transport.h"
#include "sound/BinauralGenerator.h"
#include "sound/MidiSequence.h"
#include "sound/MidiSynthSource.h"
#include "sound/OggVorbisSource.h"
#include "sound/SoundControl.h"

#include <algorithm>

namespace glimra::offline {

using report::Cause;
using sound::BinauralGenerator;
using sound::MidiSequence;
using sound::MidiSynthSource;
using sound::OggVorbisSource;
using sound::RenderResult;
using sound::SoundControl;

// The header repeats the interval; if sound control's value changes, the build stops here instead
// of the beat being re-chosen at other times than in playback.
static_assert(OfflineRenderer::kFollowIntervalMs == SoundControl::kFollowIntervalMs);

// What prepare() opens and renderBlock() plays from. Both wave sources exist from the start;
// source says which one is in use.
struct OfflineRenderer::Sources
{
    SoundControl::WaveSource source = SoundControl::WaveSource::None;
    BinauralGenerator binaural;
    // Decoded on the rendering thread as it asks, so that no sample is ever missing.
    OggVorbisSource ogg{nullptr, OggVorbisSource::Decoding::OnCallerThread};
    // Set once the decoder reports Complete; from then on it is not asked again and the music is
    // silence.
    bool oggOver = false;
    std::vector<std::int16_t> mono; // one block of a mono Ogg file
    bool midiOn = false;
    // Declared before midi, which is given a pointer to it, so that it is destroyed after midi.
    MidiSequence sequence;
    MidiSynthSource midi;
};

//! The view as far as the virtual playback needs one: no window to repaint, and the stop
//! that the view would post when the program runs out noted with its virtual time.
class OfflineRenderer::VirtualView final : public playback::TransportHost
{
public:
    explicit VirtualView(const playback::ManualTimerService& timers) : m_timers(timers) {}

    void requestRepaint(bool) override {}
    void postStop() override
    {
        // Only the first stop counts. Nothing is stopped here: render() looks at the time after
        // the timers have advanced.
        if (!m_stoppedAt)
            m_stoppedAt = m_timers.time();
    }
    void showMessage(const report::Report&) override {}

    std::optional<std::uint64_t> stoppedAt() const { return m_stoppedAt; }

private:
    const playback::ManualTimerService& m_timers;
    std::optional<std::uint64_t> m_stoppedAt;
};

OfflineRenderer::OfflineRenderer(model::CDisplay& display, SoundFontFinder findSoundFont)
    : m_display(display), m_findSoundFont(std::move(findSoundFont)), m_sources(std::make_unique<Sources>())
{
    // Calling an empty std::function would throw, so the default is put in place before
    // prepareMidi() can need it.
    if (!m_findSoundFont)
        m_findSoundFont = [] { return MidiSynthSource::findSoundFont(); };
}

// Defined here because the unique_ptr needs the complete Sources to delete it.
OfflineRenderer::~OfflineRenderer() = default;

bool OfflineRenderer::playsMidi() const
{
    return m_sources->midiOn;
}

bool OfflineRenderer::prepare()
{
    m_failures.clear();
    m_notices.clear();
    m_sources->source = SoundControl::waveSourceFor(m_display.soundOptions);
    // Holds for MIDI alone and for silence; a wave source sets its own rate below, before MIDI is
    // opened at it.
    m_rate = kDefaultRate;
    bool ok = true;
    switch (m_sources->source) {
    case SoundControl::WaveSource::None:
        break;
    case SoundControl::WaveSource::Binaural:
        ok = prepareBinaural();
        break;
    case SoundControl::WaveSource::Ogg:
        ok = prepareOgg();
        break;
    case SoundControl::WaveSource::WaveFile:
        m_failures.push_back({Cause::WaveFileHasNoPlayer, {}});
        ok = false;
        break;
    }
    // Cleared before MIDI is tried, so a failed wave source or an earlier prepare() does not leave
    // it set.
    m_sources->midiOn = false;
    if (ok && (m_display.soundOptions & model::kSoundMidi) != 0)
        ok = prepareMidi();
    return ok;
}

bool OfflineRenderer::prepareBinaural()
{
    const std::int32_t index = m_display.soundPattern;
    if (index < 0 || static_cast<std::size_t>(index) >= m_display.programCount()) {
        m_failures.push_back({Cause::NoSoundPattern, {}});
        return false;
    }
    m_sources->binaural.buildBank(m_display.rootOctave, m_display.rootNote);
    const model::CProgram& pattern = m_display.program(static_cast<std::size_t>(index));
    // The pair for the flicker period at time 0 sounds through the first 900 ms; follow() takes
    // over after that.
    m_sources->binaural.selectPair(
        BinauralGenerator::pairForPeriod(pattern.envelope(model::kFlicker).valueAt(0)));
    m_rate = BinauralGenerator::kSampleRate;
    return true;
}

bool OfflineRenderer::prepareOgg()
{
    const std::string& name = m_display.oggFile;
    if (name.empty()) {
        m_failures.push_back({Cause::NoOggFile, {}});
        return false;
    }
    const std::filesystem::path path = model::resolveMediaPath(name);
    if (path.empty()) {
        m_failures.push_back({Cause::OggFolderUnknown, name});
        return false;
    }
    switch (m_sources->ogg.open(path)) {
    case OggVorbisSource::OpenResult::Opened:
        break;
    case OggVorbisSource::OpenResult::CannotOpenFile:
        m_failures.push_back({Cause::OggCannotOpen, name});
        return false;
    case OggVorbisSource::OpenResult::FormatError:
        m_failures.push_back({Cause::OggFormatError, name});
        return false;
    }
    // The file's rate is known only once it is open, and every later frame count depends on it.
    m_rate = static_cast<std::uint32_t>(m_sources->ogg.rate());
    m_sources->oggOver = false;
    if (m_sources->ogg.outputChannels() == 1)
        m_sources->mono.assign(kBlockFrames, 0);
    return true;
}

bool OfflineRenderer::prepareMidi()
{
    const std::string& name = m_display.midiFile;
    if (name.empty()) {
        m_failures.push_back({Cause::NoMidiFile, {}});
        return false;
    }
    const std::filesystem::path path = model::resolveMediaPath(name);
    if (path.empty()) {
        m_failures.push_back({Cause::MidiOpenFailed, name});
        return false;
    }
    if (!m_sources->sequence.readFile(path)) {
        m_failures.push_back({Cause::MidiOpenFailed, path.string()});
        return false;
    }
    // Tested before the SoundFont is looked for, so an unsupported rate is a failure even where no
    // SoundFont would be found.
    if (!MidiSynthSource::supportsRate(m_rate)) {
        m_failures.push_back({Cause::MidiRateUnsupported, std::to_string(m_rate)});
        return false;
    }
    const std::filesystem::path soundFont = m_findSoundFont();
    if (soundFont.empty()) {
        // Returning true with midiOn still false lets the render go on without MIDI.
        m_notices.push_back({Cause::NoSoundFont, {}});
        return true;
    }
    if (!m_sources->midi.open(soundFont, m_rate)) {
        m_notices.push_back({Cause::SoundFontUnusable, soundFont.string()});
        return true;
    }
    m_sources->midi.setSequence(&m_sources->sequence);
    m_sources->midiOn = true;
    return true;
}

void OfflineRenderer::follow(std::int32_t period)
{
    m_sources->binaural.followPeriod(period);
}

// Fills out with one block of interleaved stereo. frames must not exceed kBlockFrames, the size of
// the mono buffer. The wave source or silence is written first, because MIDI is mixed into what
// out already holds.
void OfflineRenderer::renderBlock(std::int16_t* out, std::size_t frames)
{
    const std::size_t samples = frames * kChannels;
    switch (m_sources->source) {
    case SoundControl::WaveSource::Binaural:
        m_sources->binaural.renderOnAudioThread(out, frames);
        break;
    case SoundControl::WaveSource::Ogg:
        if (m_sources->oggOver) {
            std::fill(out, out + samples, std::int16_t{0});
        } else if (m_sources->ogg.outputChannels() == 1) {
            m_sources->oggOver =
                m_sources->ogg.renderOnAudioThread(m_sources->mono.data(), frames) == RenderResult::Complete;
            // Each mono sample goes to both channels: mono[1] becomes out[2] and out[3].
            for (std::size_t f = 0; f < frames; ++f)
                out[2 * f] = out[2 * f + 1] = m_sources->mono[f];
        } else {
            m_sources->oggOver = m_sources->ogg.renderOnAudioThread(out, frames) == RenderResult::Complete;
        }
        break;
    case SoundControl::WaveSource::None:
    case SoundControl::WaveSource::WaveFile:
        std::fill(out, out + samples, std::int16_t{0});
        break;
    }
    // The sequencer is stopped once the piece has ended; nothing of it sounds after that.
    if (m_sources->midiOn && !m_sources->midi.hasEnded())
        m_sources->midi.mixInto(out, frames);
}

bool OfflineRenderer::render(std::uint64_t frames, RenderSink& sink)
{
    // The view refers to the timers, and the transport is given both, so the transport is declared
    // last and destroyed first.
    playback::ManualTimerService timers;
    VirtualView view(timers);
    playback::Transport transport(timers, view);
    transport.setDisplay(&m_display);
    transport.start();

    std::vector<std::int16_t> block(kBlockFrames * kChannels);
    std::uint64_t done = 0;
    // Renders from done up to frame end; false as soon as the sink refuses a block. At 44 100 Hz
    // the first step is 39 690 frames: nine full blocks and one of 2 826.
    const auto renderUpTo = [&](std::uint64_t end) {
        while (done < end) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockFrames, end - done));
            renderBlock(block.data(), n);
            if (!sink.write(block.data(), n))
                return false;
            done += n;
        }
        return true;
    };

    bool written = true;
    m_stoppedAtMs.reset();
    // Program time advances in steps of the follow interval: first the flicker steps due
    // within the step (the program may run out there), then the frames of the step with the
    // beat chosen at its beginning, then the next choice of beat.
    for (std::uint64_t ms = kFollowIntervalMs; written && done < frames; ms += kFollowIntervalMs) {
        timers.advanceTo(ms);
        if (const auto stopped = view.stoppedAt()) {
            // Set even when the stop lies after the last requested frame, as a whole step is
            // advanced at once.
            m_stoppedAtMs = *stopped;
            // A stop at 1 000 ms shows up in the step ending at 1 800 ms: at 44 100 Hz sound then
            // ends at frame 44 100, not 79 380.
            written = renderUpTo(std::min(frames, frameAtMs(*stopped)));
            break;
        }
        // The end is counted from program time 0, so truncation does not add up: at 11 025 Hz the
        // first two steps end at frames 9 922 and 19 845.
        written = renderUpTo(std::min(frames, frameAtMs(ms)));
        if (m_sources->source == SoundControl::WaveSource::Binaural)
            follow(transport.patternState(static_cast<std::size_t>(m_display.soundPattern)).period);
    }
    transport.stop();

    // After the program has stopped itself, silence.
    std::fill(block.begin(), block.end(), std::int16_t{0});
    // Continues from done, so the sink gets exactly the requested number of frames unless it
    // refuses one.
    while (written && done < frames) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockFrames, frames - done));
        written = sink.write(block.data(), n);
        done += n;
    }
    return written;
}

} // namespace glimra::offline
