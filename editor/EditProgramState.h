#pragma once

#include "EdModel.h"
#include "EditCopy.h"
#include "EditorPrompts.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glimra::editor {

//! The fields of the Edit Program dialog that take typed numbers and have an up-down.
enum class EditField
{
    Columns,
    Rows,
    CellWidth,
    CellHeight,
    Padding,
    Duration, // typed as m:ss; its up-down steps whole seconds
};

//! What became of a text typed into a field when the field lost the focus.
enum class FieldOutcome
{
    Unchanged, //!< the field already showed that text, or the value was the model's already
    Taken,     //!< the model took the value
    Restored,  //!< refused: the field shows its previous text again
};

//! What a release of the mouse button over a cell of the preview did.
enum class CellClick
{
    Nothing, //!< outside the grid, or a cell of another pattern
    Freed,   //!< the current pattern's cell was removed
    Added,   //!< the cell was free and now belongs to the current pattern
};

//! Keys the pattern list acts on; every other key is Other.
enum class ListKey
{
    PageUp,
    PageDown,
    Up,
    Down,
    Other,
};

//! The envelope editor's part of the dialog state: which envelope shows, the time cursor and
//! the time range shown across the graph.
struct EnvelopeView
{
    int kind = 2;            // the combo box: 0 flicker rate, 1 contrast, 2 RGB
    int colour = 0;          // with RGB: 0 red, 1 green, 2 blue
    bool zoom = false;       // one minute shown
    std::int32_t cursor = 0; // ms
    std::int32_t topValue = 255;
    std::int32_t bottomValue = 0;
    std::int32_t viewStart = 0; // ms
    std::int32_t viewEnd = 0;   // ms
    int selectionStartX = -1;   // graph pixels; -1: no selection
    int selectionEndX = -1;
    bool drag = false;
};

//! The Edit Program dialog without its window: the editor model it works on, the program's
//! settings beside it, the texts its fields show and every operation of its controls. The
//! dialog's widgets and `glimra-cli edit` call these operations and show what they leave.
//! Refusals and questions go through the prompts.
class EditProgramState
{
public:
    //! Opens the dialog on model (borrowed; it must outlive the state) with the program's
    //! settings and the play position (ms) as the first time cursor: pattern 0 current, the
    //! RGB envelopes with red shown, no selection.
    EditProgramState(CEdDisplay& model, ProgramSettings settings, std::int32_t playPosition,
                     EditorPrompts& prompts);

    CEdDisplay& model() { return m_model; }
    const CEdDisplay& model() const { return m_model; }
    const ProgramSettings& settings() const { return m_settings; }
    //! Where the operations show their refusals and ask their questions.
    EditorPrompts& prompts() { return m_prompts; }
    //! Some edit was made: OK then rebuilds the program.
    bool changed() const { return m_changed; }
    void setChanged() { m_changed = true; }
    //! The current pattern's index; no pattern is current in a model without patterns.
    int currentPattern() const { return m_current; }
    bool hasCurrentPattern() const;
    CEdProgram& current() { return m_model.pattern(static_cast<std::size_t>(m_current)); }
    const CEdProgram& current() const { return m_model.pattern(static_cast<std::size_t>(m_current)); }
    //! The largest display size, in pixels, the "Constrain" box allows while it is ticked.
    //! 64 bits wide: typed grid and cell sizes are not held to the up-downs' ranges.
    std::int64_t constrainWidth() const { return m_constrainWidth; }
    std::int64_t constrainHeight() const { return m_constrainHeight; }
    //! The most patterns the program may hold: 14, or 13 while MIDI is on.
    int maxPatterns() const;
    //! "Display width %d, height %d pixels".
    std::string displaySizeText() const;

    EnvelopeView& envelopeView() { return m_view; }
    const EnvelopeView& envelopeView() const { return m_view; }
    //! Sets up the envelope editor for combo box selection kind: the value range and the
    //! time range shown (one minute around the cursor with zoom, else the whole program).
    void setUpKind(int kind);

    // Fields. Each holds the text it shows; typing acts when the field loses the focus.

    const std::string& fieldText(EditField field) const;
    //! The field lost the focus with text in it. Duration: a text that is no time or lies
    //! outside 0:30 to 60:00 is refused with a message (the field keeps the focus). Cell
    //! size, columns, rows: below 1 is refused silently; a size beyond the constraint is
    //! refused with a message. Padding takes any other value.
    FieldOutcome typeField(EditField field, std::string_view text);
    //! One step of the field's up-down (duration: in seconds); false when refused.
    bool stepField(EditField field, int delta);
    //! "Constrain": toggles the flag and holds the display to its present size.
    void toggleConstrain();

    const std::string& programNameText() const { return m_programName; }
    //! The program name field; the model takes it at OK.
    void typeProgramName(std::string_view text) { m_programName = text; }

    const std::string& patternNameText() const { return m_patternName; }
    //! The pattern name field lost the focus with text in it: the current pattern takes it.
    void typePatternName(std::string_view text);

    // Patterns.

    //! A click on list item index: another pattern becomes current after the name field is
    //! stored. Nothing for the current one or an index outside the list.
    void clickPattern(int index);
    //! A key pressed in the pattern list.
    void pressListKey(ListKey key);
    //! "New", "Copy", "Delete", "Clear"; each may refuse or ask first.
    void newPattern();
    void copyPattern();
    void deletePattern();
    void clearCells();
    //! "Mute", "Border?" and "Reverse" of the current pattern.
    void toggleMute();
    void toggleBorder();
    void toggleReverse();

    //! The mouse button released over grid position (column, row).
    CellClick releaseOverCell(std::int32_t column, std::int32_t row);

    // Sound.

    //! The names the Sound dialog offers to follow: the patterns' names in order, at most 16.
    std::vector<std::string> patternNamesForSound() const;
    //! The Sound dialog closed with OK returning these values: each that differs is taken.
    void takeSound(const SoundSettings& sound);

    //! OK: stores the pattern name and takes the program name if it differs. The model and
    //! settings are then what the program is built back from, if changed().
    void accept();

private:
    //! "New" and "Copy"'s checks: below the most patterns and a cell still free; refused
    //! with the message otherwise.
    bool roomForAnotherPattern();
    void selectPattern(int index);
    void storePatternName();
    bool constrainAllows(std::int64_t width, std::int64_t height);
    bool constrainAllowsField(EditField field, std::int64_t value);
    void takeDuration(std::int32_t duration);
    std::int32_t& modelField(EditField field);
    void showFields();

    CEdDisplay& m_model;
    ProgramSettings m_settings;
    EditorPrompts& m_prompts;
    bool m_changed = false;
    int m_current = 0;
    std::int64_t m_constrainWidth = 0;
    std::int64_t m_constrainHeight = 0;
    EnvelopeView m_view;
    std::string m_programName;
    std::string m_patternName;
    std::string m_texts[6]; // by EditField
};

//! Sets the kind's time range for a cursor and duration, and its value range: what set up
//! kind does to the envelope view.
void setUpEnvelopeView(EnvelopeView& view, int kind, std::int32_t duration);

//! The model index (flicker, red, green, blue, contrast) of the envelope the view shows.
int shownEnvelope(const EnvelopeView& view);

} // namespace glimra::editor
