#pragma once

#include "EditProgramState.h"
#include "EnvelopeOps.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimra::editor {

//! The envelope area of the Edit Program dialog without its window: the graph's time cursor,
//! value entry, zoom and selection, the two clipboards and the snapshots the Edit selection
//! dialog restores. It works on the current pattern of state and on state's envelope view;
//! the graph's widgets and `glimra-cli edit` call these operations.
class EnvelopeEditor
{
public:
    //! The graph's client size the command-line editor assumes: the dialog's graph at the
    //! dialog font's usual size.
    static constexpr int kGraphWidth = 288;
    static constexpr int kGraphHeight = 176;

    //! state and random are borrowed and must outlive the editor.
    explicit EnvelopeEditor(EditProgramState& state, EditorRandom& random = EditorRandom::shared());

    //! The graph's client area in pixels: the pixel mappings and "Sel all" use it.
    void setGraphSize(int width, int height);
    GraphMapping mapping() const;

    // What the controls show.

    //! The model index of the envelope shown, and whether it is the flicker envelope.
    int shownEnvelope() const;
    bool showsFlicker() const { return m_state.envelopeView().kind == 0; }
    const CEdEnvelope* envelope() const;
    //! The time cursor, ms.
    std::int32_t cursorTime() const { return m_state.envelopeView().cursor; }
    //! The value at the cursor, and the value field's text.
    std::int32_t valueAtCursor() const;
    std::string valueFieldText() const;
    std::string cursorFieldText() const;
    //! "Flicker", "Contrast", "Red", "Green" or "Blue".
    std::string envelopeName() const;
    //! The pixel rows of the curve of envelope index for x = 8, 9, ... until the first x that
    //! has no point (beyond the view or the program's end); that x is returned as well.
    struct Curve
    {
        std::vector<int> ys; // ys[i] is the row at x = 8 + i
        int endX = 0;        // first x without a point, or the graph's last x + 1
    };
    Curve curve(int envelopeIndex) const;
    //! The upper and lower halves of the on/off swatch at the cursor.
    struct Swatch
    {
        Rgb upper;
        Rgb lower;
    };
    Swatch swatch() const;
    //! The five values of the current pattern at the cursor, for the flicker test window:
    //! period, red, green, blue, contrast.
    std::array<std::int32_t, 5> valuesAtCursor() const;

    //! Whether a range is selected, and its times (ms).
    bool hasSelection() const { return m_selected; }
    std::int32_t selectionStart() const { return m_selectionStart; }
    std::int32_t selectionEnd() const { return m_selectionEnd; }
    //! The buttons the selection enables: "Cut", "Copy", "More..."; and "Paste".
    bool selectionButtonsEnabled() const { return m_selectionButtons; }
    bool pasteEnabled() const { return m_pasteEnabled; }
    //! The clipboard and the snapshot of the kind shown.
    const NodeList& clipboard() const;
    const NodeList& snapshot() const;

    // Kind, zoom, cursor.

    //! The combo box: 0 flicker rate, 1 contrast, 2 RGB.
    void chooseKind(int kind);
    //! The colour buttons with RGB: 0 red, 1 green, 2 blue.
    void chooseColour(int colour);
    //! The set-up of the kind after the duration changed elsewhere: ranges and "Paste".
    void kindSetUp();
    void toggleZoom();
    //! A click in the graph at time t: the cursor moves there (limited to the duration) and
    //! nothing is selected.
    void clickAt(std::int32_t t);
    //! A drag from time from to time to: the selection runs from the earlier to the later
    //! (the later limited to the duration) and the cursor moves to its start.
    void dragSelect(std::int32_t from, std::int32_t to);
    //! The graph's mouse, in its client pixels: press, move with the button held, release.
    void pressAt(int x);
    void dragTo(int x);
    void releaseAt(int x, bool insideGraph);
    std::int32_t selectionStartX() const { return m_state.envelopeView().selectionStartX; }
    std::int32_t selectionEndX() const { return m_state.envelopeView().selectionEndX; }
    //! "[<" and ">]".
    void cursorToViewStart();
    void cursorToViewEnd();
    //! The cursor's up-down: position (pixels) plus step, within the graph.
    void stepCursor(int step);
    //! The cursor field lost the focus with text in it.
    FieldOutcome typeCursor(std::string_view text);

