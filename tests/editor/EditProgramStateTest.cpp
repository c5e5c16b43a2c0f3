/*
 * Tests EditProgramState, the logic behind the Edit Program dialog, without any window. The tests
 * build a display model, hand it to a Dialog fixture, call the state's methods as the dialog
 * would, and compare the result with the model, the field texts, the changed flag and the recorded
 * prompts. Many tests walk a table of cases and make a new Dialog for each, so no edit leaks from
 * one case to the next. The state edits the model in place through a reference, which is why most
 * checks read dlg.model directly after a call. A refused edit has to leave three things alone: the
 * model, the shown text and the changed flag.
 */
#include "editor/EditProgramState.h"

#include "RecordingPrompts.h"
#include "editor/TimeText.h"

#include <functional>
#include <gtest/gtest.h>

using namespace glimra::editor;

namespace {

// These texts are compared in full with what the prompts record, so wording, punctuation and the
// place of each line break all count as expected behaviour.
const std::string kConstrained = "Display size is constrained";
const std::string kDurationRange = "Please enter a duration in the format mm:ss\nin the range 00:30 to 60:00";
const std::string kNoCells =
    "No cells available for new pattern. Please\nfree some cells from other patterns";
const std::string kDeletePattern = "Delete the pattern and all its envelopes?";
const std::string kDeleteSoundPattern =
    "This pattern is the sound controlling pattern.\nSound will be reassigned to the first pattern.";
const std::string kLastPattern = "Program must have at least 1 pattern";
const std::string kClearCells = "Clear all cells from this Pattern?";

using Strings = std::vector<std::string>;
using Cells = std::vector<CEdCell>;
using Nodes = std::vector<std::pair<std::int32_t, std::int32_t>>;
using Prompt = RecordingPrompts::Prompt;

// Whole Prompt values are compared, so a test using this also checks that the user was asked with
// a question icon, not merely told. The leading flag and the icon are what separate it from
// information().
Prompt question(std::string text)
{
    return {true, EditorPrompts::Icon::Question, std::move(text)};
}

Prompt information(std::string text)
{
    return {false, EditorPrompts::Icon::Information, std::move(text)};
}

// Turns the nodes into plain pairs, in stored order, so that a whole envelope can be compared with
// a literal list in one check. A missing, extra or misplaced node then fails the test.
Nodes nodesOf(const CEdEnvelope& e)
{
    Nodes out;
    for (const CEdEnvNode& n : e.nodes())
        out.emplace_back(n.time, n.value);
    return out;
}

//! The Edit Program dialog opened on a model, with prompts that record what it shows.
struct Dialog
{
    // Takes ownership of the display and gives the state a reference to it. The settings are
    // handed over by value, so later changes to them are read back through state.settings().
    explicit Dialog(std::unique_ptr<CEdDisplay> display, ProgramSettings settings = {},
                    std::int32_t position = 0)
        : model(std::move(display)), state(*model, std::move(settings), position, prompts)
    {}
    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The state is given both the model and the prompts, so it must stay last to be built
    // after them and destroyed before them.
    std::unique_ptr<CEdDisplay> model;
    RecordingPrompts prompts;
    EditProgramState state;
};

//! An 8 x 8 grid of 12 x 14 pixel cells with patterns P0, P1, ... and no cells.
std::unique_ptr<CEdDisplay> patterns(int count, std::int32_t duration = 60000)
{
    auto d = makeDisplay(8, 8, 12, 14, duration);
    for (int i = 0; i < count; ++i)
        addPattern(*d, "P" + std::to_string(i));
    return d;
}

// Changes nothing but the constrain setting. As the setting is passed in at opening, the size
// limit is the one the display has at that moment.
ProgramSettings constrained(bool on)
{
    ProgramSettings s;
    s.constrain = on;
    return s;
}

} // namespace

TEST(EditProgramState, opensOnPatternZeroWithTheModelsFieldsAndTheRedEnvelope)
{
    // 83456 ms is deliberately not a whole second: the duration field must show 1:23 with the rest
    // cut off, while the cursor, opened at the same position, must keep all of 83456.
    auto d = makeDisplay(8, 8, 12, 14, 83456);
    addPattern(*d, "First");
    addPattern(*d, "Second");
    Dialog dlg(std::move(d), {}, 83456);
    const EditProgramState& s = dlg.state;

    EXPECT_EQ(s.currentPattern(), 0);
    EXPECT_EQ(s.patternNameText(), "First");
    EXPECT_EQ(s.programNameText(), "Program");
    const std::pair<EditField, const char*> fields[] = {
        {EditField::Columns, "8"},     {EditField::Rows, "8"},    {EditField::CellWidth, "12"},
        {EditField::CellHeight, "14"}, {EditField::Padding, "1"}, {EditField::Duration, "1:23"},
    };
    for (const auto& [field, text] : fields)
        EXPECT_EQ(s.fieldText(field), text);
    // 8 x 12 = 96 and 8 x 14 = 112. The padding of 1 does not enter into the size. The limits are
    // already set although constrain is off in these settings.
    EXPECT_EQ(s.constrainWidth(), 96);
    EXPECT_EQ(s.constrainHeight(), 112);
    EXPECT_EQ(s.displaySizeText(), "Display width 96, height 112 pixels");
    EXPECT_EQ(shownEnvelope(s.envelopeView()), kEdRed);
    EXPECT_EQ(s.envelopeView().cursor, 83456);
    // Opening the dialog fills in fields and limits but must not count as an edit, nor show a
    // message.
    EXPECT_FALSE(s.changed());
    EXPECT_TRUE(dlg.prompts.prompts.empty());
}

