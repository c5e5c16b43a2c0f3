#pragma once

#include <cstdint>

namespace glimra::model {
class CDisplay;
class CProgram;
} // namespace glimra::model

namespace glimra::playback {

//! A pattern program's run-time values at one moment, as its flicker timer chain last left
//! them. A program that has not run (or was built afresh) has every value 0 or false.
struct PatternState
{
    std::uint32_t timerId = 0;     // pending one-shot timer; 0 for none
    std::uint32_t phaseLength = 0; // ms, last delay given to the timer
    std::int32_t period = 0;       // ms, flicker envelope last sampled
    std::int32_t red = 0;          // colour and contrast envelope values last sampled
    std::int32_t green = 0;
    std::int32_t blue = 0;
    std::int32_t contrast = 0;
    std::uint32_t startTime = 0; // clock ms of program time 0
    std::uint32_t pauseTime = 0; // clock ms of the last pause
    bool running = false;        // a timer chain is active
    bool paused = false;         // paused by the display-level pause
    bool on = false;             // phase now shown: true for the on colour
};

//! A display's run-time values at one moment; all 0 or false for a display that has not played.
struct DisplayState
{
    std::uint32_t startTime = 0; // clock ms of program time 0
    std::uint32_t pauseTime = 0; // clock ms of the last pause
    bool playing = false;
    bool paused = false;
    bool timerPeriodHeld = false; // the 1 ms timer period is requested for it
    //! Started, but held back until its sound is heard: drawn as stopped until program time 0.
    bool starting = false;

    //! Whether its patterns are drawn in their colours: while it plays (once a held-back
    //! start is reached) and while it is paused; grey otherwise.
    bool coloured() const { return (playing && !starting) || paused; }
};

//! Read-only questions about what plays: the flicker engine answers them for the displays and
//! programs it runs. The renderer draws from these answers; a test or benchmark may answer
//! with fixed values instead.
class PlaybackState
{
public:
    //! The display's run-time values now. Any thread; each value is read once, so a snapshot
    //! taken while a step runs may mix values of two consecutive steps.
    virtual DisplayState displayState(const model::CDisplay& display) const = 0;
    //! The pattern program's run-time values now; any thread, as displayState.
    virtual PatternState patternState(const model::CProgram& program) const = 0;

protected:
    ~PlaybackState() = default;
};

} // namespace glimra::playback
