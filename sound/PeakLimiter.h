#pragma once

#include <cstddef>

namespace glimra::sound {

//! Keeps interleaved stereo floating-point samples (full scale 1.0) below a ceiling: the gain
//! drops at once to what the loudest sample of a frame needs, both channels alike so that
//! the stereo picture holds, and comes back towards 1 with a release time. Below the
//! ceiling the samples pass unchanged. Plain values; one thread at a time (the audio thread
//! while a stream runs); allocates nothing.
class PeakLimiter
{
public:
    //! `ceiling` as a fraction of full scale (0 < ceiling <= 1), `releaseMs` in ms, at
    //! `sampleRate` Hz.
    PeakLimiter(float ceiling, float releaseMs, double sampleRate);

    //! Limits `frames` stereo frames of `samples` (borrowed) in place.
    void process(float* samples, std::size_t frames);
    //! Back to unity gain, as before any sound.
    void reset() { m_gain = 1.0f; }
    //! The gain now applied: 1 when nothing is being limited.
    float gain() const { return m_gain; }

private:
    float m_ceiling;
    float m_release; // share of the distance to unity gain recovered per frame
    float m_gain = 1.0f;
};

} // namespace glimra::sound
