#pragma once

#include "sound/AudioOutput.h"
#include "sound/FluidMidiPlayer.h"
#include "sound/LightShow.h"
#include "sound/MidiPlayerHost.h"
#include "sound/SoundControl.h"
#include "sound/SoundHost.h"
#include "sound/VolumeService.h"

#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace glimra::model {
class CDisplay;
}

namespace glimra::app {

class MessageBoxes;

//! A program's two stored volumes, in the volume service's units (0 to 65535).
struct SoundVolumes
{
    std::int32_t wave = sound::VolumeService::kMaximum;
    std::int32_t midi = sound::VolumeService::kMaximum;
};

//! The view's sound: the sound control of the current program with its outputs, its volume
//! service and its MIDI player; the transport drives the sound control itself. It is also
//! the window side that sound control and the MIDI player need:
//! messages go to information boxes over the view, the 900 ms follow timer is a timer of the
//! user interface thread, and the MIDI player's end-of-piece notices reach the user interface
//! thread through its event queue.
//!
//! Everything here runs on the user interface thread; only the sources' callbacks run on the
//! audio threads, and the MIDI player's notices may come from its own thread.
class ViewSound final : private sound::SoundHost, private sound::MidiPlayerHost
{
public:
    //! The streams the sound plays through; a null one is the default output device of
    //! PortAudio.
    struct Devices
    {
        std::unique_ptr<sound::AudioOutput> wave; // binaural tone or Ogg music
        std::unique_ptr<sound::AudioOutput> midi; // the synthesizer playing the MIDI file
    };

    //! Whether the view's program is playing and not paused.
    using PlayingQuery = std::function<bool()>;

    //! boxes, window (the view, parent of the message boxes) and lightShow are borrowed and
    //! must outlive this object; programPlays answers for the view's transport, and lightShow
    //! tells sound control the paused program time and the sound pattern's flicker period.
    ViewSound(MessageBoxes& boxes, QWidget& window, PlayingQuery programPlays,
              const sound::LightShow& lightShow, Devices devices = {});
    //! Closes a stream still open; the library itself is released by ShutdownSound.
    ~ViewSound() override;
    ViewSound(const ViewSound&) = delete;
    ViewSound& operator=(const ViewSound&) = delete;

    //! A new current program (borrowed; null for none), after playback has stopped: its
    //! sound is not prepared until PrepareSound or the next StartSound.
    void setDisplay(model::CDisplay* display);

    //! Once, as the view is first set up: opens the volume service, brings up the audio
    //! library (reporting SoundInitFailed when it cannot) and the MIDI player.
    //! Returns whether sound is available.
    bool InitSound() { return m_control.InitSound(); }
    //! Opens the outputs of the current program's sources; the sources' failures are shown.
    bool PrepareSound() { return m_control.PrepareSound(); }
    //! As the view is torn down: puts back the volumes found at start and releases the
    //! stream, the audio library and the Ogg file.
    void ShutdownSound() { m_control.ShutdownSound(); }
    //! The editor changed the program: the next start prepares with its new settings.
    void programChanged() { m_control.programChanged(); }

    //! Whether the current program's sources are prepared.
    bool isPrepared() const { return m_control.isPrepared(); }

    //! The controller's wave slider moved to percent (0 to 100): sets the wave volume and
    //! reports MixerUpdateFailed if it cannot be written.
    void setWaveVolume(int percent);
    //! The same for the MIDI slider and the MIDI volume.
    void setMidiVolume(int percent);
    //! A program was installed: each of its stored volumes that is not -1 becomes current.
    void applyProgramVolumes(const model::CDisplay& display);
    //! The current volumes, which a program stores when it is saved.
    SoundVolumes currentVolumes() const;

    //! The sound control, which the transport drives as its sound.
    sound::SoundControl& control() { return m_control; }
    const sound::VolumeService& volume() const { return m_volume; }
    sound::FluidMidiPlayer& midi() { return *m_midi; }

private:
    // sound::SoundHost and sound::MidiPlayerHost
    void showMessage(const report::Report& report) override;
    void postMidiNotice(const sound::MidiNotice& notice) override;
    void startFollowTimer(int intervalMs) override;
    void stopFollowTimer() override;
    void beginWait() override;
    void endWait() override;

    void setVolume(sound::VolumeService::Line line, int percent);

    MessageBoxes& m_boxes;
    QWidget& m_window;
    PlayingQuery m_programPlays;
    // Also the receiver of the MIDI notices: one still queued when this object goes is dropped
    // with the timer.
    QTimer m_followTimer;
    // Built in this order: the outputs and the player before the sound control that plays
    // through them, so that it is destroyed first.
    std::unique_ptr<sound::AudioOutput> m_waveOutput;
    std::unique_ptr<sound::AudioOutput> m_midiOutput;
    sound::VolumeService m_volume;
    std::unique_ptr<sound::FluidMidiPlayer> m_midi;
    sound::SoundControl m_control;
};

} // namespace glimra::app
