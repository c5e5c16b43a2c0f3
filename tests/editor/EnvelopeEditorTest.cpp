/*
 * Drives the envelope editor directly, without a script, over a one-pattern program with flat
 * envelopes. A Fixture ties the model, recorded prompts, dialog state and editor together. The
 * tests call the editor as the mouse and the fields would, then read the result from the editor,
 * the shared state or the envelope's nodes. The last test also checks the selection dialog's
 * fields on their own, without an editor.
 */
#include "editor/EnvelopeEditor.h"

#include "RecordingPrompts.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace glimra;
using namespace glimra::editor;

namespace {

// A program of one pattern whose envelopes run flat at the given values over duration.
std::unique_ptr<CEdDisplay> programOf(std::int32_t duration, std::int32_t period = 250,
                                      std::int32_t level = 100)
{
    auto model = std::make_unique<CEdDisplay>();
    model->duration = duration;
    auto p = std::make_unique<CEdProgram>("Waves", duration);
    for (int k = 0; k < kEdEnvelopeCount; ++k) {
        // Flicker holds a period and the other kinds a level, so they need separate values. The
        // default period of 250 is a typed rate of 4.
        const std::int32_t v = k == kEdFlicker ? period : level;
        p->envelope(k).setNode(0, v);
        p->envelope(k).setNode(duration, v);
    }
    model->appendPattern(std::move(p));
    return model;
}

struct Fixture
{
    explicit Fixture(std::int32_t duration, std::int32_t position = 0)
        : model(programOf(duration)), state(*model, {}, position, prompts), editor(state, random)
    {}
    // The order matters: the state is built from the model and prompts, and the editor from the
    // state and random, so each must come after what it uses.
    std::unique_ptr<CEdDisplay> model;
    RecordingPrompts prompts;
    EditorRandom random;
    EditProgramState state;
    EnvelopeEditor editor;
};

} // namespace

TEST(EnvelopeEditor, typedValuesAreStoredAtTheCursorWithinTheKindsRange)
{
    struct Case
    {
        int kind;
        const char* text;
        FieldOutcome outcome;
        std::int32_t stored;
    };
    // A flicker text is turned into 1000 / rate and kept within 50 to 1000: 25 would give 40 and
    // is stored as 50, 0.5 would give 2000 and is stored as 1000. Zero has no period and is
    // restored. Levels are held within 0 to 255.
    const Case cases[] = {
        {0, "4", FieldOutcome::Taken, 250},         {0, "25", FieldOutcome::Taken, 50},
        {0, "0.5", FieldOutcome::Taken, 1000},      {0, "0", FieldOutcome::Restored, 250},
        {0, "4.000", FieldOutcome::Unchanged, 250}, {2, "300", FieldOutcome::Taken, 255},
        {2, "-4", FieldOutcome::Taken, 0},          {2, "", FieldOutcome::Restored, 100},
    };
    for (const Case& c : cases) {
        Fixture f(60000, 30000);
        f.editor.chooseKind(c.kind);
        EXPECT_EQ(f.editor.typeValue(c.text), c.outcome) << c.text;
        EXPECT_EQ(f.editor.valueAtCursor(), c.stored) << c.text;
        // Only a stored value marks the program as changed. Typing 4.000 over a rate of 4 does
        // not.
        EXPECT_EQ(f.state.changed(), c.outcome == FieldOutcome::Taken) << c.text;
    }

    Fixture top(60000);
    top.editor.chooseKind(0);
    top.editor.typeValue("20");
    top.editor.stepValue(true); // already at the top of the graph
    EXPECT_EQ(top.editor.valueAtCursor(), 50);
    // Up on the graph means a faster flicker and so a shorter period. Stepping down from the top
    // therefore raises 50 to 51.
    top.editor.stepValue(false);
    EXPECT_EQ(top.editor.valueAtCursor(), 51);
}

