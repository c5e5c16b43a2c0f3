#pragma once

#include "CEnvelope.h"
#include "CPattern.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace glimra::model {

class CProgram;

//! Receives the notice that a pattern program's time has run out; called on the timer
//! thread that ran the pattern's last step.
class PatternOwner
{
public:
    virtual void endOfPattern(CProgram& program) = 0;

protected:
    ~PatternOwner() = default;
};

//! The fixed order of a pattern program's envelopes.
enum EnvelopeIndex : int
{
    kFlicker = 0,
    kRed = 1,
    kGreen = 2,
    kBlue = 3,
    kContrast = 4,
    kEnvelopeCount = 5,
};

//! The run-time state of a pattern program's flicker timer. The timer thread writes it
//! and the user interface thread reads it (and the reverse), each value whole.
struct ProgramRunState
{
    std::atomic<std::uint32_t> timerId{0};     // pending one-shot timer; 0 for none
    std::atomic<std::uint32_t> phaseLength{0}; // ms, last delay given to the timer
    std::atomic<std::int32_t> period{0};       // ms, flicker envelope last sampled
    std::atomic<std::int32_t> red{0};
    std::atomic<std::int32_t> green{0};
    std::atomic<std::int32_t> blue{0};
    std::atomic<std::int32_t> contrast{0};
    std::atomic<std::uint32_t> startTime{0}; // clock ms of program time 0
    std::atomic<std::uint32_t> pauseTime{0}; // clock ms of the last pause
    std::atomic<bool> running{false};
    std::atomic<bool> paused{false};
    std::atomic<bool> on{false}; // phase now shown: true for the on colour

    // Held by the flicker step and by start, resume and stop, so that a step in flight and
    // a stop on another thread never overlap.
    std::mutex lock;
    void* driver = nullptr; // the flicker engine that armed timerId; opaque here, under lock
};

//! What the user calls a pattern: a cell pattern with its own timing, colour and contrast.
class CProgram : public CObject
{
public:
    static const ClassInfo kClass;

    CProgram();
    CProgram(std::string name, std::int32_t duration);
    ~CProgram() override;
    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    const ClassInfo& runtimeClass() const override { return kClass; }
    void serialize(Archive& ar) override;

    //! Only the value 1 mutes.
    bool isMuted() const { return mute == 1; }
    CEnvelope& envelope(int index) { return envelopes[static_cast<std::size_t>(index)]; }
    const CEnvelope& envelope(int index) const { return envelopes[static_cast<std::size_t>(index)]; }

    std::string name = "Unnamed";
    std::int32_t duration = 60000;
    std::unique_ptr<CPattern> pattern; // null only in a damaged file
    std::int32_t reverse = 0;          // nonzero: starts in the on phase
    std::int32_t mute = 0;             // exactly 1: the pattern does not run
    std::array<CEnvelope, kEnvelopeCount> envelopes;

    ProgramRunState run;
    PatternOwner* owner = nullptr; // borrowed; receives the end-of-pattern notice

    //! Called as the program is destroyed, before its pattern and envelopes go; the
    //! flicker engine installs it to stop the program's timer.
    using StopHook = void (*)(CProgram&);
    static void setDestroyHook(StopHook hook);
};

} // namespace glimra::model