// A step that would leave the range is refused as a whole, not cut to the nearest limit: from 8
// columns, +57 would give 65 and leaves 8. The up-down ranges that follow from the cases are 4 to
// 64 for columns and rows, 8 to 64 for cell sizes and 0 to 4 for padding.
TEST(EditProgramState, geometryStepsStayInTheirRangesAndWithinTheConstraint)
{
    struct Case
    {
        bool constrain;
        EditField field;
        int delta;
        // What stepField must return, and also what changed() must be afterwards, since each case
        // starts from an unchanged dialog.
        bool taken;
        std::int32_t value;
        bool message;
    };
    using F = EditField;
    // Leaving a range is silent, while breaking the constraint shows a message. With constrain on,
    // a ninth column would need 9 x 12 = 108 pixels against the 96 allowed, so it is refused with
    // the message. Padding may still grow because it is no part of the display size.
    const Case cases[] = {
        {false, F::Columns, +1, true, 9, false},
        {false, F::Columns, -4, true, 4, false},
        {false, F::Columns, -5, false, 8, false},
        {false, F::Columns, +56, true, 64, false},
        {false, F::Columns, +57, false, 8, false},
        {false, F::Rows, -5, false, 8, false},
        {false, F::Rows, +56, true, 64, false},
        {false, F::CellWidth, -4, true, 8, false},
        {false, F::CellWidth, -5, false, 12, false},
        {false, F::CellWidth, +52, true, 64, false},
        {false, F::CellWidth, +53, false, 12, false},
        {false, F::CellHeight, -6, true, 8, false},
        {false, F::CellHeight, +51, false, 14, false},
        {false, F::Padding, +3, true, 4, false},
        {false, F::Padding, +4, false, 1, false},
        {false, F::Padding, -1, true, 0, false},
        {false, F::Padding, -2, false, 1, false},
        // Constrained to the 96 x 112 pixels the display had at opening: it may shrink only.
        {true, F::Columns, -4, true, 4, false},
        {true, F::Columns, +1, false, 8, true},
        {true, F::Rows, -1, true, 7, false},
        {true, F::Rows, +1, false, 8, true},
        {true, F::CellWidth, +1, false, 12, true},
        {true, F::CellHeight, +1, false, 14, true},
        {true, F::CellHeight, -6, true, 8, false},
        {true, F::Padding, +3, true, 4, false},
    };
    for (const Case& c : cases) {
        Dialog dlg(patterns(1), constrained(c.constrain));
        SCOPED_TRACE(testing::Message()
                     << int(c.field) << " by " << c.delta << (c.constrain ? " constrained" : ""));
        EXPECT_EQ(dlg.state.stepField(c.field, c.delta), c.taken);
        // Indexed by the numeric value of EditField, so the order here must follow the enum:
        // columns, rows, cell width, cell height, padding. Duration has no entry, which is why it
        // is tested separately.
        const std::int32_t model[] = {dlg.model->columns, dlg.model->rows, dlg.model->cellWidth,
                                      dlg.model->cellHeight, dlg.model->padding};
        EXPECT_EQ(model[int(c.field)], c.value);
        EXPECT_EQ(dlg.state.fieldText(c.field), std::to_string(c.value));
        EXPECT_EQ(dlg.state.changed(), c.taken);
        EXPECT_EQ(dlg.prompts.texts(), c.message ? Strings{kConstrained} : Strings{});
    }
}

// Steps are given in seconds while the model holds milliseconds. A step past either limit is
// refused silently, unlike a typed duration, which brings up a message.
TEST(EditProgramState, durationStepsWholeSecondsWithinHalfAMinuteToAnHour)
{
    struct Case
    {
        std::int32_t start;
        int seconds;
        std::int32_t after;
        const char* text;
    };
    // The last case starts between whole seconds: 30500 - 1000 = 29500 lies below 30000, so the
    // step is refused and the half second stays in the model, though the field shows 0:30. From
    // 60000, 30 seconds down just reaches the lower limit and 31 would pass it.
    const Case cases[] = {
        {60000, +1, 61000, "1:01"},  {60000, +25, 85000, "1:25"},     {60000, -30, 30000, "0:30"},
        {60000, -31, 60000, "1:00"}, {3599000, +1, 3600000, "60:00"}, {3600000, +1, 3600000, "60:00"},
        {30000, -1, 30000, "0:30"},  {30500, -1, 30500, "0:30"},
    };
    for (const Case& c : cases) {
        Dialog dlg(patterns(1, c.start));
        // Derived from the case itself: a step counts as taken exactly when the duration is
        // expected to move.
        const bool taken = c.after != c.start;
        EXPECT_EQ(dlg.state.stepField(EditField::Duration, c.seconds), taken) << c.start << " " << c.seconds;
        EXPECT_EQ(dlg.model->duration, c.after);
        EXPECT_EQ(dlg.state.fieldText(EditField::Duration), c.text);
        EXPECT_EQ(dlg.state.changed(), taken);
        EXPECT_TRUE(dlg.prompts.prompts.empty());
    }
}

// Typing is looser than stepping: 100 columns or a cell width of 1 are accepted although no step
// could reach them. What remains is a lower bound, 1 for sizes and 0 for padding, and the
// constraint when it is on.
TEST(EditProgramState, typedGeometryIsCheckedAgainstTheConstraintButNotTheUpDownRanges)
{
    struct Case
    {
        bool constrain;
        EditField field;
        const char* text;
        FieldOutcome outcome;
        std::int32_t value;
        bool message;
    };
    using F = EditField;
    using O = FieldOutcome;
    // Typing the present value gives Unchanged and must not mark the program as changed. With
    // constrain on, a value of 0 is still restored without a message, so the message is kept for
    // sizes that are too big: a cell width of 13 needs 8 x 13 = 104 pixels against 96.
    const Case cases[] = {
        {false, F::Columns, "9", O::Taken, 9, false},
        {false, F::Columns, "100", O::Taken, 100, false},
        {false, F::CellWidth, "1", O::Taken, 1, false},
        {false, F::Padding, "9", O::Taken, 9, false},
        {false, F::Padding, "0", O::Taken, 0, false},
        {false, F::Columns, "8", O::Unchanged, 8, false},
        // Below 1 the field goes back to its value, silently.
        {false, F::Columns, "0", O::Restored, 8, false},
        {false, F::Rows, "-3", O::Restored, 8, false},
        {false, F::CellHeight, "abc", O::Restored, 14, false},
        {true, F::Columns, "0", O::Restored, 8, false},
        {true, F::Columns, "9", O::Restored, 8, true},
        {true, F::Columns, "4", O::Taken, 4, false},
        {true, F::Rows, "9", O::Restored, 8, true},
        {true, F::CellWidth, "13", O::Restored, 12, true},
        {true, F::CellHeight, "8", O::Taken, 8, false},
        {true, F::Padding, "4", O::Taken, 4, false},
    };
    for (const Case& c : cases) {
        Dialog dlg(patterns(1), constrained(c.constrain));
        SCOPED_TRACE(testing::Message()
                     << int(c.field) << " '" << c.text << "'" << (c.constrain ? " constrained" : ""));
        EXPECT_EQ(dlg.state.typeField(c.field, c.text), c.outcome);
        const std::int32_t model[] = {dlg.model->columns, dlg.model->rows, dlg.model->cellWidth,
                                      dlg.model->cellHeight, dlg.model->padding};
        EXPECT_EQ(model[int(c.field)], c.value);
        // After a refusal the field must show the model's value again, not the rejected text.
        EXPECT_EQ(dlg.state.fieldText(c.field), std::to_string(c.value));
        EXPECT_EQ(dlg.state.changed(), c.outcome == O::Taken);
        EXPECT_EQ(dlg.prompts.texts(), c.message ? Strings{kConstrained} : Strings{});
    }
}

