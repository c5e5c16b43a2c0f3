#pragma once

#include "messages/MessageTable.h"
#include "model/CDisplay.h"
#include "model/CProgram.h"
#include "playback/FlickerEngine.h"
#include "playback/ManualTimerService.h"
#include "playback/TransportHost.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace glimra::test {

//! A pattern program whose five envelopes are flat lines from 0 to duration, with a one-cell
//! pattern, as the program's own builders make it.
inline std::unique_ptr<model::CProgram> flatProgram(std::int32_t duration, std::int32_t period,
                                                    std::int32_t reverse = 0, std::int32_t mute = 0)
{
    auto program = std::make_unique<model::CProgram>("Pattern", duration);
    program->pattern = std::make_unique<model::CPattern>();
    program->reverse = reverse;
    program->mute = mute;
    const std::int32_t values[model::kEnvelopeCount] = {period, 200, 100, 50, 128};
    for (int e = 0; e < model::kEnvelopeCount; ++e) {
        program->envelope(e).addNode(0, values[e]);
        program->envelope(e).addNode(duration, values[e]);
    }
    return program;
}

//! A display of count flat programs.
inline std::unique_ptr<model::CDisplay> flatDisplay(int count, std::int32_t duration, std::int32_t period)
{
    auto display = std::make_unique<model::CDisplay>();
    display->duration = duration;
    for (int i = 0; i < count; ++i)
        display->appendProgram(flatProgram(duration, period));
    return display;
}

//! Every phase change and end of pattern, stamped with the virtual time of a manual service.
class PhaseLog final : public playback::FlickerObserver
{
public:
    struct Entry
    {
        std::uint64_t time;
        const model::CProgram* program;
        bool on;
        bool end;
    };

    explicit PhaseLog(const playback::ManualTimerService& timers) : m_timers(timers) {}
    void phaseShown(const model::CProgram& program, bool on) override
    {
        entries.push_back({m_timers.time(), &program, on, false});
    }
    void patternEnded(const model::CProgram& program) override
    {
        entries.push_back({m_timers.time(), &program, false, true});
    }

    //! The phases program showed: (time it began, on).
    std::vector<std::pair<std::uint64_t, bool>> phasesOf(const model::CProgram& program) const
    {
        std::vector<std::pair<std::uint64_t, bool>> out;
        for (const auto& e : entries)
            if (e.program == &program && !e.end)
                out.emplace_back(e.time, e.on);
        return out;
    }
    std::vector<std::uint64_t> endsOf(const model::CProgram& program) const
    {
        std::vector<std::uint64_t> out;
        for (const auto& e : entries)
            if (e.program == &program && e.end)
                out.push_back(e.time);
        return out;
    }

    std::vector<Entry> entries;

private:
    const playback::ManualTimerService& m_timers;
};

//! Counts what the transport asks of its view; messages as the message table words them.
class RecordingHost final : public playback::TransportHost
{
public:
    void requestRepaint(bool erase) override { (erase ? erasingRepaints : repaints).fetch_add(1); }
    void postStop() override { stops.fetch_add(1); }
    void showMessage(const report::Report& report) override
    {
        messages.push_back(glimra::messages::messageText(report));
    }

    std::atomic<int> repaints{0};
    std::atomic<int> erasingRepaints{0};
    std::atomic<int> stops{0};
    std::vector<std::string> messages;
};

//! Sets the guard word for a scope and puts back the live value.
class GuardWordScope
{
public:
    explicit GuardWordScope(std::int32_t value) { playback::setGuardWord(value); }
    ~GuardWordScope() { playback::setGuardWord(playback::kGuardAlive); }
};

} // namespace glimra::test
