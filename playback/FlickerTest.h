#pragma once

#include "TimerService.h"

#include <cstdint>
#include <functional>

namespace glimra::playback {

//! The flicker test window's flashing without its window: one pattern's look at one moment,
//! flashed between its on and off colours in equal halves of its flicker period (kept within
//! 25 to 500 ms) on a periodic timer of the timer service.
class FlickerTest
{
public:
    //! The values of a pattern's envelopes at one time.
    struct Values
    {
        std::int32_t period = 0; // flicker period, ms
        std::int32_t red = 0;
        std::int32_t green = 0;
        std::int32_t blue = 0;
        std::int32_t contrast = 0;
    };
    struct Colour
    {
        std::int32_t red = 0;
        std::int32_t green = 0;
        std::int32_t blue = 0;
        friend bool operator==(const Colour&, const Colour&) = default;
    };
    //! What one paint draws: the fill and the outline of the swatch.
    struct Look
    {
        Colour fill;
        Colour outline;
        bool off = false; // the off phase is shown
    };

    //! timers is borrowed and must outlive the test. invalidate is called on the timer
    //! service's thread at every flash: it must only ask the window to repaint.
    FlickerTest(TimerService& timers, Values values, std::function<void()> invalidate);
    //! Closes: no flash runs after it.
    ~FlickerTest();
    FlickerTest(const FlickerTest&) = delete;
    FlickerTest& operator=(const FlickerTest&) = delete;

    //! Starts flashing every half period. False ("Timer problem!") when the service has no
    //! usable resolution or gives no timer; the swatch then changes only when painted.
    //! User interface thread.
    bool start();
    //! A paint: flips the phase and tells what to draw. The first paint shows the off phase.
    //! User interface thread.
    Look paint();
    //! Stops flashing; a second close does nothing. User interface thread.
    void close();

    //! The period flashed, ms: the given period as an unsigned number, kept within 25 to 500.
    std::uint32_t period() const { return m_period; }
    Colour onColour() const { return m_on; }
    Colour offColour() const { return m_off; }
    bool stopped() const { return m_timer == 0; }

private:
    static void flash(TimerId id, void* user);

    TimerService& m_timers;
    std::function<void()> m_invalidate;
    std::uint32_t m_period = 0;
    Colour m_on;
    Colour m_off;
    TimerId m_timer = 0;
    bool m_showingOff = false;
};

} // namespace glimra::playback
