#pragma once

#include "report/Report.h"
#include "sound/MidiPlayer.h"
#include "sound/MidiPlayerHost.h"
#include "sound/MidiSequence.h"
#include "sound/MidiSynthSource.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace glimra::sound {

class AudioOutput;
class VolumeService;

//! The program's MIDI file played on FluidSynth, in an output stream of its own beside the
//! wave output. It behaves as a sequencer device: a file is opened by prepare() and stays
//! open between plays; start plays from the current position with notification, pause and
//! stop end that play, resumeAt() seeks to a millisecond position through the file's tempo
//! map and plays from there, and the natural end of the piece is reported as a notice with
//! the successful flag, which the window hands back to handleNotice() on the user interface
//! thread. Plays that a pause, seek or stop ends are reported as aborted, plays replaced by
//! a new play as superseded.
//!
//! Every call but the notice thread's comes on the user interface thread. The synthesizer
//! is touched there only while the stream rests; the stream's callback renders it and tells
//! a small notice thread of its own when the piece has ended, and that thread posts the
//! notice through the host.
//!
//! Without a SoundFont MIDI cannot sound: the first preparation that needs one tells the
//! user once how to install one, and MIDI then stays silent without failing, so that the
//! light show and the wave sound play on.
class FluidMidiPlayer final : public MidiPlayer, private MidiSynthSource::EndListener
{
public:
    //! The remembered name after the piece has played to its end: it differs from every
    //! file name, so the next preparation opens the file afresh.
    static constexpr const char* kNotifiedMarker = "<Notified SUCCESSFUL>";

    static constexpr int kSampleRate = 44100; // Hz
    static constexpr std::size_t kFramesPerBuffer = 512;

    //! Finds the SoundFont to play with; an empty path for none.
    using SoundFontFinder = std::function<std::filesystem::path()>;

    //! `output` is the player's own stream, `volume` supplies the MIDI gain (may be null for
    //! full scale), `host` receives messages and notices; all borrowed, and they must outlive
    //! the player. `findSoundFont` defaults to MidiSynthSource::findSoundFont().
    FluidMidiPlayer(AudioOutput& output, const VolumeService* volume, MidiPlayerHost& host,
                    SoundFontFinder findSoundFont = {});
    //! Closes the stream and ends the notice thread. User interface thread.
    ~FluidMidiPlayer() override;
    FluidMidiPlayer(const FluidMidiPlayer&) = delete;
    FluidMidiPlayer& operator=(const FluidMidiPlayer&) = delete;

    //! Brings up the player's audio library; no file open; MIDI playback possible.
    void initialize() override;
    //! Opens the file named as stored (a bare name lies in the installation folder) with its
    //! stream, positioned at its start; the name the open file was opened for succeeds at
    //! once. Reports MidiOpenFailed when the file cannot be read or the stream cannot be
    //! opened.
    bool prepare(const std::string& storedName) override;
    //! Plays with notification from the current position. Nothing open: succeeds.
    bool start() override;
    //! Stops the stream at once and silences every note. Nothing open: succeeds.
    bool pause() override;
    //! Seeks to `programMs` ms (mapped to ticks through the tempo map) and plays with
    //! notification from there. A position beyond the end of the piece fails and leaves the
    //! file open and silent until the next start. Nothing open: succeeds.
    bool resumeAt(std::uint32_t programMs) override;
    //! Stops and rewinds to the start. Nothing open: succeeds.
    bool stop() override;
    //! Closes the file and the stream.
    void close() override;
    //! The open stream's output latency in seconds; 0 with no file open.
    double outputLatency() const override;

    //! A notice posted through the host has reached the user interface thread.
    //! `programPlaying` is whether the window's program is playing and not paused. Aborted,
    //! failed and unsuccessful notices are ignored, as are notices while the program does not
    //! play and notices of a play that a later call has already ended. Otherwise the device
    //! stops and is marked for reopening with kNotifiedMarker. Returns whether it acted.
    bool handleNotice(const MidiNotice& notice, bool programPlaying);

    //! A file and its stream are open.
    bool isOpen() const { return m_open; }
    //! The stream runs (a play with notification was started and nothing ended it).
    bool isPlaying() const { return m_running; }
    //! The program's MIDI file as it was when the open file was opened, or the marker.
    const std::string& rememberedName() const { return m_remembered; }
    //! Number of the latest play; notices carry it.
    std::uint64_t currentPlay() const { return m_play; }
    //! The synthesizer and its position, for inspection. Stream at rest.
    const MidiSynthSource& synth() const { return m_synth; }

private:
    void pieceEndedOnAudioThread(std::uint64_t play) override;
    void noticeLoop();
    bool ensureSynth();
    bool play();
    bool haltStream();
    void endPendingPlay(std::uint32_t flags);
    void closeDevice();
    void showMessage(report::Cause cause, const std::string& detail = {});

    AudioOutput& m_output;
    MidiPlayerHost& m_host;
    SoundFontFinder m_findSoundFont;
    MidiSynthSource m_synth;
    std::unique_ptr<MidiSequence> m_sequence;

    bool m_available = false;
    bool m_outputUp = false;
    bool m_open = false;
    bool m_running = false;
    bool m_notifyPending = false; // a play with notification has not yet been reported ended
    bool m_toldNoSoundFont = false;
    std::string m_remembered;
    std::uint64_t m_play = 0;

    std::atomic<std::uint32_t> m_endSignal{0};
    std::atomic<std::uint64_t> m_endedPlay{0};
    std::atomic<bool> m_quit{false};
    std::thread m_noticeThread;
};

} // namespace glimra::sound
