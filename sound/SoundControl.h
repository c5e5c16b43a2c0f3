#pragma once

#include "playback/TransportSound.h"
#include "report/Report.h"
#include "sound/BinauralGenerator.h"
#include "sound/OggVorbisSource.h"

#include <cstdint>
#include <string>

namespace glimra::model {
class CDisplay;
}

namespace glimra::sound {

class AudioOutput;
class LightShow;
class MidiPlayer;
class SoundHost;
class VolumeService;

//! All sound of the current program: the single wave output stream, fed by the binaural
//! beat generator or by Ogg Vorbis music (never both), the MIDI player beside it, and the
//! volume controls opened and closed with it. The transport drives it through its
//! TransportSound operations. Every call comes from the user interface thread; the audio
//! thread only runs the chosen source's callback.
class SoundControl final : public playback::TransportSound
{
public:
    static constexpr int kFollowIntervalMs = 900;

    //! The source of the wave output stream chosen by a program's sound options: the
    //! binaural beat wins over Ogg Vorbis, which wins over a wave file.
    enum class WaveSource
    {
        None,
        Binaural,
        Ogg,
        WaveFile, // no player exists: preparing it fails
    };
    static WaveSource waveSourceFor(std::int32_t soundOptions);

    //! Every argument is borrowed and must outlive this object.
    SoundControl(AudioOutput& output, VolumeService& volume, MidiPlayer& midi, SoundHost& host);
    //! Closes a stream still open, so that no callback outlives the sources.
    ~SoundControl() override;
    SoundControl(const SoundControl&) = delete;
    SoundControl& operator=(const SoundControl&) = delete;

    //! The current program (borrowed; null for none). Stop the sound before replacing it.
    void setDisplay(model::CDisplay* display) { m_display = display; }
    //! Where the paused program time and the sound pattern's flicker period come from
    //! (borrowed; null for none, which reads both as 0).
    void setLightShow(const LightShow* lightShow) { m_lightShow = lightShow; }

    //! Once, as the view is created: opens the volume controls, brings up the audio library
    //! and builds the oscillator bank for C at 261.63 Hz, then initialises MIDI. When the
    //! library fails, sound stays unavailable for the whole run. Returns availability.
    bool InitSound();
    //! Opens the output for the current program's sources; false (with a message where the
    //! user must know) when any of them fails, and then no source plays, MIDI included.
    bool PrepareSound();
    //! Starts every enabled source from its beginning, preparing first when needed.
    bool StartSound() override;
    //! Pauses every enabled source.
    bool PauseSound() override;
    //! Resumes every enabled source at the program's paused time (pause time - start time,
    //! read from the light show).
    bool ResumeSound() override;
    //! Stops every enabled source and rewinds it.
    bool StopSound() override;
    //! The playing program jumped to `programMs` ms of program time: the Ogg music's stream
    //! is aborted and restarts at the start of that second. Does nothing unless Ogg music
    //! is the prepared wave source.
    bool restartOggAt(std::int32_t programMs) override;
    //! The playing program jumped to `programMs` ms of program time: MIDI plays on from
    //! there. Does nothing unless MIDI was prepared.
    bool restartMidiAt(std::int32_t programMs) override;
    //! The larger output latency, in whole ms, of the prepared sources: the wave output (a
    //! binaural tone or Ogg music) and the MIDI player, each with its device's drift since
    //! its start (below 0 for a device that has run far enough ahead). 0 when nothing is
    //! prepared.
    std::int32_t outputLatencyMs() const override;
    //! As the view is destroyed: puts back the volumes found at start, closes the stream,
    //! releases the library and closes the Ogg file.
    void ShutdownSound();
    //! The editor changed the program: the next start prepares again with its settings.
    void programChanged() { m_changed = true; }

    //! The follow timer fired (every 900 ms while the binaural tone plays): switches to the
    //! beat matching the sound pattern's current flicker period, read from the light show.
    void followPattern();

    bool isAvailable() const { return m_available; }
    //! The last preparation succeeded and the program has not changed since.
    bool isPrepared() const override { return m_prepared && !m_changed; }
    //! Whether the follow timer runs: the binaural tone plays and its beat follows the sound
    //! pattern.
    bool isFollowing() const { return m_following; }
    BinauralGenerator& binaural() { return m_binaural; }
    OggVorbisSource& ogg() { return m_ogg; }
    //! The stored Ogg name the open file was opened for; empty when it must be opened afresh.
    const std::string& oggName() const { return m_oggName; }

private:
    bool soundPatternValid() const;
    void failPreparation();
    void closeStream();
    void startFollowing();
    void stopFollowing();
    void showMessage(report::Cause cause, const std::string& detail);

    bool prepareBinaural();
    bool prepareOgg();
    bool startWave();
    bool pauseWave();
    bool resumeWave(std::uint32_t programMs);
    bool stopWave();
    bool resumeOggAt(std::uint32_t programMs);

    AudioOutput& m_output;
    VolumeService& m_volume;
    MidiPlayer& m_midi;
    SoundHost& m_host;
    model::CDisplay* m_display = nullptr;
    const LightShow* m_lightShow = nullptr;

    BinauralGenerator m_binaural;
    OggVorbisSource m_ogg;
    std::string m_oggName; // remembered name of the open Ogg file

    bool m_available = false;
    bool m_prepared = false;
    bool m_changed = false;
    bool m_running = false; // started or resumed since the last pause or stop
    bool m_following = false;
    // What the last successful preparation set up; pause, resume and stop act on it, so
    // that they reach what actually plays even after the program's settings changed.
    WaveSource m_preparedSource = WaveSource::None;
    bool m_preparedMidi = false;
};

} // namespace glimra::sound
