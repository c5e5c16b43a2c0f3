#pragma once

#include <cstddef>
#include <cstdint>

namespace glimra::offline {

//! Takes rendered audio: interleaved signed 16-bit frames of the renderer's channels.
class RenderSink
{
public:
    virtual ~RenderSink() = default;
    //! `samples` is borrowed for the call. False stops the render.
    virtual bool write(const std::int16_t* samples, std::size_t frames) = 0;
};

} // namespace glimra::offline
