#pragma once

#include <cstddef>
#include <cstdint>

namespace glimra::sound {

//! What sound control reads of the light show it plays beside. The playback engine knows the
//! answers; the program wires them in (sound links no playback code). Asked on the user
//! interface thread.
class LightShow
{
public:
    //! ms of program time at the current display's last pause: its pause time minus its start
    //! time, taken modulo 2^32 as the clock wraps.
    virtual std::int32_t pausedProgramTime() const = 0;
    //! The flicker period (ms) the flicker engine last sampled for pattern index of the
    //! current display; 0 for a pattern that has not run.
    virtual std::int32_t flickerPeriod(std::size_t index) const = 0;

protected:
    ~LightShow() = default;
};

} // namespace glimra::sound
