#include "SoundSettingsState.h"

namespace glimra::editor {

namespace {

int entryOrNone(std::int32_t entry, std::size_t count)
{
    return entry >= 0 && static_cast<std::size_t>(entry) < count ? entry : -1;
}

} // namespace

SoundSettingsState::SoundSettingsState(const SoundSettings& sound, std::vector<std::string> patternNames,
                                       int patternCount, EditorPrompts& prompts)
    : m_sound(sound), m_patternCount(patternCount), m_prompts(prompts), m_options(sound.options)
{
    for (std::string& name : patternNames) {
        if (name.empty() || m_names.size() == kMaxNames)
            break;
        m_names.push_back(std::move(name));
    }
    m_patternEntry = entryOrNone(sound.pattern, m_names.size());
    m_octaveEntry = entryOrNone(sound.octave + 2, 5);
    m_noteEntry = entryOrNone(sound.note, 12);
}

void SoundSettingsState::clickWaveOutput(std::int32_t bit)
{
    if (isTicked(bit))
        m_options &= ~bit;
    else
        m_options = (m_options & ~(kBinaural | kOgg | kWave)) | bit;
}

void SoundSettingsState::clickBinaural()
{
    clickWaveOutput(kBinaural);
}

void SoundSettingsState::clickOgg()
{
    clickWaveOutput(kOgg);
}

void SoundSettingsState::clickWave()
{
    clickWaveOutput(kWave);
}

void SoundSettingsState::clickMidi()
{
    if (isTicked(kMidi))
        m_options &= ~kMidi;
    else if (m_patternCount > 13)
        m_prompts.inform({report::Cause::SoundMidiNeedsFewerPatterns, {}});
    else
        m_options |= kMidi;
}

std::optional<SoundSettings> SoundSettingsState::accept(MissingFile* missing)
{
    const auto refuse = [&](report::Cause cause, MissingFile which) {
        if (missing != nullptr)
            *missing = which;
        m_prompts.inform({cause, {}}, EditorPrompts::Icon::Question);
        return std::nullopt;
    };
    if (isTicked(kMidi) && m_sound.midiFile.empty())
        return refuse(report::Cause::SoundNoMidiFileGiven, MissingFile::Midi);
    if (isTicked(kOgg) && m_sound.oggFile.empty())
        return refuse(report::Cause::SoundNoOggFileGiven, MissingFile::Ogg);
    if (isTicked(kWave) && m_sound.waveFile.empty())
        return refuse(report::Cause::SoundNoWaveFileGiven, MissingFile::Wave);
    if (missing != nullptr)
        *missing = MissingFile::None;
    SoundSettings out = m_sound;
    out.options = m_options;
    out.pattern = isTicked(kBinaural) ? m_patternEntry : -1;
    // A list with nothing chosen (a stored octave or note outside the lists) keeps the
    // program's value rather than inventing one.
    if (m_octaveEntry >= 0)
        out.octave = m_octaveEntry - 2;
    if (m_noteEntry >= 0)
        out.note = m_noteEntry;
    return out;
}

} // namespace glimra::editor
