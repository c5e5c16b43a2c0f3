#pragma once

// Stand-ins for the window and the MIDI player around sound control, and small programs.

#include "messages/MessageTable.h"
#include "model/CDisplay.h"
#include "sound/LightShow.h"
#include "sound/MidiPlayer.h"
#include "sound/SoundHost.h"

#include <memory>
#include <string>
#include <vector>

namespace glimra::test {

//! Records what sound control shows (as the message table words it) and which timer it runs.
class FakeSoundHost : public sound::SoundHost
{
public:
    void showMessage(const report::Report& report) override
    {
        messages.push_back(glimra::messages::messageText(report));
    }
    void startFollowTimer(int intervalMs) override
    {
        followInterval = intervalMs;
        following = true;
    }
    void stopFollowTimer() override { following = false; }
    void beginWait() override { ++waits; }
    void endWait() override { --waits; }

    std::vector<std::string> messages;
    bool following = false;
    int followInterval = 0;
    int waits = 0;
};

//! Records the calls sound control makes of the MIDI player.
class RecordingMidiPlayer : public sound::MidiPlayer
{
public:
    void initialize() override { calls.push_back("initialize"); }
    bool prepare(const std::string& storedName) override
    {
        calls.push_back("prepare " + storedName);
        return prepareSucceeds;
    }
    bool start() override
    {
        calls.push_back("start");
        return true;
    }
    bool pause() override
    {
        calls.push_back("pause");
        return true;
    }
    bool resumeAt(std::uint32_t programMs) override
    {
        calls.push_back("resume " + std::to_string(programMs));
        return true;
    }
    bool stop() override
    {
        calls.push_back("stop");
        return true;
    }
    void close() override { calls.push_back("close"); }
    double outputLatency() const override { return latency; }

    std::vector<std::string> calls;
    bool prepareSucceeds = true;
    double latency = 0.0; // s
};

//! The light show beside the sound, as the flicker engine would have left it: the display's
//! start and pause times (clock ms) and each pattern's current flicker period (ms).
class FakeLightShow : public sound::LightShow
{
public:
    std::int32_t pausedProgramTime() const override
    {
        return static_cast<std::int32_t>(pauseTime - startTime);
    }
    std::int32_t flickerPeriod(std::size_t index) const override
    {
        return index < periods.size() ? periods[index] : 0;
    }

    //! Each pattern of display showing the period of its flicker envelope at time 0.
    void showPeriodsOf(const model::CDisplay& display)
    {
        periods.clear();
        for (const auto& program : display.programs)
            periods.push_back(program->envelope(model::kFlicker).valueAt(0));
    }

    std::uint32_t startTime = 0;
    std::uint32_t pauseTime = 0;
    std::vector<std::int32_t> periods;
};

//! A program of patterns whose flicker envelopes hold one period each (ms), with the given
//! sound options and sound pattern.
inline std::unique_ptr<model::CDisplay> programWithPeriods(const std::vector<std::int32_t>& periods,
                                                           std::int32_t soundOptions,
                                                           std::int32_t soundPattern)
{
    auto display = std::make_unique<model::CDisplay>();
    for (std::int32_t period : periods) {
        auto program = std::make_unique<model::CProgram>();
        program->envelope(model::kFlicker).addNode(0, period);
        display->appendProgram(std::move(program));
    }
    display->soundOptions = soundOptions;
    display->soundPattern = soundPattern;
    return display;
}

} // namespace glimra::test