// The two ways of shrinking the grid treat cells differently, and each pattern is affected, not
// just the current one. Code that counts or looks up cells must therefore cope with cells lying
// outside the grid.
TEST(EditProgramState, steppedGridSizesDropTheCellsOutsideInEveryPatternTypedOnesKeepThem)
{
    struct Case
    {
        const char* what;
        std::function<void(EditProgramState&)> act;
        Cells first, second;
    };
    // Chosen so that the two kinds of step remove different cells: a step to 7 columns drops (7,
    // 0) and (7, 7), while a step to 6 rows drops (0, 7), (6, 6) and (7, 7). The cells that stay
    // must keep their order, as the lists are compared as they stand.
    const Cells first{{7, 0}, {0, 7}, {3, 3}};
    const Cells second{{6, 6}, {7, 7}, {2, 5}};
    const Case cases[] = {
        {"columns step",
         [](auto& s) { s.stepField(EditField::Columns, -1); },
         {{0, 7}, {3, 3}},
         {{6, 6}, {2, 5}}},
        {"rows step", [](auto& s) { s.stepField(EditField::Rows, -2); }, {{7, 0}, {3, 3}}, {{2, 5}}},
        {"columns typed", [](auto& s) { s.typeField(EditField::Columns, "4"); }, first, second},
        {"rows typed", [](auto& s) { s.typeField(EditField::Rows, "5"); }, first, second},
        // A step drops what lies outside either dimension, a typed shrink of the other included.
        {"rows typed, then a columns step",
         [](auto& s) {
             // Typing 5 rows leaves all cells in place. The step to 7 columns then checks both
             // dimensions: (2, 5) goes because its row is no longer below 5, though its column is
             // well inside.
             s.typeField(EditField::Rows, "5");
             s.stepField(EditField::Columns, -1);
         },
         {{3, 3}},
         {}},
    };
    for (const Case& c : cases) {
        auto d = makeDisplay();
        addPattern(*d, "A", first);
        addPattern(*d, "B", second);
        Dialog dlg(std::move(d));
        c.act(dlg.state);
        EXPECT_EQ(dlg.model->pattern(0).pattern.cells, c.first) << c.what;
        EXPECT_EQ(dlg.model->pattern(1).pattern.cells, c.second) << c.what;
    }
}

// The limit is not fixed at opening. It is taken afresh when the constraint is toggled, so a
// display enlarged while it was off may keep its new size but not exceed it.
TEST(EditProgramState, constrainHoldsTheDisplayToItsSizeWhenLastToggled)
{
    Dialog dlg(patterns(1));
    EditProgramState& s = dlg.state;
    s.toggleConstrain();
    EXPECT_TRUE(s.settings().constrain);
    EXPECT_TRUE(s.changed());
    EXPECT_FALSE(s.stepField(EditField::Columns, +1));
    // 4 columns take 48 pixels and the next step up takes 60. Shrinking does not lower the limit,
    // so growing back towards 96 is allowed.
    EXPECT_TRUE(s.stepField(EditField::Columns, -4));
    EXPECT_TRUE(s.stepField(EditField::Columns, +1)); // back up within 96 pixels
    s.toggleConstrain();                              // off, at 60 x 112 pixels
    EXPECT_FALSE(s.settings().constrain);
    // Five more columns make 10, or 120 pixels, which is beyond the first limit of 96 and shows
    // that the limit does not apply while constrain is off.
    EXPECT_TRUE(s.stepField(EditField::Columns, +5));
    EXPECT_EQ(dlg.model->columns, 10);
    s.toggleConstrain(); // on again at 120 x 112 pixels
    EXPECT_EQ(s.constrainWidth(), 120);
    EXPECT_EQ(s.constrainHeight(), 112);
    // 11 x 12 = 132 exceeds 120, and next a cell height of 15 gives 8 x 15 = 120 against 112. A
    // cell width of 11 gives 10 x 11 = 110, which fits.
    EXPECT_EQ(s.typeField(EditField::Columns, "11"), FieldOutcome::Restored);
    EXPECT_EQ(s.typeField(EditField::CellHeight, "15"), FieldOutcome::Restored);
    EXPECT_EQ(s.typeField(EditField::CellWidth, "11"), FieldOutcome::Taken);
    // One message for the refused step near the start and one for each of the two refused typed
    // values. The accepted edits add none.
    EXPECT_EQ(dlg.prompts.texts(), (Strings{kConstrained, kConstrained, kConstrained}));
    EXPECT_TRUE(s.changed()); // refusals never take a change back
}

// Guards the width of the arithmetic. 100000 x 100000 is 10000000000, which does not fit in 32
// bits, so both the limits and the sizes checked against them must be computed in 64 bits. A
// wrapped product could refuse a shrink or let a growth pass.
TEST(EditProgramState, aDisplayTypedFarBeyondAnyScreenMayStillShrinkUnderItsConstraint)
{
    Dialog dlg(patterns(1));
    EditProgramState& s = dlg.state;
    for (const EditField f :
         {EditField::Columns, EditField::Rows, EditField::CellWidth, EditField::CellHeight})
        EXPECT_EQ(s.typeField(f, "100000"), FieldOutcome::Taken);
    s.toggleConstrain();
    EXPECT_EQ(s.constrainWidth(), 10000000000);
    EXPECT_EQ(s.constrainHeight(), 10000000000);
    // 99999 x 100000 = 9999900000 is under the limit and accepted. 100001 columns would make
    // 10000100000 and are refused, which gives the single message expected below.
    EXPECT_EQ(s.typeField(EditField::Columns, "99999"), FieldOutcome::Taken);
    EXPECT_EQ(s.typeField(EditField::CellHeight, "99999"), FieldOutcome::Taken);
    EXPECT_EQ(s.typeField(EditField::Columns, "100001"), FieldOutcome::Restored);
    EXPECT_EQ(dlg.prompts.texts(), Strings{kConstrained});
}