TEST(EnvelopeEditor, zoomShowsTheMinuteAroundTheCursor)
{
    Fixture f(150000, 130000);
    f.editor.toggleZoom();
    // The window is a whole minute even when the program ends inside it: 130000 falls in 120000 to
    // 180000, though the duration is 150000.
    EXPECT_EQ(f.state.envelopeView().viewStart, 120000);
    EXPECT_EQ(f.state.envelopeView().viewEnd, 180000);
    // Beyond 2:30 the graph has no points.
    const auto curve = f.editor.curve(kEdRed);
    // endX is one past the last drawn column, so the column before it is still within the program.
    EXPECT_EQ(f.editor.mapping().xToTime(curve.endX - 1) <= 150000, true);
    EXPECT_GT(f.editor.mapping().xToTime(curve.endX), 150000);
    f.editor.cursorToViewEnd();
    EXPECT_EQ(f.state.envelopeView().cursor, 150000);

    // A cursor right at the end would start a minute with nothing in it, so the last minute before
    // the end is shown.
    Fixture end(120000, 120000);
    end.editor.toggleZoom();
    EXPECT_EQ(end.state.envelopeView().viewStart, 60000);
    EXPECT_EQ(end.state.envelopeView().viewEnd, 120000);
}

TEST(EnvelopeEditor, theMouseClicksOrDragsAndTheCursorFieldTakesMinutesAndSeconds)
{
    Fixture f(60000);
    const GraphMapping g = f.editor.mapping();
    f.editor.pressAt(100);
    f.editor.releaseAt(100, true);
    EXPECT_FALSE(f.editor.hasSelection());
    EXPECT_EQ(f.state.envelopeView().cursor, g.xToTime(100));

    // Dragging either way must give the same range, with the cursor at its earlier end.
    for (const auto& [from, to] : {std::pair{200, 60}, std::pair{60, 200}}) {
        f.editor.pressAt(from);
        f.editor.dragTo(to);
        f.editor.releaseAt(to, true);
        EXPECT_TRUE(f.editor.hasSelection());
        EXPECT_EQ(f.editor.selectionStart(), g.xToTime(60));
        EXPECT_EQ(f.editor.selectionEnd(), g.xToTime(200));
        EXPECT_EQ(f.state.envelopeView().cursor, g.xToTime(60));
        EXPECT_TRUE(f.editor.selectionButtonsEnabled());
        EXPECT_FALSE(f.editor.pasteEnabled());
    }
    // A drag beyond the graph's right end stops at the program's end.
    f.editor.pressAt(60);
    f.editor.dragTo(400);
    f.editor.releaseAt(400, false);
    EXPECT_EQ(f.editor.selectionEnd(), 60000);

    // The cursor keeps whole seconds: the half second is dropped and the field shows 5.000.
    EXPECT_EQ(f.editor.typeCursor("0:05.500"), FieldOutcome::Taken);
    EXPECT_EQ(f.state.envelopeView().cursor, 5000);
    EXPECT_EQ(f.editor.cursorFieldText(), "0:05.000");
    EXPECT_EQ(f.editor.typeCursor("2:00"), FieldOutcome::Restored); // beyond the duration
    EXPECT_EQ(f.editor.typeCursor("x"), FieldOutcome::Restored);
}

TEST(EnvelopeEditor, pasteIsEnabledByCopyingAndByTheKindsSetUpAndRefusedWhenItsClipboardIsEmpty)
{
    Fixture f(60000);
    f.editor.dragSelect(10000, 20000);
    f.editor.copy(); // the level clipboard
    EXPECT_TRUE(f.editor.pasteEnabled());
    f.editor.dragSelect(30000, 40000);
    // The clipboard is still full here. A selection disables pasting, and the click below does not
    // enable it again; choosing a kind does.
    EXPECT_FALSE(f.editor.pasteEnabled());
    f.editor.clickAt(5000);
    EXPECT_FALSE(f.editor.pasteEnabled());
    f.editor.chooseKind(1); // contrast shares the level clipboard
    EXPECT_TRUE(f.editor.pasteEnabled());

    f.editor.chooseKind(0);
    EXPECT_FALSE(f.editor.pasteEnabled());
    // Flicker has a clipboard of its own, still empty, so a direct call must answer with a prompt.
    f.editor.paste();
    EXPECT_EQ(f.prompts.texts(), std::vector<std::string>{"Nothing to paste"});

    Fixture cut(60000);
    cut.editor.chooseKind(0);
    cut.editor.selectAll();
    cut.editor.cut();
    // Cutting everything leaves the longest period, 1000, at both ends.
    EXPECT_EQ(cut.state.current().envelope(kEdFlicker).nodes(), (NodeList{{0, 1000}, {60000, 1000}}));
    EXPECT_TRUE(cut.state.changed());
}

