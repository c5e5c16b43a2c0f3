#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace glimra::model {
class CDisplay;
}

namespace glimra::sound {

//! The program's own two volume controls, standing in for a soundcard mixer: the wave
//! control scales the wave output stream (binaural tone or Ogg music), the MIDI control the
//! synthesizer. Values are in the mixer's units, 0 to 65535, so that the volumes stored in
//! program files keep their meaning. No system-wide volume is changed.
//! Values are set on the user interface thread and read as gains on the audio threads.
class VolumeService
{
public:
    enum class Line
    {
        Wave,
        Midi,
    };

    static constexpr std::int32_t kMinimum = 0;
    static constexpr std::int32_t kMaximum = 65535;
    //! The gain that leaves samples unchanged (the value kMaximum).
    static constexpr std::int32_t kUnityGain = 65536;

    //! Slider position (0 to 100) of a control value: value * 100 / (maximum - minimum),
    //! whole numbers with the remainder dropped.
    static int sliderPosition(std::int32_t value);
    //! Control value of a slider position: (maximum - minimum) * position / 100, whole
    //! numbers with the remainder dropped; positions outside 0 to 100 are held to it.
    static std::int32_t valueForSlider(int position);

    //! Scales one sample by a gain from waveGain() or midiGain(). Any thread.
    static std::int16_t scale(std::int16_t sample, std::int32_t gain)
    {
        return static_cast<std::int16_t>((static_cast<std::int32_t>(sample) * gain) >> 16);
    }

    //! Opens the controls and records the values found, to be put back by restoreAndClose().
    //! Always succeeds here; returns whether the controls are available. UI thread.
    bool open();
    //! Whether open() ran and restoreAndClose() has not.
    bool isAvailable() const { return m_available; }
    //! Puts back the values found by open(), then closes. UI thread.
    void restoreAndClose();

    //! The line's current value, 0 to 65535. Any thread.
    std::int32_t value(Line line) const;
    //! Sets the line's value, held to 0 to 65535. UI thread.
    void setValue(Line line, std::int32_t value);
    //! The controller's slider moved to `position` (0 to 100): sets the value from it when
    //! the controls are available. Returns false only when writing the value failed, which
    //! the view then reports as MixerUpdateFailed. UI thread.
    bool setSliderPosition(Line line, int position);
    //! The line's value as a slider position. UI thread.
    int sliderPositionOf(Line line) const { return sliderPosition(value(line)); }

    //! Takes a loaded program's stored volumes; a stored -1 leaves that line as it is. UI
    //! thread; the caller moves the controller's sliders to sliderPositionOf() afterwards.
    void applyProgramVolumes(const model::CDisplay& display);
    //! Copies the current values into the program's wave and MIDI volumes before it is saved.
    void storeProgramVolumes(model::CDisplay& display) const;

    //! Gain of the wave line for scale(): 0 (silent) to kUnityGain. Audio thread.
    std::int32_t waveGain() const { return gainOf(m_values[0].load(std::memory_order_relaxed)); }
    //! Gain of the MIDI line for scale(). Audio thread.
    std::int32_t midiGain() const { return gainOf(m_values[1].load(std::memory_order_relaxed)); }

private:
    // 65535 maps to exactly 65536, 0 to 0, and every step in between stays monotonic.
    static std::int32_t gainOf(std::int32_t value) { return value + (value >> 15); }

    std::array<std::atomic<std::int32_t>, 2> m_values{kMaximum, kMaximum};
    std::array<std::int32_t, 2> m_startValues{-1, -1}; // -1: never read
    bool m_available = false;
};

} // namespace glimra::sound