// Both limits belong to the range: 0:30 and 60:00 are taken, 0:29 and 60:01 are not. A refusal
// leaves the duration as it was and puts its text back into the field.
TEST(EditProgramState, typedDurationsOutsideHalfAMinuteToAnHourAreRefusedWithTheMessage)
{
    struct Case
    {
        const char* text;
        FieldOutcome outcome;
        std::int32_t after;
    };
    using O = FieldOutcome;
    // A missing part counts as zero, so "2:" is 120000 ms and ":45" is 45000. Fractions of a
    // second are dropped: "1:30.999" gives 90000. Text without a colon, such as "90", is refused
    // along with empty and non-numeric text.
    const Case cases[] = {
        {"61:00", O::Restored, 60000}, {"0:29", O::Restored, 60000},  {"60:01", O::Restored, 60000},
        {"90", O::Restored, 60000},    {"", O::Restored, 60000},      {"x", O::Restored, 60000},
        {"60:00", O::Taken, 3600000},  {"0:30", O::Taken, 30000},     {"2:", O::Taken, 120000},
        {":45", O::Taken, 45000},      {"1:30.999", O::Taken, 90000}, {"1:00", O::Unchanged, 60000},
    };
    for (const Case& c : cases) {
        Dialog dlg(patterns(1));
        EXPECT_EQ(dlg.state.typeField(EditField::Duration, c.text), c.outcome) << c.text;
        EXPECT_EQ(dlg.model->duration, c.after) << c.text;
        EXPECT_EQ(dlg.state.fieldText(EditField::Duration), formatMinutesSeconds(c.after)) << c.text;
        EXPECT_EQ(dlg.state.changed(), c.outcome == O::Taken) << c.text;
        EXPECT_EQ(dlg.prompts.texts(), c.outcome == O::Restored ? Strings{kDurationRange} : Strings{})
            << c.text;
    }
}

// When the duration shrinks, nodes past the new end are dropped and a node at the new end takes
// the value of the last one dropped. When it grows, the last node moves to the new end. No node
// may ever remain beyond the duration.
TEST(EditProgramState, aNewDurationFitsEveryEnvelopeOfEveryPattern)
{
    struct Case
    {
        std::int32_t from;
        std::int32_t envelope; // the envelopes' own duration
        Nodes nodes;
        std::int32_t to;
        Nodes after;
    };
    // In the first case 120000 becomes 60000: the nodes at 90000 and 120000 are both lost, and the
    // new end node at 60000 takes 30, the value of the later one, not 20 or a value in between.
    const Case cases[] = {
        {120000, 120000, {{0, 10}, {90000, 20}, {120000, 30}}, 60000, {{0, 10}, {60000, 30}}},
        {60000, 60000, {{0, 10}, {60000, 30}}, 65000, {{0, 10}, {65000, 30}}},
        // A node at the new end is replaced by one with the value of the last node lost.
        {120000, 120000, {{0, 10}, {60000, 20}, {120000, 30}}, 60000, {{0, 10}, {60000, 30}}},
        {60000,
         60000,
         {{0, 10}, {40000, 20}, {50000, 30}, {60000, 40}},
         45000,
         {{0, 10}, {40000, 20}, {45000, 40}}},
        // Nodes stopping short of the end: none is lost, so the new end node takes 100.
        {120000, 120000, {{0, 10}, {30000, 20}}, 60000, {{0, 10}, {30000, 20}, {60000, 100}}},
        {60000, 60000, {{0, 10}, {30000, 20}}, 90000, {{0, 10}, {90000, 20}}},
        // Each envelope is fitted by its own duration, whatever the program's was.
        {60000, 30000, {{0, 10}, {30000, 20}}, 50000, {{0, 10}, {50000, 20}}},
    };
    for (const Case& c : cases) {
        // Stepping and typing must fit the envelopes in the same way, so each case runs through
        // both.
        for (const bool byStep : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << (byStep ? " by step" : " typed"));
            auto d = makeDisplay(8, 8, 12, 14, c.from);
            for (const char* name : {"A", "B"}) {
                CEdProgram& p = addPattern(*d, name);
                for (CEdEnvelope& e : p.envelopes) {
                    // Replaces the prepared envelope with an empty one of the case's own duration,
                    // so that only the listed nodes are present and the envelope may be shorter
                    // than the program.
                    e = CEdEnvelope("Unnamed", c.envelope);
                    for (const auto& [t, v] : c.nodes)
                        e.setNode(t, v);
                }
            }
            Dialog dlg(std::move(d));
            // stepField counts in seconds: from 60000 to 45000 the step is -15. The durations in
            // the table differ by whole seconds, so the division loses nothing and the typed text
            // gives exactly the same target.
            if (byStep)
                EXPECT_TRUE(dlg.state.stepField(EditField::Duration, (c.to - c.from) / 1000));
            else
                EXPECT_EQ(dlg.state.typeField(EditField::Duration, formatMinutesSeconds(c.to)),
                          FieldOutcome::Taken);
            EXPECT_EQ(dlg.model->duration, c.to);
            for (std::size_t i = 0; i < dlg.model->patternCount(); ++i)
                for (const CEdEnvelope& e : dlg.model->pattern(i).envelopes) {
                    EXPECT_EQ(e.duration(), c.to);
                    EXPECT_EQ(nodesOf(e), c.after);
                }
            // The envelope view has to follow the new duration, or it would show a time span that
            // the nodes no longer have.
            EXPECT_EQ(dlg.state.envelopeView().viewEnd, c.to);
        }
    }
}

