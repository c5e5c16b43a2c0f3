/*
 * Flashes one fixed look: each timer tick only requests a repaint, and the paint itself flips the
 * phase, so the phase flag stays on the user interface thread without a lock.
 */
#include "FlickerTest.h"

#include <algorithm>

namespace glimra::playback {

namespace {

std::int32_t dimmed(std::int32_t component, std::int32_t contrast)
{
    // Multiplying first keeps precision, and 64 bits hold the product: component 200 at contrast
    // 100 gives 155 * 200 / 255 = 121. Contrast above 255 turns a positive component negative,
    // hence the clamp.
    const std::int64_t v = (255 - std::int64_t{contrast}) * component / 255;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, INT32_MAX));
}

} // namespace

FlickerTest::FlickerTest(TimerService& timers, Values values, std::function<void()> invalidate)
    : m_timers(timers), m_invalidate(std::move(invalidate))
{
    m_on = {values.red, values.green, values.blue};
    m_off = {dimmed(values.red, values.contrast), dimmed(values.green, values.contrast),
             dimmed(values.blue, values.contrast)};
    // A negative period wraps to a huge unsigned value and so becomes 500, while 0 becomes 25.
    m_period = std::clamp(static_cast<std::uint32_t>(values.period), 25u, 500u);
}

FlickerTest::~FlickerTest()
{
    close();
}

bool FlickerTest::start()
{
    if (m_timers.smallestPeriod() == 0)
        return false;
    m_timer = m_timers.periodic(m_period / 2, &FlickerTest::flash, this);
    return m_timer != 0;
}

void FlickerTest::flash(TimerId, void* user)
{
    static_cast<FlickerTest*>(user)->m_invalidate();
}

FlickerTest::Look FlickerTest::paint()
{
    m_showingOff = !m_showingOff;
    return {m_showingOff ? m_off : m_on, m_off, m_showingOff};
}

void FlickerTest::close()
{
    if (m_timer != 0) {
        m_timers.kill(m_timer);
        m_timer = 0;
    }
}

} // namespace glimra::playback