TEST(EnvelopeEditor, theSwatchShowsTheOnAndOffColoursAtTheCursorSwappedByReverse)
{
    Fixture f(60000);
    CEdProgram& p = f.state.current();
    p.envelope(kEdRed).setNode(0, 200);
    p.envelope(kEdGreen).setNode(0, 100);
    p.envelope(kEdBlue).setNode(0, 0);
    p.envelope(kEdContrast).setNode(0, 128);
    EXPECT_EQ(f.editor.swatch().upper, (Rgb{200, 100, 0}));
    // A contrast of 128 leaves 127 of 255: 200 * 127 / 255 is 99.6, cut to 99, and 100 gives 49.
    EXPECT_EQ(f.editor.swatch().lower, (Rgb{99, 49, 0}));
    f.state.toggleReverse();
    EXPECT_EQ(f.editor.swatch().upper, (Rgb{99, 49, 0}));
}

TEST(EnvelopeEditor, theSelectionEditRestoresItsSnapshotOnResetAndCancel)
{
    Fixture f(60000);
    CEdEnvelope& red = f.state.current().envelope(kEdRed);
    // With this node the line reads 100 + 66 = 166 at 10000 and 200 - 11 = 189 at 20000, the
    // fractions being dropped from the differences.
    red.setNode(15000, 200);
    // The range comes back with its values pinned by nodes at its two ends.
    const NodeList before{{0, 100}, {10000, 166}, {15000, 200}, {20000, 189}, {60000, 100}};
    f.editor.dragSelect(10000, 20000);
    f.editor.openSelectionEdit();
    EXPECT_EQ(f.editor.selectionEditTitle(), "From 0:10 to 0:20");

    f.editor.rampSelection(0, 255);
    f.editor.invertSelection();
    f.editor.randomizeSelection(5);
    // Shows that the edits did something, without which the reset would prove nothing.
    EXPECT_NE(red.nodes(), before);
    f.editor.resetSelection();
    EXPECT_EQ(red.nodes(), before);

    f.editor.randomWalkSelection(30);
    EXPECT_EQ(f.prompts.texts(), std::vector<std::string>{"Grain size is larger than selected range"});
    f.editor.fractalizeSelection(2);
    f.editor.cancelSelectionEdit();
    EXPECT_EQ(red.nodes(), before);
    // The selected nodes keep their times in the program, and cancelling leaves them on the
    // clipboard.
    EXPECT_EQ(f.editor.clipboard(), (NodeList{{10000, 166}, {15000, 200}, {20000, 189}}));

    SelectionEditFields flicker(true);
    // The ramp starts at the middle of 50 to 1000, a period of 525, and 1000 / 525 is shown as
    // 1.905.
    EXPECT_EQ(flicker.rampText(0), "1.905");
    EXPECT_EQ(flicker.timeNudgeText(), "+0.00 secs");
    // Counting down raises the nudge, so -1 is shown as a positive step.
    flicker.countTimeNudge(-1);
    flicker.countValueNudge(-1);
    EXPECT_EQ(flicker.timeNudgeText(), "+0.01 secs");
    EXPECT_EQ(flicker.valueNudgeText(), "+1");
    for (const char* bad : {"0", "61", "1.5", "", "x"}) {
        flicker.typeGrain(bad);
        EXPECT_FALSE(flicker.grain()) << bad;
    }
    flicker.typeGrain("60");
    EXPECT_EQ(flicker.grain(), 60);
    flicker.stepRamp(0, true);
    EXPECT_EQ(flicker.rampStart(), 524);
}
