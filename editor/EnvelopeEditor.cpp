/*
 * Turns mouse actions, typed text and selection commands into changes to the current pattern's
 * envelopes and to the view held in the shared state. Pixels become times through a mapping built
 * from the view, and times are limited to the program's duration. A selection must be set before
 * copy, cut or a transform, because these work on the stored start and end times. Edits go through
 * free functions that are handed the envelope, the selection and the clipboard of the kind shown,
 * after which the state is marked as changed. A snapshot taken when selection editing opens allows
 * the range to be put back. The separate fields class holds just the numbers and texts of that
 * dialog.
 */
#include "EnvelopeEditor.h"

#include "TimeText.h"

#include <algorithm>
#include <cstdio>

namespace glimra::editor {

namespace {

constexpr std::int32_t kMinute = 60000;

} // namespace

EnvelopeEditor::EnvelopeEditor(EditProgramState& state, EditorRandom& random)
    : m_state(state), m_random(random)
{
    m_cursorPosition = mapping().timeToX(m_state.envelopeView().cursor);
}

void EnvelopeEditor::setGraphSize(int width, int height)
{
    m_width = width;
    m_height = height;
    m_cursorPosition = mapping().timeToX(m_state.envelopeView().cursor);
}

// Built anew on each call, so it follows a changed view or graph size; a copy kept across such a
// change would be stale.
GraphMapping EnvelopeEditor::mapping() const
{
    const EnvelopeView& view = m_state.envelopeView();
    return {m_width, m_height, view.viewStart, view.viewEnd};
}

int EnvelopeEditor::shownEnvelope() const
{
    // The qualifier is needed: inside the class the plain name finds this member function, not the
    // free one that takes the view.
    return editor::shownEnvelope(m_state.envelopeView());
}

const CEdEnvelope* EnvelopeEditor::envelope() const
{
    return m_state.hasCurrentPattern() ? &m_state.current().envelope(shownEnvelope()) : nullptr;
}

// Null while there is no current pattern, so callers test it first. The pointer leads into the
// current pattern; fetch it again after the pattern or the kind may have changed.
CEdEnvelope* EnvelopeEditor::envelope()
{
    return m_state.hasCurrentPattern() ? &m_state.current().envelope(shownEnvelope()) : nullptr;
}

KindRange EnvelopeEditor::range() const
{
    return kindRange(showsFlicker());
}

// Contrast and the three colours share one clipboard, so nodes copied from red can be pasted into
// contrast. Flicker has its own because its values are periods with a different range.
const NodeList& EnvelopeEditor::clipboard() const
{
    return showsFlicker() ? m_flickerClipboard : m_levelClipboard;
}

NodeList& EnvelopeEditor::kindClipboard()
{
    return showsFlicker() ? m_flickerClipboard : m_levelClipboard;
}

const NodeList& EnvelopeEditor::snapshot() const
{
    return showsFlicker() ? m_flickerSnapshot : m_levelSnapshot;
}

NodeList& EnvelopeEditor::kindSnapshot()
{
    return showsFlicker() ? m_flickerSnapshot : m_levelSnapshot;
}

SelectionRange EnvelopeEditor::selectionRange() const
{
    return {m_selectionStart, m_selectionEnd, m_state.envelopeView().cursor, m_state.model().duration};
}

std::int32_t EnvelopeEditor::valueAtCursor() const
{
    const CEdEnvelope* e = envelope();
    return e != nullptr ? e->valueAt(m_state.envelopeView().cursor) : 0;
}

std::string EnvelopeEditor::valueFieldText() const
{
    return valueText(valueAtCursor(), showsFlicker());
}

std::string EnvelopeEditor::cursorFieldText() const
{
    return formatMinutesSecondsMillis(m_state.envelopeView().cursor);
}

std::string EnvelopeEditor::envelopeName() const
{
    const EnvelopeView& view = m_state.envelopeView();
    if (view.kind == 0)
        return "Flicker";
    if (view.kind == 1)
        return "Contrast";
    static const char* const kColours[] = {"Red", "Green", "Blue"};
    // The clamp keeps an out-of-range colour from indexing past the three names.
    return kColours[std::clamp(view.colour, 0, 2)];
}

// Samples the envelope once per pixel column from x = 8 to width - 9. With width 288 that is 8 to
// 279, and endX stays 280 if no column is cut off. Without a pattern the list of rows is empty.
EnvelopeEditor::Curve EnvelopeEditor::curve(int envelopeIndex) const
{
    Curve c;
    c.endX = m_width - 8;
    if (!m_state.hasCurrentPattern())
        return c;
    const EnvelopeView& view = m_state.envelopeView();
    const CEdEnvelope& e = m_state.current().envelope(envelopeIndex);
    const GraphMapping g = mapping();
    const bool flicker = envelopeIndex == kEdFlicker;
    for (int x = 8; x <= m_width - 9; ++x) {
        // The time under x, as the graph reads it, beyond the view's end only by rounding.
        const double q = (static_cast<double>(x) - 8) / (m_width - 16);
        // The sum is done in 64 bits so that large view times can't overflow. For a view of 0 to
        // 60000 ms and width 288, x = 144 gives q = 136 / 272 = 0.5, so t = 30000.
        const auto t = static_cast<std::int64_t>(view.viewStart) +
                       static_cast<std::int64_t>(q * (static_cast<double>(view.viewEnd) - view.viewStart));
        if (t > view.viewEnd || t > m_state.model().duration) {
            c.endX = x;
            break;
        }
        c.ys.push_back(g.valueToY(e.valueAt(static_cast<std::int32_t>(t)), flicker, flicker ? 50 : 255,
                                  flicker ? 1000 : 0));
    }
    return c;
}

// Relies on the order valuesAtCursor() fills: 1 to 3 are the colours, 4 is the contrast from which
// the off colour is worked out. A pattern with reverse set swaps the halves.
EnvelopeEditor::Swatch EnvelopeEditor::swatch() const
{
    const auto v = valuesAtCursor();
    const Rgb on{v[1], v[2], v[3]};
    const Rgb off = offColour(on, v[4]);
    // The pattern test must come first, as current() is read only when there is one.
    const bool reversed = m_state.hasCurrentPattern() && m_state.current().reverse != 0;
    return reversed ? Swatch{off, on} : Swatch{on, off};
}

std::array<std::int32_t, 5> EnvelopeEditor::valuesAtCursor() const
{
    std::array<std::int32_t, 5> values{};
    if (!m_state.hasCurrentPattern())
        return values;
    const CEdProgram& p = m_state.current();
    const std::int32_t t = m_state.envelopeView().cursor;
    values[0] = p.envelope(kEdFlicker).valueAt(t);
    values[1] = p.envelope(kEdRed).valueAt(t);
    values[2] = p.envelope(kEdGreen).valueAt(t);
    values[3] = p.envelope(kEdBlue).valueAt(t);
    values[4] = p.envelope(kEdContrast).valueAt(t);
    return values;
}

// Moves the time and the up-down's pixel position together. It does no limiting, so a caller has
// to pass a time that is already within range.
void EnvelopeEditor::setCursor(std::int32_t t)
{
    m_state.envelopeView().cursor = t;
    m_cursorPosition = mapping().timeToX(t);
}

void EnvelopeEditor::setUpKind(int kind)
{
    // The state's set-up has to run first: clipboard() and mapping() below read the view, and
    // would otherwise answer for the previous kind.
    m_state.setUpKind(kind);
    m_pasteEnabled = !clipboard().empty();
    m_cursorPosition = mapping().timeToX(m_state.envelopeView().cursor);
}

void EnvelopeEditor::chooseKind(int kind)
{
    setUpKind(kind);
}

void EnvelopeEditor::chooseColour(int colour)
{
    // No set-up is needed here, since the colours share a clipboard and "Paste" therefore stays as
    // it is.
    m_state.envelopeView().colour = colour;
}

void EnvelopeEditor::kindSetUp()
{
    setUpKind(m_state.envelopeView().kind);
}

void EnvelopeEditor::toggleZoom()
{
    EnvelopeView& view = m_state.envelopeView();
    // Flipped before setUpKind() so that the set-up works with the new zoom. The selection is
    // dropped because its pixel positions belong to the old view.
    view.zoom = !view.zoom;
    m_selectionButtons = false;
    view.selectionStartX = view.selectionEndX = 0;
    m_selected = false;
    setUpKind(view.kind);
}

void EnvelopeEditor::clickAt(std::int32_t t)
{
    t = std::clamp(t, 0, m_state.model().duration);
    if (t != m_state.envelopeView().cursor)
        setCursor(t);
    m_selected = false;
    m_selectionButtons = false;
}

// Accepts the two times in either order. With a duration of 8000, a drag from 9000 to 4000 selects
// 4000 to 8000 and puts the cursor at 4000.
void EnvelopeEditor::dragSelect(std::int32_t from, std::int32_t to)
{
    const std::int32_t duration = m_state.model().duration;
    m_selectionStart = std::min(from, to);
    m_selectionEnd = std::min(std::max(from, to), duration);
    m_selected = true;
    EnvelopeView& view = m_state.envelopeView();
    view.selectionStartX = mapping().timeToX(m_selectionStart);
    view.selectionEndX = mapping().timeToX(m_selectionEnd);
    const std::int32_t t = std::min(m_selectionStart, duration);
    if (t != view.cursor)
        setCursor(t);
    m_selectionButtons = true;
    // Stays off while the range is freshly selected; copy(), cut() or a set-up of the kind turns
    // it on again.
    m_pasteEnabled = false;
}

void EnvelopeEditor::pressAt(int x)
{
    EnvelopeView& view = m_state.envelopeView();
    view.selectionStartX = view.selectionEndX = x;
}

void EnvelopeEditor::dragTo(int x)
{
    EnvelopeView& view = m_state.envelopeView();
    view.drag = true;
    view.selectionEndX = x;
}

// Outside the graph a release only ends a drag already under way; a plain press is ignored.
// Inside, a release on the pressed column counts as a click, even if the mouse moved away and came
// back.
void EnvelopeEditor::releaseAt(int x, bool insideGraph)
{
    EnvelopeView& view = m_state.envelopeView();
    if (!insideGraph) {
        if (view.drag) {
            view.drag = false;
            finishDrag(x);
        }
        return;
    }
    view.drag = false;
    if (x == view.selectionStartX) {
        clickAt(mapping().xToTime(x));
        return;
    }
    finishDrag(x);
}

// The release position is not used: the ends are the columns pressAt() and dragTo() left in the
// view, sorted here so that dragging leftwards works too.
void EnvelopeEditor::finishDrag(int)
{
    EnvelopeView& view = m_state.envelopeView();
    const GraphMapping g = mapping();
    const int low = std::min(view.selectionStartX, view.selectionEndX);
    const int high = std::max(view.selectionStartX, view.selectionEndX);
    const std::int32_t duration = m_state.model().duration;
    // The cursor's column is held to the drawn area, 8 to 279 for width 288. The inner max keeps
    // the upper bound from falling below 8 in a very narrow graph, which std::clamp does not
    // allow.
    const std::int32_t t = std::min(g.xToTime(std::clamp(low, 8, std::max(8, m_width - 9))), duration);
    if (t != view.cursor)
        setCursor(t);
    m_selectionStart = g.xToTime(low);
    m_selectionEnd = std::min(g.xToTime(high), duration);
    m_selected = true;
    m_selectionButtons = true;
    m_pasteEnabled = false;
}

void EnvelopeEditor::cursorToViewStart()
{
    setCursor(m_state.envelopeView().viewStart);
}

void EnvelopeEditor::cursorToViewEnd()
{
    setCursor(std::min(m_state.envelopeView().viewEnd, m_state.model().duration));
}

void EnvelopeEditor::stepCursor(int step)
{
    const int position = m_cursorPosition + step;
    if (position < 0 || position > m_width - 1)
        return;
    // The stepped column is stored as it is instead of being worked out again from the time, so
    // rounding between pixels and milliseconds can't swallow a step. A step that would leave the
    // graph is ignored, not shortened.
    m_cursorPosition = position;
    const std::int32_t t = std::min(mapping().xToTime(position), m_state.model().duration);
    m_state.envelopeView().cursor = t;
}

FieldOutcome EnvelopeEditor::typeCursor(std::string_view text)
{
    if (text == cursorFieldText())
        return FieldOutcome::Unchanged;
    const auto t = parseMinutesSeconds(text);
    if (!t || *t == m_state.envelopeView().cursor || *t > m_state.model().duration)
        return FieldOutcome::Restored;
    setCursor(static_cast<std::int32_t>(*t));
    return FieldOutcome::Taken;
}

FieldOutcome EnvelopeEditor::typeValue(std::string_view text)
{
    // Compared as text before parsing: leaving the field untouched must not set a node, and a rate
    // rounded for display might not read back as the same period.
    if (text == valueFieldText())
        return FieldOutcome::Unchanged;
    const auto value = readValueText(text, showsFlicker());
    CEdEnvelope* e = envelope();
    if (!value || e == nullptr)
        return FieldOutcome::Restored;
    e->setNode(m_state.envelopeView().cursor, *value);
    m_state.setChanged();
    return FieldOutcome::Taken;
}

void EnvelopeEditor::stepValue(bool up)
{
    CEdEnvelope* e = envelope();
    if (e == nullptr)
        return;
    const KindRange kind = range();
    // For flicker the top of the graph is the shortest period.
    const int step = (up ? 1 : -1) * (kind.flicker ? -1 : 1);
    // Stepping up turns a flicker period of 100 into 99 but a level of 100 into 101. At the end of
    // the range the value stays, yet a node is still set at the cursor and the state is marked as
    // changed.
    const std::int64_t next =
        std::clamp<std::int64_t>(std::int64_t{valueAtCursor()} + step, kind.low, kind.high);
    e->setNode(m_state.envelopeView().cursor, static_cast<std::int32_t>(next));
    m_state.setChanged();
}

void EnvelopeEditor::selectAll()
{
    EnvelopeView& view = m_state.envelopeView();
    view.selectionStartX = 8;
    view.selectionEndX = m_width - 8;
    // When zoomed, the cursor goes back to the start of its minute, for example from 95000 to
    // 60000; otherwise it goes to 0.
    setCursor(view.zoom ? view.cursor / kMinute * kMinute : 0);
    const GraphMapping g = mapping();
    m_selectionStart = g.xToTime(8);
    m_selectionEnd = std::min(g.xToTime(m_width - 8), m_state.model().duration);
    m_selected = true;
    m_selectionButtons = true;
    m_pasteEnabled = false;
}

// Differs from cut() in the flag passed to takeSelection() and in leaving the state unmarked, as
// the envelope keeps its nodes.
void EnvelopeEditor::copy()
{
    if (CEdEnvelope* e = envelope())
        takeSelection(*e, m_selectionStart, m_selectionEnd, m_state.model().duration, range(), false,
                      kindClipboard());
    m_pasteEnabled = true;
}

void EnvelopeEditor::cut()
{
    if (CEdEnvelope* e = envelope())
        takeSelection(*e, m_selectionStart, m_selectionEnd, m_state.model().duration, range(), true,
                      kindClipboard());
    m_pasteEnabled = true;
    m_state.setChanged();
}

void EnvelopeEditor::paste()
{
    // Tests the clipboard itself, not the button's flag, so a call made without the button is
    // answered with the message too.
    if (clipboard().empty()) {
        m_state.prompts().inform({report::Cause::EditorNothingToPaste, {}});
        return;
    }
    if (CEdEnvelope* e = envelope())
        pasteNodes(*e, kindClipboard(), m_state.envelopeView().cursor, m_state.model().duration);
    m_state.setChanged();
}

void EnvelopeEditor::takeSnapshot()
{
    if (CEdEnvelope* e = envelope())
        takeSelection(*e, m_selectionStart, m_selectionEnd, m_state.model().duration, range(), false,
                      kindSnapshot());
}

void EnvelopeEditor::openSelectionEdit()
{
    takeSnapshot();
}

std::string EnvelopeEditor::selectionEditTitle() const
{
    const NodeList& s = snapshot();
    // The snapshot's first and last node times take precedence over the selection; the latter
    // serves only when the snapshot is empty. A start of 65000 ms shows as 1:05.
    const std::int32_t start = s.empty() ? m_selectionStart : s.front().time;
    const std::int32_t end = s.empty() ? m_selectionEnd : s.back().time;
    char text[64];
    std::snprintf(text, sizeof text, "From %d:%02d to %d:%02d", start / kMinute, (start / 1000) % 60,
                  end / kMinute, (end / 1000) % 60);
    return text;
}

// Shared end of the selection transforms: only Done marks the state as changed, and a grain that
// is too large is reported to the user instead.
void EnvelopeEditor::afterTransform(TransformOutcome outcome)
{
    switch (outcome) {
    case TransformOutcome::Done:
        m_state.setChanged();
        break;
    case TransformOutcome::Unchanged:
        break;
    case TransformOutcome::GrainTooLarge:
        m_state.prompts().inform({report::Cause::EditorGrainTooLarge, {}});
        break;
    case TransformOutcome::WalkGrainTooLarge:
        m_state.prompts().inform({report::Cause::EditorWalkGrainTooLarge, {}});
        break;
    }
}

void EnvelopeEditor::rampSelection(std::int32_t from, std::int32_t to)
{
    if (CEdEnvelope* e = envelope())
        afterTransform(rampRange(*e, selectionRange(), range(), from, to, kindClipboard()));
}

void EnvelopeEditor::restoreSnapshot()
{
    // Overwrites the clipboard of this kind, so whatever was copied earlier is gone. The paste
    // goes to the cursor, which selecting a range moves to its start.
    kindClipboard() = std::move(kindSnapshot());
    // A moved-from list has no guaranteed content, so it is emptied explicitly.
    kindSnapshot().clear();
    if (CEdEnvelope* e = envelope())
        pasteNodes(*e, kindClipboard(), m_state.envelopeView().cursor, m_state.model().duration);
    m_state.setChanged();
}

// Restoring empties the snapshot, so a new one is taken at once; without it a later reset or
// cancel would have nothing to put back.
void EnvelopeEditor::resetSelection()
{
    restoreSnapshot();
    takeSnapshot();
}

void EnvelopeEditor::cancelSelectionEdit()
{
    restoreSnapshot();
}

void EnvelopeEditor::nudgeSelectionValues(int step)
{
    if (CEdEnvelope* e = envelope())
        afterTransform(nudgeValues(*e, selectionRange(), range(), step, kindClipboard()));
}

void EnvelopeEditor::nudgeSelectionTimes(int step)
{
    if (CEdEnvelope* e = envelope())
        afterTransform(nudgeTimes(*e, selectionRange(), range(), step, kindClipboard()));
}

void EnvelopeEditor::invertSelection()
{
    if (CEdEnvelope* e = envelope())
        afterTransform(invertRange(*e, selectionRange(), range(), kindClipboard()));
}

void EnvelopeEditor::reverseSelection()
{
    if (CEdEnvelope* e = envelope())
        afterTransform(reverseRange(*e, selectionRange(), range(), kindClipboard()));
}

void EnvelopeEditor::randomizeSelection(int grainSeconds)
{
    if (CEdEnvelope* e = envelope())
        afterTransform(
            randomizeRange(*e, selectionRange(), range(), grainSeconds, m_random, kindClipboard()));
}

void EnvelopeEditor::fractalizeSelection(int grainSeconds)
{
    if (CEdEnvelope* e = envelope())
        afterTransform(
            fractalizeRange(*e, selectionRange(), range(), grainSeconds, m_random, kindClipboard()));
}

void EnvelopeEditor::randomWalkSelection(int grainSeconds)
{
    if (CEdEnvelope* e = envelope())
        afterTransform(
            randomWalkRange(*e, selectionRange(), range(), grainSeconds, m_random, kindClipboard()));
}

SelectionEditFields::SelectionEditFields(bool flicker) : m_flicker(flicker)
{
    // Both ramp ends start mid-range: 525 is halfway between periods 50 and 1000, and 127 is half
    // of 255 rounded down.
    m_ramp[0] = m_ramp[1] = flicker ? 525 : 127;
}

std::string SelectionEditFields::rampText(int which) const
{
    return valueText(m_ramp[which], m_flicker);
}

// The index must be 0 or 1 and is not checked. Up lowers a flicker period, 525 to 524, but raises
// a level, 127 to 128, and both stop at the kind's limits.
void SelectionEditFields::stepRamp(int which, bool up)
{
    const KindRange kind = kindRange(m_flicker);
    const int step = (up ? 1 : -1) * (m_flicker ? -1 : 1);
    m_ramp[which] = std::clamp(m_ramp[which] + step, kind.low, kind.high);
}

FieldOutcome SelectionEditFields::typeRamp(int which, std::string_view text)
{
    if (text == rampText(which))
        return FieldOutcome::Unchanged;
    const auto value = readValueText(text, m_flicker);
    if (!value)
        return FieldOutcome::Restored;
    m_ramp[which] = *value;
    return FieldOutcome::Taken;
}

// Accepts outer spaces and one plus sign before the digits, so " +07 " gives 7. Empty text, "0",
// "61" and "0007" give nothing.
std::optional<int> SelectionEditFields::grain() const
{
    std::string_view t = m_grainText;
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    // The limit of three characters and the digit test also guarantee that std::stoi below neither
    // throws nor overflows.
    if (t.empty() || t.size() > 3 ||
        !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int g = std::stoi(std::string(t));
    if (g < 1 || g > 60)
        return std::nullopt;
    return g;
}

void SelectionEditFields::stepGrain(int step)
{
    // Text that is no valid grain counts as 1, so a step up from it gives 2.
    const int g = grain().value_or(1);
    m_grainText = std::to_string(std::clamp(g + step, 1, 60));
}

std::string SelectionEditFields::valueNudgeText() const
{
    char text[32];
    // Steps up are counted as -1, so the total is negated for display: two steps up read "+2", and
    // no steps read "+0".
    std::snprintf(text, sizeof text, "%+d", -m_valueNudges);
    return text;
}

std::string SelectionEditFields::timeNudgeText() const
{
    char text[48];
    // Adding 0.0 turns the -0.0 of a zero total into +0.0.
    std::snprintf(text, sizeof text, "%+0.2f secs", m_timeNudges * -0.01 + 0.0);
    return text;
}

// Clears just the nudge totals; the ramp values and the grain text keep what the user entered.
void SelectionEditFields::resetTotals()
{
    m_valueNudges = 0;
    m_timeNudges = 0;
}

} // namespace glimra::editor
