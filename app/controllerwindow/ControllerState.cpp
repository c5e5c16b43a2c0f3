/*
 * Turns button presses, spin steps, slider moves and clock ticks into changes of one set of fields
 * and into requests to the view. The user's actions and the view's sync calls share
 * enterRunning(), enterPaused() and showStopped(), so both paths leave the same state, but the
 * sync calls send no request back for what the view has already done. Changes reach the window
 * through changed(), which runs the callback if one is set.
 */
#include "controllerwindow/ControllerState.h"

#include "editor/TimeText.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace glimra::app {

void ControllerState::startTick()
{
    m_tickActive = true;
    ++m_tickStarts;
}

// Part seconds are cut off, not rounded: 61999 ms leaves the spin at 61. The clamp keeps the cast
// to int in range for any 64-bit value.
void ControllerState::show(std::int64_t ms)
{
    m_positionText = editor::formatMinutesSeconds(ms);
    m_elapsedSeconds = static_cast<int>(std::clamp<std::int64_t>(ms / 1000, std::numeric_limits<int>::min(),
                                                                 std::numeric_limits<int>::max()));
}

void ControllerState::changed()
{
    if (m_onChanged)
        m_onChanged();
}

ControllerState::Focus ControllerState::takeFocus()
{
    return std::exchange(m_focus, Focus::Unchanged);
}

void ControllerState::play()
{
    enterRunning(true);
}

void ControllerState::pause()
{
    enterPaused(true);
}

void ControllerState::enterRunning(bool request)
{
    stopTick();
    // Play after a pause resumes: the clock goes on from where it stood.
    if (!m_paused)
        show(0);
    if (request)
        m_requests.requestPlay();
    startTick();
    m_running = true;
    m_paused = false;
    m_focus = Focus::StopButton;
    changed();
}

void ControllerState::enterPaused(bool request)
{
    // Without this guard a second pause would send another request, and a pause while stopped
    // would mark as paused a program that does not run.
    if (!m_running || m_paused)
        return;
    if (request)
        m_requests.requestPause();
    m_paused = true;
    // The clock keeps ticking: while paused it asks for a repaint every second.
    changed();
}

void ControllerState::stop()
{
    if (!m_running)
        return;
    stopTick();
    m_requests.requestStop();
    showStopped();
}

void ControllerState::edit()
{
    pause();
    m_requests.requestEdit();
    m_focus = Focus::PlayButton;
    changed();
}

void ControllerState::open()
{
    runFlow(&ControllerRequests::requestOpen);
}

void ControllerState::newProgram()
{
    runFlow(&ControllerRequests::requestNew);
}

void ControllerState::runFlow(void (ControllerRequests::*request)())
{
    stopTick();
    show(0);
    // The window hears of the stopped clock before the request goes out, because the flow may keep
    // a modal dialog open and does not return until it is done.
    changed();
    (m_requests.*request)();
    m_focus = Focus::PlayButton;
    // A flow that was cancelled leaves the program as it was, perhaps playing: the clock
    // shows what plays rather than a stopped 0:00.
    takePlayback(m_requests.playback());
}

void ControllerState::save()
{
    stop();
    m_requests.requestSaveAs();
    m_focus = Focus::PlayButton;
    changed();
}

void ControllerState::hide()
{
    m_requests.requestClose();
}

void ControllerState::spinStep(int delta)
{
    // The sum is made in 64 bits so that a large delta cannot overflow. At 58 seconds with a
    // maximum of 60, a step of 5 gives 63, held to 60; a running program is then asked to jump to
    // 60.
    const std::int64_t wanted = std::int64_t{m_elapsedSeconds} + delta;
    const int seconds = static_cast<int>(std::clamp<std::int64_t>(wanted, 0, m_spinMaximum));
    if (!m_running) {
        // Stopped, the spin moves by itself and nothing else happens.
        m_elapsedSeconds = seconds;
        changed();
        return;
    }
    show(std::int64_t{seconds} * 1000);
    changed();
    m_requests.requestJump(seconds);
}

void ControllerState::waveSliderMoved(int position)
{
    m_waveSlider = std::clamp(position, 0, 100);
    m_requests.requestWaveVolume(m_waveSlider);
}

void ControllerState::midiSliderMoved(int position)
{
    m_midiSlider = std::clamp(position, 0, 100);
    m_requests.requestMidiVolume(m_midiSlider);
}

void ControllerState::tick()
{
    if (m_running && !m_paused) {
        // With a duration of 2500 ms, the second tick gives 2000 and goes on; the third gives
        // 3000, so the clock returns to 0. The view gets no stop request here.
        ++m_elapsedSeconds;
        // The controller never loops: at the duration its clock runs out and it stops.
        if (std::int64_t{m_elapsedSeconds} * 1000 >= m_duration) {
            m_elapsedSeconds = 0;
            stopTick();
            m_running = false;
            m_paused = false;
        }
        show(std::int64_t{m_elapsedSeconds} * 1000);
        changed();
    } else if (m_paused) {
        m_requests.requestPausedRepaint();
    }
}

void ControllerState::setDuration(std::int32_t ms)
{
    m_duration = ms;
    m_durationText = editor::formatMinutesSecondsUnits(ms);
    // A duration of 2500 ms lets the spin reach 2; a negative one gives 0, which keeps the bounds
    // of the clamp in spinStep() in order.
    m_spinMaximum = std::max(0, ms / 1000);
    changed();
}

void ControllerState::setName(std::string name)
{
    m_name = std::move(name);
    changed();
}

void ControllerState::setPosition(std::int32_t ms)
{
    show(ms);
    changed();
}

void ControllerState::setWaveSlider(int position)
{
    m_waveSlider = std::clamp(position, 0, 100);
    changed();
}

void ControllerState::setMidiSlider(int position)
{
    m_midiSlider = std::clamp(position, 0, 100);
    changed();
}

void ControllerState::syncRunning()
{
    enterRunning(false);
}

void ControllerState::syncPaused()
{
    enterPaused(false);
}

void ControllerState::syncStopped()
{
    if (!m_running)
        return;
    stopTick();
    showStopped();
}

void ControllerState::showStopped()
{
    m_running = false;
    m_paused = false;
    m_focus = Focus::PlayButton;
    show(0);
    changed();
}

void ControllerState::pauseForEdit()
{
    pause();
    m_focus = Focus::PlayButton;
    changed();
}

void ControllerState::clearRunning()
{
    stopTick();
    m_running = false;
    m_paused = false;
    changed();
}

void ControllerState::takePlayback(const PlaybackSnapshot& playback)
{
    // Paused alone counts as running too, since stop() and syncStopped() do nothing unless
    // m_running is set.
    m_running = playback.playing || playback.paused;
    m_paused = playback.paused;
    stopTick();
    if (m_running && !m_paused)
        startTick();
    show(m_running ? playback.elapsedMs : 0);
    changed();
}

} // namespace glimra::app