// An index outside the list, as in clicks on -1 or 3 with three patterns, leaves the current
// pattern alone. The arrow keys stop at the ends without wrapping round. Choosing a pattern
// refreshes the name field but is no change to the program.
TEST(EditProgramState, patternListClicksAndKeysMakeAPatternCurrent)
{
    struct Case
    {
        int start;
        std::function<void(EditProgramState&)> act;
        int after;
    };
    const Case cases[] = {
        {0, [](auto& s) { s.clickPattern(1); }, 1},
        {1, [](auto& s) { s.clickPattern(1); }, 1},
        {1, [](auto& s) { s.clickPattern(-1); }, 1},
        {1, [](auto& s) { s.clickPattern(3); }, 1},
        {2, [](auto& s) { s.pressListKey(ListKey::PageUp); }, 0},
        {0, [](auto& s) { s.pressListKey(ListKey::PageDown); }, 2},
        {0, [](auto& s) { s.pressListKey(ListKey::Up); }, 0},
        {2, [](auto& s) { s.pressListKey(ListKey::Up); }, 1},
        {1, [](auto& s) { s.pressListKey(ListKey::Down); }, 2},
        {2, [](auto& s) { s.pressListKey(ListKey::Down); }, 2},
        {1, [](auto& s) { s.pressListKey(ListKey::Other); }, 1},
    };
    for (const Case& c : cases) {
        Dialog dlg(patterns(3));
        dlg.state.clickPattern(c.start);
        c.act(dlg.state);
        EXPECT_EQ(dlg.state.currentPattern(), c.after) << c.start << " to " << c.after;
        EXPECT_EQ(dlg.state.patternNameText(), "P" + std::to_string(c.after));
        EXPECT_FALSE(dlg.state.changed());
    }
}

// The typed program name is held back until accept(), so neither the model nor the changed flag
// moves before that. Accepting the name it already had must leave the program unchanged.
TEST(EditProgramState, theProgramsNameIsTakenAtOkWhenItDiffers)
{
    for (const char* typed : {"Program", "Renamed"}) {
        Dialog dlg(patterns(2));
        dlg.state.typeProgramName(typed);
        EXPECT_EQ(dlg.model->name, "Program");
        EXPECT_FALSE(dlg.state.changed());
        dlg.state.accept();
        EXPECT_EQ(dlg.model->name, typed);
        EXPECT_EQ(dlg.state.changed(), dlg.model->name != "Program");
    }
}

// Unlike the program's name, a pattern's name goes into the model as it is typed, without waiting
// for accept(). Typing the name it already has is not a change.
TEST(EditProgramState, aPatternsNameIsStoredIntoItsEntryWhenItDiffers)
{
    Dialog dlg(patterns(2));
    EditProgramState& s = dlg.state;
    s.typePatternName("P0");
    EXPECT_FALSE(s.changed());
    // The byte 0xE9 on its own is not valid UTF-8, so this also shows that names pass through the
    // state byte for byte without conversion.
    s.typePatternName("Caf\xe9"); // model bytes
    EXPECT_TRUE(s.changed());
    EXPECT_EQ(dlg.model->pattern(0).name, "Caf\xe9");
    EXPECT_EQ(dlg.model->pattern(0).pattern.name, "P0"); // the cells keep theirs
    // Leaves the pattern and comes back, so that the name field must be filled from the model and
    // not from what was typed.
    s.clickPattern(1);
    s.clickPattern(0);
    EXPECT_EQ(s.patternNameText(), "Caf\xe9");
    EXPECT_EQ(s.patternNamesForSound(), (Strings{"Caf\xe9", "P1"}));
}

// Both operations run through the same checks, with the same messages. The limit is 14 patterns,
// or 13 when options is 8, and the limit is tested ahead of the free cells: with 14 patterns and
// all 64 cells used, only the limit is reported.
TEST(EditProgramState, newAndCopyAreRefusedAtThePatternLimitAndWithoutFreeCells)
{
    struct Case
    {
        int patterns;
        std::int32_t options;
        std::int32_t grid; // columns and rows
        int cells;         // assigned from the last cell back, spread over the patterns
        const char* typedColumns;
        std::string message;
    };
    const Case cases[] = {
        {14, 0, 8, 0, nullptr, "Maximum 14 patterns per program"},
        {13, 0, 8, 0, nullptr, ""},
        {14, 8, 8, 0, nullptr, "Maximum 13 patterns per program"},
        {13, 8, 8, 0, nullptr, "Maximum 13 patterns per program"},
        {12, 8, 8, 0, nullptr, ""},
        {14, 8, 8, 64, nullptr, "Maximum 13 patterns per program"},
        {3, 0, 8, 64, nullptr, kNoCells},
        {3, 0, 8, 63, nullptr, ""},
        // All cells but (0, 0) of a 4 x 4 grid typed down to 3 columns: 11 cells lie inside
        // the 12 of the grid, but the 4 now outside still count.
        {3, 0, 4, 15, "3", kNoCells},
        {3, 0, 4, 15, "4", ""},
    };
    for (const bool copy : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << (copy ? "Copy" : "New") << ": " << c.patterns << " patterns, options "
                         << c.options << ", " << c.cells << " cells");
            auto d = patterns(c.patterns);
            d->columns = d->rows = c.grid;
            for (int i = 0; i < c.cells; ++i) {
                // Counts down from the last cell, so the free ones are left at the start of the
                // grid. On the 4 x 4 grid i = 0 gives 15, cell (3, 3), and i = 14 gives 1, cell
                // (1, 0), which leaves (0, 0) free. Taking i modulo the pattern count deals the
                // cells out in turn, so the check must add up all patterns.
                const int at = c.grid * c.grid - 1 - i;
                d->pattern(static_cast<std::size_t>(i % c.patterns))
                    .pattern.addCell(at % c.grid, at / c.grid);
            }
            ProgramSettings settings;
            settings.sound.options = c.options;
            Dialog dlg(std::move(d), settings);
            if (c.typedColumns != nullptr)
                dlg.state.typeField(EditField::Columns, c.typedColumns);
            // Typing 3 columns is itself a change. It is noted here so that the check below can
            // tell that a refusal leaves the flag as it was, whether set or not.
            const bool changedBefore = dlg.state.changed();
            copy ? dlg.state.copyPattern() : dlg.state.newPattern();
            const bool taken = c.message.empty();
            EXPECT_EQ(dlg.prompts.prompts,
                      taken ? std::vector<Prompt>{} : std::vector<Prompt>{information(c.message)});
            EXPECT_EQ(int(dlg.model->patternCount()), c.patterns + (taken ? 1 : 0));
            // The added pattern goes to the end of the list, so its index is the old count, and it
            // becomes current. After a refusal the first pattern is still current.
            EXPECT_EQ(dlg.state.currentPattern(), taken ? c.patterns : 0);
            EXPECT_EQ(dlg.state.changed(), taken || changedBefore);
        }
    }
}

