/*
 * Scales stereo frames by one gain kept between calls, so a release continues across buffers.
 */
#include "PeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace glimra::sound {

// After releaseMs without limiting, about 37% (1/e) of the distance to unity remains.
PeakLimiter::PeakLimiter(float ceiling, float releaseMs, double sampleRate)
    : m_ceiling(ceiling),
      m_release(static_cast<float>(1.0 - std::exp(-1000.0 / (static_cast<double>(releaseMs) * sampleRate))))
{}

void PeakLimiter::process(float* samples, std::size_t frames)
{
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = samples + 2 * f;
        const float peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
        // Recovery precedes the check, so the raised gain is still capped: peak 1.8, ceiling 0.9
        // give 0.5.
        m_gain += (1.0f - m_gain) * m_release;
        if (peak * m_gain > m_ceiling)
            m_gain = m_ceiling / peak;
        frame[0] *= m_gain;
        frame[1] *= m_gain;
    }
}

} // namespace glimra::sound
