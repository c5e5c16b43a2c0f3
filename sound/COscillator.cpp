#include "COscillator.h"

#include <cmath>

namespace glimra::sound {

namespace {

// The tone's shape: the fundamental with a little of the 2nd, 4th and 5th harmonics. The
// four amplitudes add up to 32767, so the sum of the truncated terms always fits 16 bits.
std::int16_t sampleAt(double theta)
{
    const auto term = [](double amplitude, double s) { return static_cast<std::int32_t>(amplitude * s); };
    const std::int32_t v = term(1500.0, std::sin(2.0 * theta)) + term(30000.0, std::sin(theta)) +
                           term(767.0, std::sin(4.0 * theta)) + term(500.0, std::sin(5.0 * theta));
    return static_cast<std::int16_t>(v);
}

} // namespace

void COscillator::build(double frequency, int sampleRate)
{
    m_samples.fill(0);
    const double d = sampleRate / frequency; // samples per cycle
    // This rounded 2 pi, not a closer one, sets the tables' exact pitch and loop points.
    double step = 6.2831853 / d;
    if (step == 0.0)
        step = 0.1;

    // Sample 0 has phase `step`, not 0. While generating, look for the upward zero crossing
    // whose phase comes nearest to that of sample 0, so that the loop is almost seamless.
    double theta = step;
    const double m = std::sin(theta);
    m_samples[0] = sampleAt(theta);
    double best = 9.9;
    std::int32_t candidate = 1;
    std::int32_t length = -1;
    double previous = m;
    for (std::int32_t k = 1; k < kCapacity; ++k) {
        theta += step;
        m_samples[static_cast<std::size_t>(k)] = sampleAt(theta);
        const double s = std::sin(theta);
        if (s == 0.0) {
            length = k + 1;
            break;
        }
        if (s == m) {
            length = k;
            break;
        }
        if (previous <= 0.0 && s > 0.0 && std::fabs(s - m) < best) {
            best = std::fabs(s - m);
            candidate = k - 1;
        }
        previous = s;
    }
    m_length = length > 0 ? length : candidate + 1;
    m_period = static_cast<std::int32_t>(d);
    m_position.store(0, std::memory_order_relaxed);
}

void COscillator::setPosition(std::int32_t position)
{
    position %= m_length;
    if (position < 0)
        position += m_length;
    m_position.store(position, std::memory_order_relaxed);
}

} // namespace glimra::sound
