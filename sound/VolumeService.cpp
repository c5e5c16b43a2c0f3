/*
 * Keeps the wave and MIDI volumes in two atomics and converts between mixer units, slider
 * percentages and the volumes stored in a program. A slider move takes effect just between open()
 * and restoreAndClose(), while setValue() and applyProgramVolumes() work at any time.
 */
#include "VolumeService.h"

#include "model/CDisplay.h"

#include <algorithm>

namespace glimra::sound {

namespace {

std::size_t indexOf(VolumeService::Line line)
{
    return line == VolumeService::Line::Wave ? 0 : 1;
}

} // namespace

int VolumeService::sliderPosition(std::int32_t value)
{
    // Widened to 64 bits because the value is not clamped here. The dropped remainder makes 32767
    // give 49.
    return static_cast<int>(static_cast<std::int64_t>(value) * 100 / (kMaximum - kMinimum));
}

std::int32_t VolumeService::valueForSlider(int position)
{
    // Position 50 gives 32767; the clamp also keeps the product within 32 bits.
    return (kMaximum - kMinimum) * std::clamp(position, 0, 100) / 100;
}

bool VolumeService::open()
{
    for (std::size_t i = 0; i < m_values.size(); ++i)
        m_startValues[i] = m_values[i].load(std::memory_order_relaxed);
    m_available = true;
    return true;
}

void VolumeService::restoreAndClose()
{
    if (!m_available)
        return;
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        if (m_startValues[i] != -1)
            m_values[i].store(m_startValues[i], std::memory_order_relaxed);
    }
    m_available = false;
}

std::int32_t VolumeService::value(Line line) const
{
    return m_values[indexOf(line)].load(std::memory_order_relaxed);
}

void VolumeService::setValue(Line line, std::int32_t value)
{
    // The clamp bounds the gain at 65536, so the 32-bit product in scale() cannot overflow, even
    // for sample -32768.
    m_values[indexOf(line)].store(std::clamp(value, kMinimum, kMaximum), std::memory_order_relaxed);
}

bool VolumeService::setSliderPosition(Line line, int position)
{
    if (m_available)
        setValue(line, valueForSlider(position));
    return true;
}

void VolumeService::applyProgramVolumes(const model::CDisplay& display)
{
    // A damaged file may hold any number; only -1 means "no volume stored".
    if (display.waveVolume != -1)
        setValue(Line::Wave, display.waveVolume);
    if (display.midiVolume != -1)
        setValue(Line::Midi, display.midiVolume);
}

void VolumeService::storeProgramVolumes(model::CDisplay& display) const
{
    display.waveVolume = value(Line::Wave);
    display.midiVolume = value(Line::Midi);
}

} // namespace glimra::sound
