/*
 * Reads the ready-made displays through an archive and hands out independent copies of them.
 * LoadPresets fills a CPresets and returns its last index or a negative result; DisplayFromPreset
 * then builds a fresh CDisplay, going down through programs, patterns, cells, envelopes and nodes.
 * The copies own their parts, so editing one leaves the presets as loaded.
 */
#include "CPresets.h"

#include "Archive.h"

namespace glimra::model {

const ClassInfo CPresets::kClass{"CPresets", 1, [] { return std::unique_ptr<CObject>(new CPresets); }};

const char* const kPresetsMessage = "Failed to load presets from file presets.dat\n"
                                    "which should be located in the folder where\n"
                                    "Glimra was installed. This file can be\n"
                                    "recreated by repeating the installation.\n"
                                    "Program cannot continue and will terminate.\n";

void CPresets::serialize(Archive& ar)
{
    ar.ioArray(displays);
}

int LoadPresets(CPresets& presets, const std::filesystem::path& folder, std::string& error)
{
    // Cleared first, so that -1 with an empty error tells the caller that the file was read but
    // held no displays.
    error.clear();
    const std::filesystem::path path = folder / kPresetsFileName;
    try {
        FileSource source(path);
        Archive ar(source);
        presets.serialize(ar);
    } catch (const ArchiveError& e) {
        // A read can fail after some displays have arrived; dropping them leaves no half-loaded
        // list behind.
        presets.displays.clear();
        error = e.message(path.string());
        return -1;
    } catch (const FileError& e) {
        presets.displays.clear();
        error = e.what();
        return -1;
    }
    // Three displays give 2, the last valid index; none give -1, the same value as a failure.
    return static_cast<int>(presets.displays.size()) - 1;
}

std::unique_ptr<CDisplay> DisplayFromPreset(const CPresets& presets, int index)
{
    // Both ends are checked, so the -1 of a failed load yields nullptr here.
    if (index < 0 || static_cast<std::size_t>(index) >= presets.displays.size())
        return nullptr;
    const CDisplay& p = *presets.displays[static_cast<std::size_t>(index)];
    auto d = std::make_unique<CDisplay>(p.header());
    d->soundPattern = p.soundPattern;
    d->reserved2 = p.reserved2;
    d->midiFile = p.midiFile;
    d->oggFile = p.oggFile;
    d->waveFile = p.waveFile;
    d->waveVolume = p.waveVolume;
    d->midiVolume = p.midiVolume;
    d->rootNote = p.rootNote;
    d->rootOctave = p.rootOctave;
    d->soundOptions = p.soundOptions;

    for (const auto& source : p.programs) {
        auto program = std::make_unique<CProgram>(source->name, source->duration);
        program->reverse = source->reverse;
        program->mute = source->mute;
        // A preset program without a cell pattern (a damaged file) gets an empty one.
        program->pattern = std::make_unique<CPattern>(source->pattern ? source->pattern->name : "Unnamed");
        if (source->pattern) {
            program->pattern->bounds = source->pattern->bounds;
            program->pattern->border = source->pattern->border;
            for (const CCell& c : source->pattern->cells)
                program->pattern->addCell(c.column, c.row);
        }
        for (int e = 0; e < kEnvelopeCount; ++e) {
            const CEnvelope& from = source->envelope(e);
            CEnvelope& to = program->envelope(e);
            to.setName(from.name());
            // The CProgram constructor gave each envelope the program's duration; the source
            // envelope's own, which may differ, replaces it.
            to.setDuration(from.duration());
            for (const CEnvNode& n : from.nodes())
                to.addNode(n.time, n.value);
        }
        d->appendProgram(std::move(program));
    }
    return d;
}

} // namespace glimra::model