// A new pattern starts with no cells, zero bounds and all flags off. It takes the program's
// duration, 90000 here rather than the usual 60000, so a fixed default would fail the test.
TEST(EditProgramState, newAppendsAPatternOfSteadyEnvelopesOverTheProgramsDuration)
{
    Dialog dlg(patterns(1, 90000));
    dlg.state.newPattern();
    ASSERT_EQ(dlg.model->patternCount(), 2u);
    const CEdProgram& p = dlg.model->pattern(1);
    EXPECT_EQ(dlg.state.currentPattern(), 1);
    EXPECT_EQ(dlg.state.patternNameText(), "New");
    EXPECT_EQ(p.name, "New");
    EXPECT_EQ(p.pattern.name, "New");
    EXPECT_TRUE(p.pattern.cells.empty());
    EXPECT_EQ(p.pattern.bounds, (std::array<std::int32_t, 4>{}));
    EXPECT_EQ(p.pattern.border, 0);
    EXPECT_EQ(p.reverse, 0);
    EXPECT_EQ(p.mute, 0);
    EXPECT_EQ(p.duration, 90000);
    for (int k = 0; k < kEdEnvelopeCount; ++k) {
        // Flicker starts from 500 and the other envelopes from 128. Two equal nodes, at the start
        // and at the end, hold the value steady over the whole duration.
        const std::int32_t v = k == kEdFlicker ? 500 : 128;
        EXPECT_EQ(p.envelope(k).name(), "Unnamed");
        EXPECT_EQ(p.envelope(k).duration(), 90000);
        EXPECT_EQ(nodesOf(p.envelope(k)), (Nodes{{0, v}, {90000, v}})) << k;
    }
}

// A cell can belong to just one pattern, so a copy that took the cells along would claim cells
// already in use. The copy also starts with zero bounds, and the source must keep its own cells.
TEST(EditProgramState, copyTakesTheFlagsAndNodesButNoCellsAndNamesItsEnvelopesUnnamed)
{
    auto d = patterns(1);
    CEdProgram& waves = addPattern(*d, "Waves", {{1, 1}, {3, 3}});
    // Differs from the program's 60000 on purpose: the copy must take the program's duration, not
    // that of its source.
    waves.duration = 90000;
    // Differs from the entry's name, which shows that both names of the copy are built from the
    // entry's name "Waves" and not from this one.
    waves.pattern.name = "Wave cells";
    waves.pattern.border = 1;
    waves.reverse = 1;
    waves.mute = 1;
    // The nodes at 0 and 60000 overwrite those the pattern already has, and the one at 30000 is
    // added. The copy must hold exactly these three.
    const Nodes flicker{{0, 200}, {30000, 300}, {60000, 400}};
    for (const auto& [t, v] : flicker)
        waves.envelope(kEdFlicker).setNode(t, v);
    for (CEdEnvelope& e : waves.envelopes)
        e.setName("Named");
    // An envelope longer than the program, as a file may hold: its nodes beyond the
    // program's duration cannot be set on the copy.
    CEdEnvelope& blue = waves.envelope(kEdBlue);
    blue = CEdEnvelope("Long", 90000);
    blue.setNode(0, 5);
    blue.setNode(90000, 6);
    Dialog dlg(std::move(d));
    dlg.state.clickPattern(1);
    dlg.state.copyPattern();

    ASSERT_EQ(dlg.model->patternCount(), 3u);
    EXPECT_EQ(dlg.state.currentPattern(), 2);
    EXPECT_EQ(dlg.state.patternNameText(), "Copy of Waves");
    EXPECT_TRUE(dlg.state.changed());
    const CEdProgram& c = dlg.model->pattern(2);
    EXPECT_EQ(c.name, "Copy of Waves");
    EXPECT_EQ(c.pattern.name, "Copy of Waves");
    EXPECT_EQ(c.duration, 60000);
    EXPECT_TRUE(c.pattern.cells.empty());
    EXPECT_EQ(c.pattern.bounds, (std::array<std::int32_t, 4>{}));
    EXPECT_EQ(c.pattern.border, 1);
    EXPECT_EQ(c.reverse, 1);
    EXPECT_EQ(c.mute, 1);
    // Listed by envelope index, with flicker first and blue fourth. The untouched envelopes hold a
    // steady 100 plus their index, so a mix-up between two of them would show. Blue keeps only its
    // node at 0, since the one at 90000 lies beyond the copy's 60000.
    const Nodes expected[] = {
        flicker, {{0, 101}, {60000, 101}}, {{0, 102}, {60000, 102}}, {{0, 5}}, {{0, 104}, {60000, 104}}};
    for (int k = 0; k < kEdEnvelopeCount; ++k) {
        EXPECT_EQ(c.envelope(k).name(), "Unnamed") << k;
        EXPECT_EQ(c.envelope(k).duration(), 60000) << k;
        EXPECT_EQ(nodesOf(c.envelope(k)), expected[k]) << k;
    }
    EXPECT_EQ(dlg.model->pattern(1).pattern.cells, (Cells{{1, 1}, {3, 3}}));
}

