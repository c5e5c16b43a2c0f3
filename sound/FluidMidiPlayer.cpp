/*
 * Ties together a parsed sequence, a synthesizer that renders it and an output stream that plays
 * the synthesizer. Start and resume meet in play(), which gives each play a new number. Ends
 * caused by a call are posted to the host directly, while the natural end passes from the audio
 * callback through a counter to the notice thread, then to the host and back to handleNotice().
 * The transport calls halt the stream before they touch the synthesizer.
 */
#include "FluidMidiPlayer.h"

#include "model/InstallFolder.h"
#include "sound/AudioOutput.h"

namespace glimra::sound {

FluidMidiPlayer::FluidMidiPlayer(AudioOutput& output, const VolumeService* volume, MidiPlayerHost& host,
                                 SoundFontFinder findSoundFont)
    : m_output(output), m_host(host), m_findSoundFont(std::move(findSoundFont)), m_synth(volume)
{
    if (!m_findSoundFont)
        m_findSoundFont = [] { return MidiSynthSource::findSoundFont(); };
    m_synth.setEndListener(this);
    m_noticeThread = std::thread([this] { noticeLoop(); });
}

FluidMidiPlayer::~FluidMidiPlayer()
{
    closeDevice();
    if (m_outputUp)
        m_output.terminate();
    // The flag is set before the counter moves, so the woken thread finds it. Without the
    // increment wait() would see an unchanged value and sleep on, and join() would never return.
    m_quit.store(true);
    m_endSignal.fetch_add(1, std::memory_order_release);
    m_endSignal.notify_one();
    m_noticeThread.join();
}

void FluidMidiPlayer::showMessage(report::Cause cause, const std::string& detail)
{
    m_host.showMessage({cause, detail});
}

void FluidMidiPlayer::pieceEndedOnAudioThread(std::uint64_t play)
{
    // Posting to the window may allocate and lock; the notice thread does it instead.
    m_endedPlay.store(play, std::memory_order_relaxed);
    // The release pairs with the acquire load in noticeLoop(): a thread that sees the new count
    // also sees the play number stored just before.
    m_endSignal.fetch_add(1, std::memory_order_release);
    m_endSignal.notify_one();
}

void FluidMidiPlayer::noticeLoop()
{
    std::uint32_t seen = 0;
    for (;;) {
        // Returns at once when the counter has already moved, so an end signalled during a post is
        // not lost. If it moves from 4 to 6 meanwhile, one notice goes out, with the latest play
        // number.
        m_endSignal.wait(seen, std::memory_order_acquire);
        seen = m_endSignal.load(std::memory_order_acquire);
        if (m_quit.load())
            return;
        m_host.postMidiNotice({kMidiNotifySuccessful, m_endedPlay.load(std::memory_order_relaxed)});
    }
}

void FluidMidiPlayer::initialize()
{
    closeDevice();
    if (!m_outputUp)
        m_outputUp = m_output.initialize();
    m_available = true;
}

bool FluidMidiPlayer::ensureSynth()
{
    if (m_synth.isOpen())
        return true;
    const std::filesystem::path soundFont = m_findSoundFont();
    if (!soundFont.empty() && m_synth.open(soundFont, kSampleRate))
        return true;
    // One flag covers both causes, so a player shows a single message, though the search runs
    // again at each preparation until the synthesizer opens.
    if (!m_toldNoSoundFont) {
        m_toldNoSoundFont = true;
        if (soundFont.empty())
            showMessage(report::Cause::NoSoundFont);
        else
            showMessage(report::Cause::SoundFontUnusable, soundFont.string());
    }
    return false;
}

bool FluidMidiPlayer::prepare(const std::string& storedName)
{
    if (!m_available || storedName.empty())
        return false;
    if (storedName == m_remembered)
        return true;
    if (m_open)
        closeDevice();
    if (!ensureSynth()) {
        // Nothing can sound; the rest of the program's sound plays on. Nothing is
        // remembered, so that a SoundFont installed meanwhile is found next time.
        return true;
    }
    m_remembered = storedName;
    const std::filesystem::path path = model::resolveMediaPath(storedName);
    if (path.empty()) {
        m_remembered.clear();
        showMessage(report::Cause::MidiOpenFailed, storedName);
        return false;
    }
    auto sequence = std::make_unique<MidiSequence>();
    const StreamParameters params{static_cast<double>(kSampleRate), MidiSynthSource::kChannels,
                                  kFramesPerBuffer};
    // The file is read first, so a damaged one never opens a stream. Until both succeed the
    // sequence is held locally and dropped on failure.
    if (!sequence->readFile(path) || !m_output.open(params, m_synth)) {
        m_remembered.clear();
        showMessage(report::Cause::MidiOpenFailed, path.string());
        return false;
    }
    m_sequence = std::move(sequence);
    m_synth.setSequence(m_sequence.get());
    m_open = true;
    return true;
}

// The old play is ended before the number goes up, because its notice carries m_play: replacing
// play 3 posts superseded for 3, then starts 4. Coming from resumeAt(), the first two steps find
// nothing to do.
bool FluidMidiPlayer::play()
{
    if (!haltStream()) {
        closeDevice();
        return false;
    }
    endPendingPlay(kMidiNotifySuperseded);
    ++m_play;
    m_synth.beginPlay(m_play);
    if (!m_output.start()) {
        closeDevice();
        return false;
    }
    m_running = true;
    m_notifyPending = true;
    return true;
}

bool FluidMidiPlayer::haltStream()
{
    if (!m_running)
        return true;
    m_running = false;
    return m_output.abort();
}

void FluidMidiPlayer::endPendingPlay(std::uint32_t flags)
{
    if (!m_notifyPending)
        return;
    m_notifyPending = false;
    m_host.postMidiNotice({flags, m_play});
}

bool FluidMidiPlayer::start()
{
    if (!m_open)
        return true;
    return play();
}

bool FluidMidiPlayer::pause()
{
    if (!m_open)
        return true;
    if (!haltStream()) {
        closeDevice();
        return false;
    }
    m_synth.silence();
    endPendingPlay(kMidiNotifyAborted);
    return true;
}

bool FluidMidiPlayer::resumeAt(std::uint32_t programMs)
{
    if (!m_open)
        return true;
    if (!haltStream()) {
        closeDevice();
        return false;
    }
    endPendingPlay(kMidiNotifyAborted);
    if (!m_synth.seekToMs(programMs)) {
        m_synth.silence();
        return false;
    }
    return play();
}

bool FluidMidiPlayer::stop()
{
    if (!m_open)
        return true;
    if (!haltStream()) {
        closeDevice();
        return false;
    }
    endPendingPlay(kMidiNotifyAborted);
    m_synth.rewind();
    return true;
}

void FluidMidiPlayer::close()
{
    closeDevice();
}

double FluidMidiPlayer::outputLatency() const
{
    return m_open ? m_output.outputLatency() : 0.0;
}

// Closing the stream, detaching the sequence and freeing it must keep this order, as the
// synthesizer holds only a raw pointer to it. A pending play is dropped without a notice.
void FluidMidiPlayer::closeDevice()
{
    if (m_open || m_output.isOpen()) {
        m_output.close();
        m_synth.setSequence(nullptr);
    }
    m_sequence.reset();
    m_open = false;
    m_running = false;
    m_notifyPending = false;
    // A device closed after a failure must be opened afresh by the next preparation, not
    // taken as already open because the name is the same.
    m_remembered.clear();
}

// Passes only the successful bit without aborted or failure: 0x1 goes on, 0x2 and 0x5 do not.
bool FluidMidiPlayer::handleNotice(const MidiNotice& notice, bool programPlaying)
{
    if ((notice.flags & (kMidiNotifyAborted | kMidiNotifyFailure)) != 0 ||
        (notice.flags & kMidiNotifySuccessful) == 0)
        return false;
    if (!programPlaying)
        return false;
    // The end of a play that a pause, seek or new play has already ended says nothing of
    // what plays now.
    if (!m_open || !m_running || notice.play != m_play)
        return false;
    haltStream();
    m_synth.silence();
    // The success notice has already reported this play; left set, the flag would make the next
    // play post it again as superseded.
    m_notifyPending = false;
    m_remembered = kNotifiedMarker;
    return true;
}

} // namespace glimra::sound
