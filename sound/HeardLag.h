#pragma once

#include <atomic>
#include <cstdint>
#include <limits>

namespace glimra::sound {

//! How much later (or, below 0, sooner) the sound of a stream is heard than its first
//! callback foretold, had the device played at exactly the stream's rate on this machine's
//! clock. A device or sound server whose clock runs fast or slow against the machine's, or
//! whose queue grows or shrinks, moves it steadily; a gap in the sound adds its length.
//!
//! Fed by the audio callbacks of one start, read from any thread. Each callback gives the
//! clock time at which its first frame will be heard; that reading is late by however long
//! the callback's thread was kept from it, never early, so the figure published is the least
//! of each block of kBlock callbacks. Wait-free: the callback only loads and stores.
class HeardLag
{
public:
    //! Callbacks whose least figure is published together: a few hundred ms of sound.
    static constexpr std::uint32_t kBlock = 32;

    //! A new start: its first callback sets the mark the others are measured against.
    //! Not while callbacks run.
    void restart()
    {
        m_frames = 0;
        m_count = 0;
        m_least = std::numeric_limits<std::int64_t>::max();
        m_lagNs.store(0, std::memory_order_relaxed);
    }

    //! One callback of `frames` frames at `rate` frames a second, whose first frame is heard
    //! at `heardNs` (ns on a steady clock). Audio thread.
    void callback(std::int64_t heardNs, std::uint64_t frames, double rate)
    {
        // When the start's first frame is heard, going by this callback.
        const auto firstNs = heardNs - static_cast<std::int64_t>(static_cast<double>(m_frames) * 1e9 / rate);
        m_frames += frames;
        if (m_count == 0) {
            m_firstNs = firstNs;
            m_count = 1;
            return;
        }
        if (firstNs - m_firstNs < m_least)
            m_least = firstNs - m_firstNs;
        if (m_count++ % kBlock == 0) {
            m_lagNs.store(m_least, std::memory_order_relaxed);
            m_least = std::numeric_limits<std::int64_t>::max();
        }
    }

    //! Seconds; 0 until a block has been measured. Any thread.
    double seconds() const { return static_cast<double>(m_lagNs.load(std::memory_order_relaxed)) / 1e9; }

private:
    // The audio thread's own.
    std::uint64_t m_frames = 0;
    std::uint64_t m_count = 0;
    std::int64_t m_firstNs = 0;
    std::int64_t m_least = std::numeric_limits<std::int64_t>::max();
    std::atomic<std::int64_t> m_lagNs{0};
};

} // namespace glimra::sound