// Covers three rules: the last remaining pattern cannot be deleted, the question is worded
// differently when the pattern controls the sound, and a declined question changes nothing.
TEST(EditProgramState, deleteAsksFirstAndMovesTheSoundPatternAndTheCurrentPattern)
{
    struct Case
    {
        int count, current, sound;
        bool answer;
        std::vector<Prompt> prompts;
        Strings after;
        int currentAfter, soundAfter;
    };
    // The pattern before the deleted one becomes current, or the first if there is none before. A
    // sound index above the deleted one moves down, so deleting 2 turns 4 into 3 and it still
    // means P4. If the sound pattern itself goes, the index becomes 0. A lower index, or -1, stays
    // as it is.
    const Case cases[] = {
        {1, 0, 0, true, {information(kLastPattern)}, {"P0"}, 0, 0},
        {5, 2, 4, true, {question(kDeletePattern)}, {"P0", "P1", "P3", "P4"}, 1, 3},
        {5, 4, 4, true, {question(kDeleteSoundPattern)}, {"P0", "P1", "P2", "P3"}, 3, 0},
        {5, 2, 2, true, {question(kDeleteSoundPattern)}, {"P0", "P1", "P3", "P4"}, 1, 0},
        {3, 1, 0, true, {question(kDeletePattern)}, {"P0", "P2"}, 0, 0},
        {3, 0, -1, true, {question(kDeletePattern)}, {"P1", "P2"}, 0, -1},
        {3, 1, 1, false, {question(kDeleteSoundPattern)}, {"P0", "P1", "P2"}, 1, 1},
        {3, 1, 2, false, {question(kDeletePattern)}, {"P0", "P1", "P2"}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "deleting " << c.current << " of " << c.count << ", sound " << c.sound);
        ProgramSettings settings;
        settings.sound.pattern = c.sound;
        Dialog dlg(patterns(c.count), settings);
        // Must be set before deletePattern(), which puts its question and acts on the answer
        // within the same call.
        dlg.prompts.answer = c.answer;
        dlg.state.clickPattern(c.current);
        dlg.state.deletePattern();
        EXPECT_EQ(dlg.prompts.prompts, c.prompts);
        EXPECT_EQ(patternNames(*dlg.model), c.after);
        EXPECT_EQ(dlg.state.currentPattern(), c.currentAfter);
        EXPECT_EQ(dlg.state.patternNameText(), c.after[std::size_t(c.currentAfter)]);
        EXPECT_EQ(dlg.state.settings().sound.pattern, c.soundAfter);
        // A shorter list than at the start means the deletion went through, the only outcome here
        // that may mark the program as changed.
        EXPECT_EQ(dlg.state.changed(), int(c.after.size()) != c.count);
    }
}

TEST(EditProgramState, clearAsksFirstAndFreesTheCellsButKeepsTheBounds)
{
    for (const bool answer : {true, false}) {
        auto d = makeDisplay();
        addPattern(*d, "A", {{2, 3}, {5, 1}});
        addPattern(*d, "B");
        Dialog dlg(std::move(d));
        dlg.prompts.answer = answer;
        dlg.state.clearCells();
        EXPECT_EQ(dlg.prompts.prompts, std::vector<Prompt>{question(kClearCells)});
        const CEdPattern& a = dlg.model->pattern(0).pattern;
        EXPECT_EQ(a.cells, answer ? Cells{} : (Cells{{2, 3}, {5, 1}}));
        // The bounds reach from 0 to the highest column and row in use: cells (2, 3) and (5, 1)
        // give 5 and 3. Clearing must not shrink them, so they are the same for both answers.
        EXPECT_EQ(a.bounds, (std::array<std::int32_t, 4>{0, 0, 5, 3}));
        EXPECT_EQ(dlg.state.changed(), answer);
        // A freed cell is free for another pattern.
        dlg.state.clickPattern(1);
        // The second pattern tries to take a cell the first one held. That works only if the
        // clearing really gave it up; after a declined question the cell still belongs to the
        // first pattern.
        EXPECT_EQ(dlg.state.releaseOverCell(2, 3), answer ? CellClick::Added : CellClick::Nothing);
    }
}

// Toggling twice restores the flag but not the changed state: an edit counts as a change even when
// it is undone by hand. The first pattern's flag is read too, to show that only the current one is
// touched.
TEST(EditProgramState, muteBorderAndReverseToggleTheCurrentPatternsFlags)
{
    struct Case
    {
        const char* what;
        void (EditProgramState::*toggle)();
        // Mute and reverse are held by the program entry, border by the cell pattern inside it.
        // Each case sets one of these two pointers and leaves the other null, and the lambda below
        // reads through the one that is set.
        std::int32_t CEdProgram::*flag;
        std::int32_t CEdPattern::*cellsFlag;
    };
    const Case cases[] = {
        {"mute", &EditProgramState::toggleMute, &CEdProgram::mute, nullptr},
        {"reverse", &EditProgramState::toggleReverse, &CEdProgram::reverse, nullptr},
        {"border", &EditProgramState::toggleBorder, nullptr, &CEdPattern::border},
    };
    for (const Case& c : cases) {
        Dialog dlg(patterns(2));
        const auto flag = [&](std::size_t i) {
            CEdProgram& p = dlg.model->pattern(i);
            return c.flag != nullptr ? p.*c.flag : p.pattern.*c.cellsFlag;
        };
        dlg.state.clickPattern(1);
        (dlg.state.*c.toggle)();
        EXPECT_EQ(flag(1), 1) << c.what;
        EXPECT_TRUE(dlg.state.changed()) << c.what;
        (dlg.state.*c.toggle)();
        EXPECT_EQ(flag(1), 0) << c.what;
        EXPECT_EQ(flag(0), 0) << c.what;
        EXPECT_TRUE(dlg.state.changed()) << c.what;
    }
}