    // Values at the cursor.

    FieldOutcome typeValue(std::string_view text);
    //! One step of the value up-down: up (towards the top of the graph) or down.
    void stepValue(bool up);

    // Selection and clipboard.

    void selectAll();
    //! "Copy" and "Cut" of the selection into the kind's clipboard.
    void copy();
    void cut();
    //! "Paste" at the cursor; refused with "Nothing to paste" for an empty clipboard.
    void paste();

    // The Edit selection dialog.

    //! "More...": snapshots the selection and opens the dialog's requests on it.
    void openSelectionEdit();
    //! "From %d:%02d to %d:%02d" of the selection's start and end.
    std::string selectionEditTitle() const;
    void rampSelection(std::int32_t from, std::int32_t to);
    void resetSelection();
    void nudgeSelectionValues(int step);
    void nudgeSelectionTimes(int step);
    void invertSelection();
    void reverseSelection();
    void randomizeSelection(int grainSeconds);
    void fractalizeSelection(int grainSeconds);
    void randomWalkSelection(int grainSeconds);
    //! "Cancel" (or the close box): the range as it was when the dialog opened, or at the
    //! last reset.
    void cancelSelectionEdit();

private:
    CEdEnvelope* envelope();
    NodeList& kindClipboard();
    NodeList& kindSnapshot();
    KindRange range() const;
    SelectionRange selectionRange() const;
    void setCursor(std::int32_t t);
    void setUpKind(int kind);
    void finishDrag(int x);
    void takeSnapshot();
    //! The range as the snapshot holds it: the snapshot moves into the clipboard and is pasted.
    void restoreSnapshot();
    void afterTransform(TransformOutcome outcome);

    EditProgramState& m_state;
    EditorRandom& m_random;
    int m_width = kGraphWidth;
    int m_height = kGraphHeight;
    int m_cursorPosition = 0; // the cursor up-down's position, pixels
    bool m_selected = false;
    std::int32_t m_selectionStart = 0;
    std::int32_t m_selectionEnd = 0;
    bool m_selectionButtons = false;
    bool m_pasteEnabled = false;
    NodeList m_flickerClipboard;
    NodeList m_levelClipboard;
    NodeList m_flickerSnapshot;
    NodeList m_levelSnapshot;
};

//! The Edit selection dialog's own fields: the ramp's two values, the grain and the nudge
//! totals, with what its read-outs show.
class SelectionEditFields
{
public:
    explicit SelectionEditFields(bool flicker);

    bool flicker() const { return m_flicker; }
    std::int32_t rampStart() const { return m_ramp[0]; }
    std::int32_t rampEnd() const { return m_ramp[1]; }
    //! The ramp edits' texts: "%.3f" of the rate for flicker, "%d" otherwise.
    std::string rampText(int which) const;
    //! One step of ramp up-down which (0 start, 1 end); up shortens a period.
    void stepRamp(int which, bool up);
    FieldOutcome typeRamp(int which, std::string_view text);
    //! The lower and upper ends of the ramp up-downs: what Minimize and Maximize ramp to.
    std::int32_t lowerEnd() const { return m_flicker ? 1000 : 0; }
    std::int32_t upperEnd() const { return m_flicker ? 50 : 255; }

    const std::string& grainText() const { return m_grainText; }
    void typeGrain(std::string_view text) { m_grainText = text; }
    //! The grain in whole seconds, 1 to 60; nothing for any other text.
    std::optional<int> grain() const;
    //! One step of the grain up-down within 1 to 60.
    void stepGrain(int step);

    //! The nudge up-downs' steps (up and right are -1) and their read-outs.
    void countValueNudge(int step) { m_valueNudges += step; }
    void countTimeNudge(int step) { m_timeNudges += step; }
    std::string valueNudgeText() const;
    std::string timeNudgeText() const;
    void resetTotals();

private:
    bool m_flicker;
    std::int32_t m_ramp[2];
    std::string m_grainText = "1";
    int m_valueNudges = 0;
    int m_timeNudges = 0;
};

} // namespace glimra::editor
