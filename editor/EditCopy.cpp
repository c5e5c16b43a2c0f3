/*
 * Carries a program into the editor's own model and back. copyForEditing splits it in two: header
 * fields and patterns go to a CEdDisplay, while sound, constrain and reserved2 go to the settings.
 * buildBack takes both halves, overwrites the display's fields, replaces its whole pattern list
 * and reports whether the duration or the layout changed.
 */
#include "EditCopy.h"

#include "model/CDisplay.h"

namespace glimra::editor {

EditCopy copyForEditing(const model::CDisplay& display)
{
    EditCopy copy;
    copy.model = std::make_unique<CEdDisplay>();
    CEdDisplay& ed = *copy.model;
    // Assigns only the header base of the display; the fields outside it are copied one by one
    // below.
    static_cast<model::DisplayHeader&>(ed) = display;

    ProgramSettings& s = copy.settings;
    s.constrain = display.constrain;
    s.sound.pattern = display.soundPattern;
    s.sound.octave = display.rootOctave;
    s.sound.note = display.rootNote;
    s.reserved2 = display.reserved2;
    s.sound.midiFile = display.midiFile;
    s.sound.options = display.soundOptions;
    s.sound.oggFile = display.oggFile;
    s.sound.waveFile = display.waveFile;

    // The first empty slot ends the copy, so programs after it are not taken over.
    for (const auto& program : display.programs) {
        if (!program)
            break;
        auto p = std::make_unique<CEdProgram>(program->name, program->duration);
        p->reverse = program->reverse;
        p->mute = program->mute;
        if (program->pattern) {
            const model::CPattern& cells = *program->pattern;
            p->pattern.name = cells.name;
            // Bounds are copied as stored, and the cells are pushed directly instead of through
            // addCell, so copying cannot widen them.
            p->pattern.bounds = cells.bounds;
            p->pattern.border = cells.border;
            p->pattern.cells.reserve(cells.cells.size());
            for (const model::CCell& c : cells.cells)
                p->pattern.cells.push_back({c.column, c.row});
        }
        for (int k = 0; k < kEdEnvelopeCount; ++k) {
            const model::CEnvelope& from = program->envelope(k);
            CEdEnvelope& to = p->envelope(k);
            to.setName(from.name());
            to.setDuration(from.duration());
            // setNode checks against the duration set just above, so that must come first. It also
            // tidies the list: nodes outside 0 to the duration are dropped, and of two nodes at
            // one time the later in the list wins.
            for (const model::CEnvNode& n : from.nodes())
                to.setNode(n.time, n.value);
        }
        ed.appendPattern(std::move(p));
    }
    return copy;
}

BuildBackChanges buildBack(model::CDisplay& display, const CEdDisplay& model, const ProgramSettings& settings)
{
    BuildBackChanges changes;
    display.name = model.name;
    display.constrain = settings.constrain;
    display.soundPattern = settings.sound.pattern;
    display.rootOctave = settings.sound.octave;
    display.rootNote = settings.sound.note;
    display.reserved2 = settings.reserved2;
    display.midiFile = settings.sound.midiFile;
    display.soundOptions = settings.sound.options;
    display.waveFile = settings.sound.waveFile;
    display.oggFile = settings.sound.oggFile;

    if (display.duration != model.duration) {
        display.duration = model.duration;
        changes.duration = true;
    }
    // Writes a grid field only when it differs, and then flags the layout: a cell width going from
    // 12 to 14 sets the flag, 12 to 12 does not.
    const auto take = [&](std::int32_t& field, std::int32_t value) {
        if (field != value) {
            field = value;
            changes.layout = true;
        }
    };
    take(display.cellWidth, model.cellWidth);
    take(display.cellHeight, model.cellHeight);
    take(display.columns, model.columns);
    take(display.rows, model.rows);
    take(display.padding, model.padding);

    // From here the duration and grid must already be the new ones, since the rebuilt programs
    // take the duration and the cells are filtered by the grid.
    display.programs.clear();
    for (std::size_t i = 0; i < model.patternCount(); ++i) {
        const CEdProgram& from = model.pattern(i);
        auto program = std::make_unique<model::CProgram>(from.name, display.duration);
        program->reverse = from.reverse;
        program->mute = from.mute;

        auto pattern = std::make_unique<model::CPattern>(from.pattern.name);
        pattern->border = from.pattern.border;
        // Any pattern with a border reports a layout change, even if the border was there before
        // the edit.
        if (pattern->border != 0)
            changes.layout = true;
        pattern->bounds = from.pattern.bounds;
        pattern->cells.reserve(from.pattern.cells.size());
        // Cells beyond the grid are left out: with 14 columns, column 13 stays and column 14 goes.
        // The editor's model keeps them, so building back with a larger grid restores them.
        for (const CEdCell& c : from.pattern.cells)
            if (c.column < display.columns && c.row < display.rows)
                pattern->addCell(c.column, c.row);
        program->pattern = std::move(pattern);

        for (int k = 0; k < kEdEnvelopeCount; ++k) {
            const CEdEnvelope& env = from.envelope(k);
            model::CEnvelope& to = program->envelope(k);
            to.setName(env.name());
            to.setDuration(env.duration());
            // An envelope shortened after its nodes were set can still hold later ones: after a
            // cut from 60000 to 30000 ms, a node at 45000 is skipped here.
            for (const CEdEnvNode& n : env.nodes())
                if (n.time <= env.duration())
                    to.addNode(n.time, n.value);
        }
        display.appendProgram(std::move(program));
    }
    return changes;
}

} // namespace glimra::editor
