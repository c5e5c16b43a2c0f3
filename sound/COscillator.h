#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace glimra::sound {

//! One looping wavetable holding one or more whole cycles of a tone.
//! Built on the user interface thread while no stream reads it; read and advanced on the
//! audio thread. The position is atomic because the pair switch of the follow timer reads
//! the old pair's and moves the new pair's on the user interface thread while the audio
//! thread may still play the old pair. The audio thread plays through a Player, which holds
//! the position in a local and stores it back once per run of samples.
class COscillator
{
public:
    static constexpr int kCapacity = 2048;

    COscillator() = default;
    virtual ~COscillator() = default;
    COscillator(const COscillator&) = delete;
    COscillator& operator=(const COscillator&) = delete;

    //! Fills the table with the tone of `frequency` Hz at `sampleRate` Hz, finds its loop
    //! point and rewinds. User interface thread, never while a stream reads this table.
    void build(double frequency, int sampleRate);

    //! Plays a run of samples from the oscillator's position without an atomic access per
    //! sample: the position is taken when the player is made and stored back by finish().
    //! Audio thread; nothing else moves this oscillator's position while a player runs (a
    //! pair switch moves only the positions of the pair it switches to).
    class Player
    {
    public:
        explicit Player(COscillator& oscillator)
            : m_oscillator(&oscillator), m_samples(oscillator.m_samples.data()),
              m_length(oscillator.m_length), m_position(oscillator.m_position.load(std::memory_order_relaxed))
        {}

        //! The next sample, advancing the position and wrapping at the length.
        std::int16_t next()
        {
            const std::int16_t s = m_samples[static_cast<std::size_t>(m_position)];
            if (++m_position >= m_length)
                m_position = 0;
            return s;
        }
        //! Stores the position reached into the oscillator.
        void finish() const { m_oscillator->m_position.store(m_position, std::memory_order_relaxed); }

    private:
        COscillator* m_oscillator;
        const std::int16_t* m_samples;
        std::int32_t m_length;
        std::int32_t m_position;
    };

    //! The next sample, advancing the position and wrapping at the length. Audio thread.
    std::int16_t next()
    {
        Player player(*this);
        const std::int16_t s = player.next();
        player.finish();
        return s;
    }

    const std::array<std::int16_t, kCapacity>& samples() const { return m_samples; }
    //! Samples per cycle, truncated.
    std::int32_t period() const { return m_period; }
    //! Number of valid samples at the start of the table, 1 to 2048.
    std::int32_t length() const { return m_length; }
    std::int32_t position() const { return m_position.load(std::memory_order_relaxed); }
    //! Moves the play position; values outside the table wrap into it. Any thread.
    void setPosition(std::int32_t position);

private:
    std::array<std::int16_t, kCapacity> m_samples{};
    std::int32_t m_period = 0;
    std::int32_t m_length = 1;
    std::atomic<std::int32_t> m_position{0};
};

} // namespace glimra::sound
