#include "SoundControl.h"

#include "model/CDisplay.h"
#include "model/InstallFolder.h"
#include "sound/AudioOutput.h"
#include "sound/LightShow.h"
#include "sound/MidiPlayer.h"
#include "sound/SoundHost.h"
#include "sound/VolumeService.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace glimra::sound {

SoundControl::WaveSource SoundControl::waveSourceFor(std::int32_t soundOptions)
{
    if (soundOptions & model::kSoundBinaural)
        return WaveSource::Binaural;
    if (soundOptions & model::kSoundOgg)
        return WaveSource::Ogg;
    if (soundOptions & model::kSoundWave)
        return WaveSource::WaveFile;
    return WaveSource::None;
}

SoundControl::SoundControl(AudioOutput& output, VolumeService& volume, MidiPlayer& midi, SoundHost& host)
    : m_output(output), m_volume(volume), m_midi(midi), m_host(host), m_binaural(&volume), m_ogg(&volume)
{}

SoundControl::~SoundControl()
{
    if (m_output.isOpen())
        m_output.close();
}

void SoundControl::showMessage(report::Cause cause, const std::string& detail)
{
    m_host.showMessage({cause, detail});
}

bool SoundControl::soundPatternValid() const
{
    return m_display && m_display->soundPattern >= 0 &&
           static_cast<std::size_t>(m_display->soundPattern) < m_display->programCount();
}

void SoundControl::startFollowing()
{
    m_host.startFollowTimer(kFollowIntervalMs);
    m_following = true;
}

void SoundControl::stopFollowing()
{
    m_host.stopFollowTimer();
    m_following = false;
}

void SoundControl::closeStream()
{
    if (m_output.isOpen())
        m_output.close();
    // Whatever the open Ogg file had, its stream is gone: the next Ogg preparation must
    // open the file and its stream afresh.
    m_oggName.clear();
}

bool SoundControl::InitSound()
{
    m_host.beginWait();
    m_volume.open();
    if (m_output.initialize()) {
        m_available = true;
        m_binaural.buildBank(0, 0);
        m_oggName.clear();
    } else {
        showMessage(report::Cause::SoundInitFailed, m_output.errorText());
    }
    m_midi.initialize();
    m_host.endWait();
    return m_available;
}

void SoundControl::failPreparation()
{
    m_prepared = false;
    m_preparedSource = WaveSource::None;
    m_preparedMidi = false;
}

bool SoundControl::PrepareSound()
{
    // Sources still running from an earlier preparation (the editor may have changed the
    // program while it played) are stopped first: their stream and decoder are about to be
    // replaced under them.
    if (m_prepared && m_running)
        StopSound();
    m_changed = false;
    if (!m_display) {
        failPreparation();
        return false;
    }
    const WaveSource source = waveSourceFor(m_display->soundOptions);
    bool ok = true;
    switch (source) {
    case WaveSource::None:
        break;
    case WaveSource::Binaural:
        ok = m_available && prepareBinaural();
        break;
    case WaveSource::Ogg:
        ok = m_available && prepareOgg();
        break;
    case WaveSource::WaveFile:
        ok = false; // wave files have no player
        break;
    }
    const bool midi = (m_display->soundOptions & model::kSoundMidi) != 0;
    if (ok && midi)
        ok = m_midi.prepare(m_display->midiFile);
    if (!ok) {
        failPreparation();
        return false;
    }
    m_prepared = true;
    m_preparedSource = source;
    m_preparedMidi = midi;
    return true;
}

