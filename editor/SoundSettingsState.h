#pragma once

#include "EditCopy.h"
#include "EditorPrompts.h"

#include <optional>
#include <string>
#include <vector>

namespace glimra::editor {

//! The Sound dialog without its window: the sound options its check boxes mirror, the
//! entries chosen in its lists, the file fields, and its OK checks.
class SoundSettingsState
{
public:
    //! The "Follow pattern:" list ends at the first empty name and after 16.
    static constexpr std::size_t kMaxNames = 16;
    //! Sound options bits.
    static constexpr std::int32_t kBinaural = 1, kOgg = 2, kWave = 4, kMidi = 8;

    //! Opens on the program's sound settings, its pattern names (in order) and pattern count.
    SoundSettingsState(const SoundSettings& sound, std::vector<std::string> patternNames, int patternCount,
                       EditorPrompts& prompts);

    std::int32_t options() const { return m_options; }
    bool isTicked(std::int32_t bit) const { return (m_options & bit) != 0; }
    //! The entries of the "Follow pattern:" list.
    const std::vector<std::string>& patternNames() const { return m_names; }
    //! The selected entries; -1 for none.
    int patternEntry() const { return m_patternEntry; }
    int octaveEntry() const { return m_octaveEntry; }
    int noteEntry() const { return m_noteEntry; }
    const std::string& midiFile() const { return m_sound.midiFile; }
    const std::string& oggFile() const { return m_sound.oggFile; }
    const std::string& waveFile() const { return m_sound.waveFile; }

    //! Check box clicks: the wave outputs (binaural beat, Ogg Vorbis, wave file) exclude one
    //! another; MIDI is refused with a message in a program of more than 13 patterns.
    void clickBinaural();
    void clickOgg();
    void clickWave();
    void clickMidi();

    void choosePattern(int entry) { m_patternEntry = entry; }
    void chooseOctave(int entry) { m_octaveEntry = entry; }
    void chooseNote(int entry) { m_noteEntry = entry; }
    void setMidiFile(std::string name) { m_sound.midiFile = std::move(name); }
    void setOggFile(std::string name) { m_sound.oggFile = std::move(name); }

    //! Which file field OK found empty.
    enum class MissingFile
    {
        None,
        Midi,
        Ogg,
        Wave,
    };
    //! OK: refused with a message (and the field to take the focus) while an enabled sound has
    //! no file; otherwise the settings to hand back.
    std::optional<SoundSettings> accept(MissingFile* missing = nullptr);

private:
    void clickWaveOutput(std::int32_t bit);

    SoundSettings m_sound;
    std::vector<std::string> m_names;
    int m_patternCount = 0;
    EditorPrompts& m_prompts;
    std::int32_t m_options = 0;
    int m_patternEntry = -1;
    int m_octaveEntry = -1;
    int m_noteEntry = -1;
};

} // namespace glimra::editor
