/*
 * Plays a MIDI event list through FluidSynth. setSequence() converts the tick of each event to a
 * sample frame once, so that renderChunk() has only to compare frame numbers and split its
 * rendering where an event falls. renderOnAudioThread() and mixInto() both pull limited float
 * stereo from renderChunk() and convert it to 16 bits themselves. Positioning goes through
 * reset(), which empties the synthesizer of old sound before the cursor and frame counter are set.
 * Code that renders must keep m_blockOffset in step with FluidSynth's block, because settle()
 * works out from it how much old sound is still held back.
 */
#include "MidiSynthSource.h"

#include "model/InstallFolder.h"
#include "sound/MidiSequence.h"
#include "sound/VolumeService.h"

#include <algorithm>
#include <fluidsynth.h>
#include <mutex>
#include <system_error>

namespace glimra::sound {

namespace {

fluid_synth_t* synthOf(void* p)
{
    return static_cast<fluid_synth_t*>(p);
}

// FluidSynth writes its warnings and errors to standard error by default; this program
// logs nothing, and reports what the user must know in its own words.
void quietFluidSynth()
{
    static std::once_flag once;
    // The log handlers are global to the process and supportsRate() may be called on any thread,
    // so the table is written a single time. A null handler drops the messages of its level.
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

bool isFile(const std::filesystem::path& path)
{
    // With an error code, a missing or unreadable path simply counts as no file; the other
    // overload would throw.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::int16_t toSample(float value)
{
    // Full scale 1.0 becomes 32768, one more than 16 bits hold, and converting such a value would
    // be undefined, so the clamp must come before the cast. 0.5 gives 16384.
    const float scaled = std::clamp(value * 32768.0f, -32768.0f, 32767.0f);
    return static_cast<std::int16_t>(scaled);
}

} // namespace

std::filesystem::path MidiSynthSource::findSoundFont(const std::filesystem::path& installFolder)
{
    if (!installFolder.empty()) {
        if (isFile(installFolder / "default.sf2"))
            return installFolder / "default.sf2";
        std::vector<std::filesystem::path> found;
        std::error_code ec;
        // An error while opening or walking the folder ends the loop without throwing. Whatever
        // was found until then still counts, and with nothing found the search goes on to the
        // system paths.
        for (std::filesystem::directory_iterator it(installFolder, ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::filesystem::path& p = it->path();
            if (p.extension() == ".sf2" && isFile(p))
                found.push_back(p);
        }
        // A directory is listed in no particular order, so the smallest path is taken to get the
        // same font on each run: a.sf2 wins over b.sf2 whichever is listed first.
        if (!found.empty())
            return *std::min_element(found.begin(), found.end());
    }
    static const char* const kSystem[] = {
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/soundfonts/default.sf2",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
    };
    for (const char* candidate : kSystem) {
        if (isFile(candidate))
            return candidate;
    }
    return {};
}

std::filesystem::path MidiSynthSource::findSoundFont()
{
    return findSoundFont(model::installationFolder());
}

bool MidiSynthSource::supportsRate(std::uint32_t sampleRate)
{
    quietFluidSynth();
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings)
        return false;
    double low = 0.0;
    double high = 0.0;
    // The limits come from the FluidSynth library in use, which is why a settings object is made
    // just to ask. A setting it does not know counts as an unsupported rate.
    const bool known = fluid_settings_getnum_range(settings, "synth.sample-rate", &low, &high) == FLUID_OK;
    delete_fluid_settings(settings);
    return known && sampleRate >= low && sampleRate <= high;
}

MidiSynthSource::MidiSynthSource(const VolumeService* volume) : m_volume(volume) {}

MidiSynthSource::~MidiSynthSource()
{
    close();
}

void MidiSynthSource::close()
{
    // The synthesizer goes first, since it refers to the settings it was created from. Clearing
    // the pointers makes a second call harmless, which open() and the destructor rely on, and the
    // zero rate tells setSequence() that no frames can be computed.
    if (m_synth)
        delete_fluid_synth(synthOf(m_synth));
    if (m_settings)
        delete_fluid_settings(static_cast<fluid_settings_t*>(m_settings));
    m_synth = nullptr;
    m_settings = nullptr;
    m_sampleRate = 0;
}

bool MidiSynthSource::open(const std::filesystem::path& soundFont, std::uint32_t sampleRate)
{
    close();
    quietFluidSynth();
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) {
        m_error = "the synthesizer could not be set up";
        return false;
    }
    // Stored at once, so that close() frees the settings on each failure path below.
    m_settings = settings;
    // Only one thread at a time ever touches the synthesizer (see the class comment), so
    // FluidSynth's own lock, which the audio thread would otherwise take, is not needed.
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    fluid_settings_setnum(settings, "synth.gain", kSynthGain);
    // The settings must be complete before new_fluid_synth() reads them. A rate outside
    // FluidSynth's range is refused here.
    if (fluid_settings_setnum(settings, "synth.sample-rate", static_cast<double>(sampleRate)) != FLUID_OK) {
        m_error = "MIDI cannot be played at " + std::to_string(sampleRate) + " Hz";
        close();
        return false;
    }
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth) {
        m_error = "the synthesizer could not be set up";
        close();
        return false;
    }
    m_synth = synth;
    // Only SoundFont 2 files are handed over: other kinds reach loaders that complain on
    // standard error.
    if (!fluid_is_soundfont(soundFont.c_str()) ||
        fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED) {
        m_error = "the SoundFont " + soundFont.string() + " could not be loaded";
        close();
        return false;
    }
    m_sampleRate = sampleRate;
    m_limiter = PeakLimiter(kLimiterCeiling, kLimiterReleaseMs, static_cast<double>(sampleRate));
    // At least 1, because settle() and renderChunk() use it as a divisor.
    m_blockFrames = static_cast<std::size_t>(std::max(fluid_synth_get_internal_bufsize(synth), 1));
    m_blockOffset = 0;
    // Room for the larger of the two sizes, as settle() and reset() render a whole block into this
    // buffer. With blocks of 64 frames the chunk decides: 512 stereo frames, 1024 floats.
    m_scratch.assign(std::max(kChunkFrames, m_blockFrames) * kChannels, 0.0f);
    // Frames depend on the rate, so those of a piece set earlier are computed anew. This must
    // follow the rate, block size and scratch buffer, since it ends in a reset that renders with
    // them.
    setSequence(m_sequence);
    m_error.clear();
    return true;
}

void MidiSynthSource::setSequence(const MidiSequence* sequence)
{
    m_sequence = sequence;
    m_eventFrames.clear();
    m_endFrame = 0;
    if (m_sequence && m_sampleRate != 0) {
        const MidiTempoMap& map = m_sequence->tempoMap();
        m_eventFrames.reserve(m_sequence->events().size());
        // Later ticks never map to earlier frames, so events in tick order give the rising frames
        // that renderChunk() walks through.
        for (const MidiSequence::Event& e : m_sequence->events())
            m_eventFrames.push_back(map.frameAt(e.tick, m_sampleRate));
        m_endFrame = map.frameAt(m_sequence->endTick(), m_sampleRate);
    }
    rewind();
}

void MidiSynthSource::settle()
{
    // FluidSynth renders whole blocks and hands out the rest of a block at the next call;
    // those frames were made before the sounds were stopped and must not be heard. One more
    // block carries out the stop, so that no voice is left sounding.
    fluid_synth_t* synth = synthOf(m_synth);
    // With blocks of 64 and 20 frames handed out, 44 are left. The outer remainder turns a full 64
    // into 0 when the offset is 0, as nothing is held back then.
    const std::size_t left = (m_blockFrames - m_blockOffset) % m_blockFrames;
    float* buffer = m_scratch.data();
    if (left > 0)
        fluid_synth_write_float(synth, static_cast<int>(left), buffer, 0, 2, buffer, 1, 2);
    fluid_synth_write_float(synth, static_cast<int>(m_blockFrames), buffer, 0, 2, buffer, 1, 2);
    m_blockOffset = 0;
}

// Shared by rewind() and seekToMs(), which set the cursor, frame and tick themselves afterwards.
// Without a synthesizer it still clears the limiter and the end flags.
void MidiSynthSource::reset()
{
    if (m_synth) {
        // The reset alone lets the voices sounding at that moment ring on into the next
        // buffers: stop them first, as a pause does, and drop what was rendered before.
        silence();
        // The reset also clears the reverberation and chorus, but the effects still take in
        // what the stopped voices sent them during their last blocks; once those blocks have
        // passed through, a second reset leaves them truly silent.
        fluid_synth_system_reset(synthOf(m_synth));
        float* buffer = m_scratch.data();
        for (int i = 0; i < kEffectDrainBlocks; ++i)
            fluid_synth_write_float(synthOf(m_synth), static_cast<int>(m_blockFrames), buffer, 0, 2, buffer,
                                    1, 2);
        fluid_synth_system_reset(synthOf(m_synth));
        settle();
    }
    m_limiter.reset();
    m_ended.store(false, std::memory_order_release);
    m_endTold = false;
}

void MidiSynthSource::rewind()
{
    reset();
    m_cursor = 0;
    m_frame = 0;
    m_positionTick = 0;
}

bool MidiSynthSource::seekToMs(std::uint64_t ms)
{
    if (!m_sequence || ms > m_sequence->lengthMs())
        return false;
    const std::uint32_t tick = m_sequence->tempoMap().tickAtMs(ms);
    reset();
    const std::vector<MidiSequence::Event>& events = m_sequence->events();
    std::size_t i = 0;
    // What the channels were set to before this point: instruments, controllers, pitch bend
    // and system-exclusive setups, in their order. Notes that began earlier stay silent.
    for (; i < events.size() && events[i].tick < tick; ++i) {
        // These three kinds, note off, note on and key pressure, concern single notes and would
        // start or alter sounds; everything else sets up a channel or the whole synthesizer.
        const std::uint8_t kind = events[i].status & 0xF0;
        if (kind != 0x80 && kind != 0x90 && kind != 0xA0)
            dispatch(i);
    }
    m_cursor = i;
    // Counted from the requested time, not from the start of the tick, so the wait for the next
    // event is right. 1500 ms at 44100 Hz is frame 66150. Events on the tick itself may lie before
    // this frame; renderChunk() sends them first.
    m_frame = ms * m_sampleRate / 1000;
    m_positionTick = tick;
    return true;
}

void MidiSynthSource::silence()
{
    if (!m_synth)
        return;
    // Channel -1 stands for all channels. Unlike a note-off, this cuts the voices without their
    // release phase.
    fluid_synth_all_sounds_off(synthOf(m_synth), -1);
    settle();
}

void MidiSynthSource::beginPlay(std::uint64_t play)
{
    // The position stays as it is, so a play can go on where the last one stopped. Clearing both
    // flags lets the end be told again under the new number.
    m_play = play;
    m_ended.store(false, std::memory_order_release);
    m_endTold = false;
}

int MidiSynthSource::activeVoices() const
{
    return m_synth ? fluid_synth_get_active_voice_count(synthOf(m_synth)) : 0;
}

void MidiSynthSource::dispatch(std::size_t index)
{
    const MidiSequence::Event& e = m_sequence->events()[index];
    fluid_synth_t* synth = synthOf(m_synth);
    const int channel = e.status & 0x0F;
    switch (e.status & 0xF0) {
    case 0x80:
        fluid_synth_noteoff(synth, channel, e.data1);
        break;
    case 0x90:
        // In MIDI a note-on with velocity 0 means note off.
        if (e.data2 == 0)
            fluid_synth_noteoff(synth, channel, e.data1);
        else
            fluid_synth_noteon(synth, channel, e.data1, e.data2);
        break;
    case 0xA0:
        fluid_synth_key_pressure(synth, channel, e.data1, e.data2);
        break;
    case 0xB0:
        fluid_synth_cc(synth, channel, e.data1, e.data2);
        break;
    case 0xC0:
        fluid_synth_program_change(synth, channel, e.data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(synth, channel, e.data1);
        break;
    case 0xE0:
        // The bend is a 14-bit number, low seven bits first: data bytes 0 and 64 give 8192, the
        // centre.
        fluid_synth_pitch_bend(synth, channel, e.data1 | (e.data2 << 7));
        break;
    case 0xF0: {
        // The low four bits are no channel here. No reply is wanted, hence the null pointers, and
        // the final 0 makes FluidSynth carry the message out instead of merely checking it.
        const std::span<const std::uint8_t> bytes = m_sequence->sysexBytes(e);
        if (!bytes.empty())
            fluid_synth_sysex(synth, reinterpret_cast<const char*>(bytes.data()),
                              static_cast<int>(bytes.size()), nullptr, nullptr, nullptr, 0);
        break;
    }
    default:
        break;
    }
}

// `frames` must not exceed kChunkFrames, the size the scratch buffer is sure to have.
void MidiSynthSource::renderChunk(std::size_t frames)
{
    float* buffer = m_scratch.data();
    const std::size_t count = m_sequence ? m_eventFrames.size() : 0;
    std::size_t at = 0;
    while (at < frames) {
        const std::uint64_t now = m_frame + at;
        // Sends everything due by now, including several events on one frame. What remains lies
        // later than `now`, so `until` below is greater than `at` and the loop moves on. From
        // frame 1000, an event at 1100 splits a chunk of 512 into 100 and 412 frames.
        while (m_cursor < count && m_eventFrames[m_cursor] <= now)
            dispatch(m_cursor++);
        std::size_t until = frames;
        if (m_cursor < count)
            until =
                static_cast<std::size_t>(std::min<std::uint64_t>(frames, m_eventFrames[m_cursor] - m_frame));
        // Both channels share one buffer: left starts at 2 * at, right one float later, each with
        // a step of 2.
        fluid_synth_write_float(synthOf(m_synth), static_cast<int>(until - at), buffer,
                                static_cast<int>(2 * at), 2, buffer, static_cast<int>(2 * at + 1), 2);
        m_blockOffset = (m_blockOffset + (until - at)) % m_blockFrames;
        at = until;
    }
    m_limiter.process(buffer, frames);
    m_frame += frames;
    checkEnd();
}

void MidiSynthSource::checkEnd()
{
    // Looked at once per chunk, so the end may be told up to a chunk late.
    if (m_endTold || !m_sequence || m_cursor < m_eventFrames.size() || m_frame < m_endFrame)
        return;
    // At 44100 Hz, 2000 ms make 88200 frames.
    const std::uint64_t tailLimit = std::uint64_t{kTailLimitMs} * m_sampleRate / 1000;
    if (fluid_synth_get_active_voice_count(synthOf(m_synth)) > 0 && m_frame < m_endFrame + tailLimit)
        return;
    m_endTold = true;
    // Set before the listener is called, so that hasEnded() is already true inside the callback.
    m_ended.store(true, std::memory_order_release);
    if (m_listener)
        m_listener->pieceEndedOnAudioThread(m_play);
}

RenderResult MidiSynthSource::renderOnAudioThread(std::int16_t* out, std::size_t frames)
{
    if (!m_synth) {
        std::fill(out, out + frames * kChannels, std::int16_t{0});
        return RenderResult::Continue;
    }
    // Read once, so one gain holds for the whole buffer.
    const std::int32_t gain = m_volume ? m_volume->midiGain() : VolumeService::kUnityGain;
    // A request for 1200 frames is rendered as 512, 512 and 176. Rendering goes on after the piece
    // has ended; that end is reported through checkEnd(), not through the result.
    for (std::size_t done = 0; done < frames;) {
        const std::size_t chunk = std::min(frames - done, kChunkFrames);
        renderChunk(chunk);
        std::int16_t* to = out + done * kChannels;
        for (std::size_t i = 0; i < chunk * kChannels; ++i)
            to[i] = VolumeService::scale(toSample(m_scratch[i]), gain);
        done += chunk;
    }
    return RenderResult::Continue;
}

void MidiSynthSource::mixInto(std::int16_t* out, std::size_t frames)
{
    if (!m_synth)
        return;
    for (std::size_t done = 0; done < frames;) {
        const std::size_t chunk = std::min(frames - done, kChunkFrames);
        renderChunk(chunk);
        std::int16_t* to = out + done * kChannels;
        for (std::size_t i = 0; i < chunk * kChannels; ++i) {
            // Added in 32 bits, since two samples can exceed 16: 30000 + 10000 is held at 32767
            // instead of wrapping to a negative value.
            const std::int32_t sum = std::int32_t{to[i]} + toSample(m_scratch[i]);
            to[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(sum, -32768, 32767));
        }
        done += chunk;
    }
}

} // namespace glimra::sound