bool SoundControl::prepareBinaural()
{
    if (!soundPatternValid())
        return false;
    closeStream();
    const StreamParameters params{BinauralGenerator::kSampleRate, BinauralGenerator::kChannels,
                                  BinauralGenerator::kFramesPerBuffer};
    if (!m_output.open(params, m_binaural)) {
        showMessage(report::Cause::SoundInitFailed, m_output.errorText());
        return false;
    }
    // The stream is open but not started: the tables can be rebuilt safely.
    if (!m_binaural.isBuiltFor(m_display->rootOctave, m_display->rootNote))
        m_binaural.buildBank(m_display->rootOctave, m_display->rootNote);
    const model::CProgram& pattern = m_display->program(static_cast<std::size_t>(m_display->soundPattern));
    m_binaural.selectPair(BinauralGenerator::pairForPeriod(pattern.envelope(model::kFlicker).valueAt(0)));
    return true;
}

bool SoundControl::prepareOgg()
{
    const std::string& name = m_display->oggFile;
    if (name.empty())
        return false;
    if (name == m_oggName && m_ogg.isOpen() && m_output.isOpen())
        return true;
    m_ogg.close();
    m_oggName = name;
    const std::filesystem::path path = model::resolveMediaPath(name);
    if (path.empty()) {
        m_oggName.clear();
        showMessage(report::Cause::OggFolderUnknown, name);
        return false;
    }
    switch (m_ogg.open(path)) {
    case OggVorbisSource::OpenResult::Opened:
        break;
    case OggVorbisSource::OpenResult::CannotOpenFile:
        m_oggName.clear();
        showMessage(report::Cause::OggCannotOpen, name);
        return false;
    case OggVorbisSource::OpenResult::FormatError:
        m_oggName.clear();
        showMessage(report::Cause::OggFormatError, name);
        return false;
    }
    if (m_output.isOpen())
        m_output.close();
    const StreamParameters params{static_cast<double>(m_ogg.rate()), m_ogg.outputChannels(),
                                  OggVorbisSource::kFramesPerBuffer};
    if (!m_output.open(params, m_ogg)) {
        m_oggName.clear();
        m_ogg.close();
        showMessage(report::Cause::SoundInitFailed, m_output.errorText());
        return false;
    }
    return true;
}

bool SoundControl::StartSound()
{
    if (!isPrepared())
        PrepareSound();
    if (!isPrepared())
        return false;
    bool ok = startWave();
    if (m_preparedMidi)
        ok = m_midi.start() && ok;
    m_running = true;
    return ok;
}

bool SoundControl::PauseSound()
{
    if (!isPrepared())
        return false;
    bool ok = pauseWave();
    if (m_preparedMidi)
        ok = m_midi.pause() && ok;
    m_running = false;
    return ok;
}

bool SoundControl::ResumeSound()
{
    if (!isPrepared())
        return false;
    // Program time at the pause; clock values wrap, so the difference is taken unsigned.
    const std::uint32_t t =
        m_display && m_lightShow ? static_cast<std::uint32_t>(m_lightShow->pausedProgramTime()) : 0;
    bool ok = resumeWave(t);
    if (m_preparedMidi)
        ok = m_midi.resumeAt(t) && ok;
    m_running = true;
    return ok;
}

bool SoundControl::StopSound()
{
    // Unlike pause and resume, stop also reaches sources prepared before the program
    // changed: what plays must fall silent when the program stops.
    if (!m_prepared)
        return false;
    bool ok = stopWave();
    if (m_preparedMidi)
        ok = m_midi.stop() && ok;
    m_running = false;
    return ok;
}

bool SoundControl::restartOggAt(std::int32_t programMs)
{
    if (!isPrepared() || m_preparedSource != WaveSource::Ogg)
        return false;
    m_output.abort();
    return resumeOggAt(static_cast<std::uint32_t>(programMs));
}

bool SoundControl::restartMidiAt(std::int32_t programMs)
{
    if (!isPrepared() || !m_preparedMidi)
        return false;
    return m_midi.resumeAt(static_cast<std::uint32_t>(programMs));
}