// The patterns are searched in order and the first holder of the cell decides. If that is the
// current pattern the cell is freed, if it is another nothing happens, and a cell without a holder
// is added at the end of the current pattern's list.
TEST(EditProgramState, aReleaseOverACellTakesAFreeCellAndFreesTheCurrentPatternsOwn)
{
    struct Case
    {
        std::int32_t column, row;
        CellClick result;
        Cells current;
    };
    const Cells own{{1, 1}, {4, 4}};
    // The grid is 8 x 8 with indices from 0, so (7, 7) is the last valid cell, while column 8 or
    // row 8 lies outside and is ignored.
    const Case cases[] = {
        {3, 3, CellClick::Added, {{1, 1}, {4, 4}, {3, 3}}},
        {7, 7, CellClick::Added, {{1, 1}, {4, 4}, {7, 7}}},
        {1, 1, CellClick::Freed, {{4, 4}}},
        {0, 0, CellClick::Nothing, own}, // an earlier pattern's
        {2, 2, CellClick::Nothing, own}, // a later pattern's
        // Held by an earlier pattern too (a file may hold that): the earlier one wins.
        {4, 4, CellClick::Nothing, own},
        {8, 0, CellClick::Nothing, own},
        {0, 8, CellClick::Nothing, own},
    };
    for (const Case& c : cases) {
        auto d = makeDisplay();
        addPattern(*d, "A", {{0, 0}, {4, 4}});
        addPattern(*d, "B", own);
        addPattern(*d, "C", {{2, 2}});
        Dialog dlg(std::move(d));
        dlg.state.clickPattern(1);
        EXPECT_EQ(dlg.state.releaseOverCell(c.column, c.row), c.result) << c.column << "," << c.row;
        EXPECT_EQ(dlg.model->pattern(1).pattern.cells, c.current) << c.column << "," << c.row;
        EXPECT_EQ(dlg.model->pattern(0).pattern.cells, (Cells{{0, 0}, {4, 4}}));
        EXPECT_EQ(dlg.state.changed(), c.result != CellClick::Nothing) << c.column << "," << c.row;
    }
}

// Bounds grow when a cell is added but do not shrink when it is freed, so they can be larger than
// the cells now present need.
TEST(EditProgramState, aCellClickedTwiceIsFreeAgainWithItsBoundsKeptAndNoneBeyondATypedShrink)
{
    auto d = makeDisplay();
    addPattern(*d, "A");
    Dialog dlg(std::move(d));
    EditProgramState& s = dlg.state;
    EXPECT_EQ(s.releaseOverCell(7, 6), CellClick::Added);
    EXPECT_EQ(s.releaseOverCell(7, 6), CellClick::Freed);
    EXPECT_TRUE(dlg.model->pattern(0).pattern.cells.empty());
    EXPECT_EQ(dlg.model->pattern(0).pattern.bounds, (std::array<std::int32_t, 4>{0, 0, 7, 6}));
    EXPECT_TRUE(s.changed());
    EXPECT_EQ(s.releaseOverCell(5, 5), CellClick::Added);
    // With 5 columns the valid ones are 0 to 4. Cell (5, 5) still belongs to the pattern, because
    // typing keeps it, but a release there can no longer free it.
    s.typeField(EditField::Columns, "5");
    EXPECT_EQ(s.releaseOverCell(5, 5), CellClick::Nothing);
    EXPECT_EQ(dlg.model->pattern(0).pattern.cells, (Cells{{5, 5}}));
}

TEST(EditProgramState, theSoundDialogIsOfferedSixteenNamesAndItsChangedValuesAreTaken)
{
    // 17 patterns are more than newPattern() would allow, but the model can be filled directly.
    // The list of names must stop after the first 16.
    Dialog many(patterns(17));
    Strings sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back("P" + std::to_string(i));
    EXPECT_EQ(many.state.patternNamesForSound(), sixteen);

    ProgramSettings start;
    start.sound = {1, 0, 0, 0, "a.mid", "", ""};
    // The sound dialog does not deal with this value. It is set to something other than zero so
    // that the test notices if taking the sound settings resets it.
    start.reserved2 = 7;
    struct Case
    {
        const char* what;
        std::function<void(SoundSettings&)> edit;
    };
    const Case cases[] = {
        {"nothing", [](SoundSettings&) {}},
        {"options", [](SoundSettings& s) { s.options = 9; }},
        {"pattern", [](SoundSettings& s) { s.pattern = -1; }},
        {"octave", [](SoundSettings& s) { s.octave = -2; }},
        {"note", [](SoundSettings& s) { s.note = 11; }},
        {"MIDI file", [](SoundSettings& s) { s.midiFile.clear(); }},
        {"Ogg file", [](SoundSettings& s) { s.oggFile = "b.ogg"; }},
        {"wave file", [](SoundSettings& s) { s.waveFile = "c.wav"; }},
    };
    for (const Case& c : cases) {
        Dialog dlg(patterns(2), start);
        // Starts as an equal copy, and each case then alters at most one value. This shows that
        // every value is both taken over and compared, and that handing back equal settings is not
        // a change.
        SoundSettings back = start.sound;
        c.edit(back);
        dlg.state.takeSound(back);
        EXPECT_EQ(dlg.state.settings().sound, back) << c.what;
        EXPECT_EQ(dlg.state.settings().reserved2, 7) << c.what;
        EXPECT_EQ(dlg.state.changed(), !(back == start.sound)) << c.what;
    }
}

// With no patterns there is no current entry to work on, so the operations that need one must do
// nothing instead of reaching into an empty list. The steps of the duration and the columns must
// also manage with no envelopes or cells to adjust.
TEST(EditProgramState, aProgramWithoutPatternsCanBeEditedUntilNewGivesItOne)
{
    const std::function<void(EditProgramState&)> operations[] = {
        [](auto& s) { s.typePatternName("Name"); },
        [](auto& s) { s.clickPattern(0); },
        [](auto& s) { s.pressListKey(ListKey::Down); },
        [](auto& s) { s.copyPattern(); },
        [](auto& s) { s.deletePattern(); },
        [](auto& s) { s.clearCells(); },
        [](auto& s) { s.toggleMute(); },
        [](auto& s) { s.toggleBorder(); },
        [](auto& s) { s.toggleReverse(); },
        [](auto& s) { EXPECT_EQ(s.releaseOverCell(0, 0), CellClick::Nothing); },
        [](auto& s) { s.stepField(EditField::Duration, +1); },
        [](auto& s) { s.stepField(EditField::Columns, -1); },
        [](auto& s) { s.accept(); },
    };
    // One dialog runs through all the operations in turn, so each of them meets the state left by
    // those before it. None may add a pattern, and newPattern() must still work afterwards, even
    // after accept().
    Dialog dlg(makeDisplay());
    EXPECT_FALSE(dlg.state.hasCurrentPattern());
    for (const auto& operation : operations)
        operation(dlg.state);
    EXPECT_EQ(dlg.model->patternCount(), 0u);
    dlg.state.newPattern();
    ASSERT_TRUE(dlg.state.hasCurrentPattern());
    EXPECT_EQ(dlg.state.currentPattern(), 0);
    EXPECT_EQ(dlg.state.patternNameText(), "New");
}
