#pragma once

#include <cstddef>
#include <cstdint>

namespace glimra::sound {

//! What a source asks of the output after filling a buffer.
enum class RenderResult
{
    Continue, // more buffers follow
    Complete, // this was the last buffer; the stream stops once it has played
};

//! Something that fills the wave output stream's buffers.
class AudioSource
{
public:
    virtual ~AudioSource() = default;

    //! Fills `frames` interleaved signed 16-bit frames of the stream's channel count into `out`
    //! (borrowed, owned by the output). Called on the audio thread, or on any one thread when
    //! rendering offline; allocates nothing, locks nothing, never blocks for long.
    virtual RenderResult renderOnAudioThread(std::int16_t* out, std::size_t frames) = 0;
};

} // namespace glimra::sound