std::int32_t SoundControl::outputLatencyMs() const
{
    if (!isPrepared())
        return 0;
    // A device that has run ahead of the clock for long enough reads below 0.
    std::optional<double> seconds;
    const bool wavePlays = m_preparedSource == WaveSource::Ogg || m_preparedSource == WaveSource::Binaural;
    if (wavePlays && m_output.isOpen())
        seconds = m_output.outputLatency();
    if (m_preparedMidi) {
        const double midi = m_midi.outputLatency();
        seconds = seconds ? std::max(*seconds, midi) : midi;
    }
    return static_cast<std::int32_t>(std::lround(seconds.value_or(0.0) * 1000.0));
}

bool SoundControl::startWave()
{
    switch (m_preparedSource) {
    case WaveSource::Binaural:
        if (!soundPatternValid())
            return true;
        if (!m_output.start()) {
            showMessage(report::Cause::SoundStartFailed, m_output.errorText());
            return false;
        }
        startFollowing();
        return true;
    case WaveSource::Ogg:
        if (!m_output.start()) {
            showMessage(report::Cause::SoundStartFailed, m_output.errorText());
            return false;
        }
        return true;
    case WaveSource::None:
    case WaveSource::WaveFile:
        return true;
    }
    return true;
}

bool SoundControl::pauseWave()
{
    switch (m_preparedSource) {
    case WaveSource::Binaural:
        stopFollowing();
        // The pair and the positions stay: resume goes on where the tone had been rendered
        // to, past what the pause dropped.
        [[fallthrough]];
    case WaveSource::Ogg:
        // Silent at once, as the light pauses: a stop would first let the device play what it
        // holds (up to its quarter-second buffer) while the window waits. The music's resume
        // seeks the decoder to the paused time.
        return m_output.isOpen() ? m_output.abort() : true;
    case WaveSource::None:
    case WaveSource::WaveFile:
        return true;
    }
    return true;
}

bool SoundControl::resumeWave(std::uint32_t programMs)
{
    switch (m_preparedSource) {
    case WaveSource::Binaural:
        if (!soundPatternValid())
            return true;
        if (!m_output.start()) {
            showMessage(report::Cause::SoundResumeFailed, m_output.errorText());
            return false;
        }
        startFollowing();
        return true;
    case WaveSource::Ogg:
        return resumeOggAt(programMs);
    case WaveSource::None:
    case WaveSource::WaveFile:
        return true;
    }
    return true;
}

bool SoundControl::resumeOggAt(std::uint32_t programMs)
{
    if (!m_output.isOpen())
        return false;
    // Whole seconds: the music restarts at the start of the second, up to 999 ms before
    // the light show's time.
    const std::uint32_t seconds = programMs / 1000;
    m_ogg.seek(static_cast<double>(seconds));
    if (!m_output.start()) {
        showMessage(report::Cause::SoundResumeFailed, m_output.errorText());
        return false;
    }
    return true;
}

bool SoundControl::stopWave()
{
    switch (m_preparedSource) {
    case WaveSource::Binaural:
        stopFollowing();
        // Dropping the device's buffer, as a pause does: the sound ends with the light.
        return m_output.isOpen() ? m_output.abort() : true;
    case WaveSource::Ogg: {
        const bool ok = m_output.isOpen() ? m_output.abort() : true;
        m_ogg.seek(0.0);
        return ok;
    }
    case WaveSource::None:
    case WaveSource::WaveFile:
        return true;
    }
    return true;
}

void SoundControl::followPattern()
{
    if (!m_following || !soundPatternValid())
        return;
    const auto pattern = static_cast<std::size_t>(m_display->soundPattern);
    m_binaural.followPeriod(m_lightShow ? m_lightShow->flickerPeriod(pattern) : 0);
}

void SoundControl::ShutdownSound()
{
    if (!m_available)
        return;
    if (m_following)
        stopFollowing();
    m_volume.restoreAndClose();
    if (m_output.isOpen())
        m_output.close();
    m_output.terminate();
    m_ogg.close();
    m_oggName.clear();
    m_available = false;
    failPreparation();
    m_running = false;
}

} // namespace glimra::sound
