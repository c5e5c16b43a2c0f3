#include "view/ViewSound.h"

#include "messages/MessageTable.h"
#include "model/CDisplay.h"
#include "model/Cp1252.h"
#include "sound/PortAudioOutput.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QStringDecoder>
#include <QWidget>

namespace glimra::app {

namespace {

std::unique_ptr<sound::AudioOutput> orPortAudio(std::unique_ptr<sound::AudioOutput> output)
{
    if (output)
        return output;
    return std::make_unique<sound::PortAudioOutput>();
}

// Messages name media files by the bytes a program stores: the local file system's bytes
// for paths made here, Windows-1252 for names that came with files from elsewhere.
QString textOfStoredBytes(const std::string& text)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (!utf8.hasError())
        return decoded;
    return QString::fromStdString(model::cp1252ToUtf8(text));
}

} // namespace

ViewSound::ViewSound(MessageBoxes& boxes, QWidget& window, PlayingQuery programPlays,
                     const sound::LightShow& lightShow, Devices devices)
    : m_boxes(boxes), m_window(window), m_programPlays(std::move(programPlays)),
      m_waveOutput(orPortAudio(std::move(devices.wave))), m_midiOutput(orPortAudio(std::move(devices.midi))),
      m_midi(std::make_unique<sound::FluidMidiPlayer>(*m_midiOutput, &m_volume,
                                                      static_cast<sound::MidiPlayerHost&>(*this))),
      m_control(*m_waveOutput, m_volume, *m_midi, static_cast<sound::SoundHost&>(*this))
{
    m_control.setLightShow(&lightShow);
    QObject::connect(&m_followTimer, &QTimer::timeout, [this] { m_control.followPattern(); });
}

ViewSound::~ViewSound()
{
    m_followTimer.stop();
}

void ViewSound::setDisplay(model::CDisplay* display)
{
    m_control.setDisplay(display);
    // What was prepared belongs to the program that is gone.
    m_control.programChanged();
}

void ViewSound::setVolume(sound::VolumeService::Line line, int percent)
{
    if (!m_volume.isAvailable())
        return;
    if (!m_volume.setSliderPosition(line, percent))
        showMessage({report::Cause::MixerUpdateFailed, {}});
}

void ViewSound::setWaveVolume(int percent)
{
    setVolume(sound::VolumeService::Line::Wave, percent);
}

void ViewSound::setMidiVolume(int percent)
{
    setVolume(sound::VolumeService::Line::Midi, percent);
}

void ViewSound::applyProgramVolumes(const model::CDisplay& display)
{
    m_volume.applyProgramVolumes(display);
}

SoundVolumes ViewSound::currentVolumes() const
{
    return {m_volume.value(sound::VolumeService::Line::Wave),
            m_volume.value(sound::VolumeService::Line::Midi)};
}

void ViewSound::showMessage(const report::Report& report)
{
    m_boxes.information(&m_window, textOfStoredBytes(messages::messageText(report)));
}

void ViewSound::postMidiNotice(const sound::MidiNotice& notice)
{
    // From the player's own thread as well as from this one: the notice is handled later on
    // the user interface thread, never while the player is in the middle of a call.
    QMetaObject::invokeMethod(
        &m_followTimer, [this, notice] { m_midi->handleNotice(notice, m_programPlays && m_programPlays()); },
        Qt::QueuedConnection);
}

void ViewSound::startFollowTimer(int intervalMs)
{
    m_followTimer.start(intervalMs);
}

void ViewSound::stopFollowTimer()
{
    m_followTimer.stop();
}

void ViewSound::beginWait()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void ViewSound::endWait()
{
    QApplication::restoreOverrideCursor();
}

} // namespace glimra::app
